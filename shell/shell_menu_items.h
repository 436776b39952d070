#pragma once
// What the favorites and history menus share: the menu item that stands for
// a shell item, the list of records behind those items, and the steps of
// filling a menu from a shell folder (collect, sort, placeholder, " (Empty) ").
//
// A folder entry gets a submenu holding one hidden placeholder, so the
// toolkit shows the arrow; the submenu is filled when it is about to open
// (its "show" signal runs before it is mapped).
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menushell.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/gobject_ref.h"
#include "platform/base/lifetime.h"
#include "platform/shell_namespace/shell_info.h"
#include "shell/ie_utils.h"

namespace velnor {

// The URL-selected event of both menus: the chosen item and the resolved
// address or path, which may be empty.
using TOnUrlSelectedEvent = std::function<void(Gtk::Widget* sender, const std::string& url)>;

inline constexpr const char* kEmptyFolderCaption = " (Empty) ";

// A GTK 3 menu cannot be taller than 32,767 pixels (items below that never
// show) and lays out every item the first time it opens, so one menu holds
// at most this many entries; the rest go behind a "更多" item at its end,
// whose submenu gets its items when it first opens.
inline constexpr std::size_t kMaxEntriesPerMenu = 500;
// The caption of that item: "更多 (N 项)".
std::string MoreEntriesCaption(std::size_t count);

// A menu item for one shell item: its small icon (a picture of the shared
// icon list, or none), its caption shown as it is (a name from disk or a page
// title has no access key), and its tag, the index of its record in the
// menu's list. Folders can hold thousands of these, so an item is kept
// light: one label, with the icon painted beside it.
class TShellMenuItem : public Gtk::MenuItem {
 public:
  TShellMenuItem(const std::string& caption, GdkPixbuf* icon, int image_index, int tag);

  int Tag() const { return tag_; }
  const std::string& Caption() const { return caption_; }
  int ImageIndex() const { return image_index_; }
  bool HasIcon() const { return static_cast<bool>(icon_); }
  // Shows `icon` in place of the one it had (a site's own icon).
  void SetIcon(GdkPixbuf* icon);
  bool HasSiteIcon() const { return site_icon_; }
  // Where the icon is painted, in the item's coordinates.
  Gdk::Rectangle IconRect() const;
  const LifetimeToken& Lifetime() const { return lifetime_; }
  // The hint, shown as the item's tool tip; "" for none.
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  GObjectRef<GdkPixbuf> icon_;
  bool site_icon_ = false;
  LifetimeToken lifetime_;
  GtkWidget* label_;  // the item's child, which it owns
  std::string caption_;
  int image_index_;
  int tag_;
  std::string hint_;
};

// An entry about to get its item: its record and what the item shows.
struct TEntryItem {
  TShellMenuEntry Entry;
  std::string Caption;
  std::string Hint;  // "" for none
};

// The records of one menu's entry items, and the making of those items.
// The menu owns it; records are freed when it is cleared or destroyed.
class TShellMenuEntries {
 public:
  // Runs when a plain entry is chosen, and when a folder entry's submenu is
  // about to open.
  using ItemHandler = std::function<void(TShellMenuItem& sender)>;

  explicit TShellMenuEntries(ItemHandler on_click) : on_click_(std::move(on_click)) {}

  // The small-icon list the items draw from (shared by the whole process,
  // never owned); no icons while null.
  platform::HIMAGELIST ImageList = nullptr;
  // Runs for each entry item as it is made (a menu gives it its site's icon).
  std::function<void(TShellMenuItem& item, const TShellMenuEntry& entry)> ItemMade;

  // The tag of the next item: the number of records.
  int NextTag() const { return static_cast<int>(records_.size()); }
  // The record of an item's tag; null for a tag out of range.
  TShellMenuEntry* Find(int tag);
  const std::vector<TShellMenuEntry>& Records() const { return records_; }

  // Appends the records, with the next tags in the order given, and their
  // items at the end of `parent`, kMaxEntriesPerMenu to a menu; a folder's
  // item gets its placeholder.
  void Append(Gtk::MenuShell& parent, std::vector<TEntryItem> entries);

  // Frees every record.
  void Clear() { records_.clear(); }

 private:
  // What the items of one Append show, kept until the last "更多" opens.
  struct TItemTexts {
    int first_tag = 0;
    std::vector<std::pair<std::string, std::string>> caption_and_hint;
  };
  void AppendFrom(Gtk::MenuShell& menu, const std::shared_ptr<const TItemTexts>& texts, std::size_t begin);
  TShellMenuItem& MakeItem(int tag, const std::string& caption, const std::string& hint);

  std::vector<TShellMenuEntry> records_;
  ItemHandler on_click_;
};

// Whether an enumerated item is left out, and whether it opens a submenu.
struct TEntryRules {
  std::function<bool(LPCITEMIDLIST item)> skip;
  std::function<bool(IShellFolder& folder, LPCITEMIDLIST item)> is_folder;
};

// One record per item of `folder` (whose absolute list is `folder_pidl`) in
// the folder's own order, enumerated with `flags`. Throws when the folder
// cannot be listed or a list cannot be made.
std::vector<TShellMenuEntry> CollectEntries(IShellFolder& folder, LPCITEMIDLIST folder_pidl, std::uint32_t flags,
                                            const TEntryRules& rules);

// Sorts by the folder's CompareIDs (column 0), its result read as a signed
// 16-bit number. Equal entries keep no particular order.
void SortEntries(IShellFolder& folder, std::vector<TShellMenuEntry>& entries);

// Gives `item` a submenu holding one hidden child, so it shows as a folder.
Gtk::Menu& AddPlaceholder(Gtk::MenuItem& item);
// Appends the disabled " (Empty) " item.
void AddEmptyItem(Gtk::MenuShell& parent);
// Destroys every child of `menu`, and with them their submenus.
void RemoveAllItems(Gtk::MenuShell& menu);

// The entry items directly in `menu`, in order (placeholders, commands,
// separators, " (Empty) " and "更多" are not entries).
std::vector<TShellMenuItem*> EntryItems(Gtk::MenuShell& menu);

}  // namespace velnor
