#include "shell/shell_menu_items.h"

#include <algorithm>
#include <new>

#include "platform/shell_info.h"

namespace velnor {

using platform::ShellIconList;

TShellMenuItem::TShellMenuItem(const std::string& caption, GdkPixbuf* icon, int image_index, int tag)
    : image_index_(image_index), tag_(tag) {
  // The picture is shared with every other item of the same icon, never copied.
  icon_.set_size_request(ShellIconList::kSmallIconSize, ShellIconList::kSmallIconSize);
  if (icon) gtk_image_set_from_pixbuf(icon_.gobj(), icon);
  caption_.set_text(caption);
  caption_.set_xalign(0);
  box_.pack_start(icon_, Gtk::PACK_SHRINK);
  box_.pack_start(caption_, Gtk::PACK_EXPAND_WIDGET);
  add(box_);
  box_.show_all();
}

void TShellMenuItem::SetHint(std::string hint) {
  hint_ = std::move(hint);
  if (hint_.empty()) {
    set_has_tooltip(false);
  } else {
    set_tooltip_text(hint_);
  }
}

TShellMenuEntry* TShellMenuEntries::Find(int tag) {
  if (tag < 0 || tag >= NextTag()) return nullptr;
  return &records_[static_cast<std::size_t>(tag)];
}

TShellMenuItem& TShellMenuEntries::Append(Gtk::MenuShell& parent, TShellMenuEntry entry, const std::string& caption) {
  const int tag = NextTag();
  const int image_index = GetSmallIconIndex(entry.AbsolutePidl.get());
  const bool is_folder = entry.IsFolder;
  records_.push_back(std::move(entry));
  GdkPixbuf* icon = ImageList ? ImageList->SmallIcon(image_index) : nullptr;
  auto* item = Gtk::make_managed<TShellMenuItem>(caption, icon, image_index, tag);
  if (is_folder) {
    AddPlaceholder(*item).signal_show().connect([this, item] { on_click_(*item); });
  } else {
    item->signal_activate().connect([this, item] { on_click_(*item); });
  }
  parent.append(*item);
  item->show();
  return *item;
}

std::vector<TShellMenuEntry> CollectEntries(IShellFolder& folder, LPCITEMIDLIST folder_pidl, std::uint32_t flags,
                                            const TEntryRules& rules) {
  std::vector<PidlPtr> items = folder.EnumObjects(flags);
  std::vector<TShellMenuEntry> entries;
  entries.reserve(items.size());
  for (PidlPtr& item : items) {
    if (rules.skip && rules.skip(item.get())) continue;
    TShellMenuEntry entry;
    entry.AbsolutePidl = PidlConcat(folder_pidl, item.get());
    if (!entry.AbsolutePidl) throw std::bad_alloc();
    entry.IsFolder = rules.is_folder(folder, item.get());
    // The enumerated list itself becomes the record's relative list.
    entry.RelativePidl = std::move(item);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void SortEntries(IShellFolder& folder, std::vector<TShellMenuEntry>& entries) {
  // A merge sort: it stays inside the list even if a folder's order were
  // not consistent.
  std::stable_sort(entries.begin(), entries.end(), [&folder](const TShellMenuEntry& a, const TShellMenuEntry& b) {
    return platform::CompareResultOrder(folder.CompareIDs(0, a.RelativePidl.get(), b.RelativePidl.get())) < 0;
  });
}

Gtk::Menu& AddPlaceholder(Gtk::MenuItem& item) {
  auto* submenu = Gtk::make_managed<Gtk::Menu>();
  auto* placeholder = Gtk::make_managed<Gtk::MenuItem>();
  placeholder->set_no_show_all(true);
  placeholder->hide();
  submenu->append(*placeholder);
  item.set_submenu(*submenu);
  return *submenu;
}

void AddEmptyItem(Gtk::MenuShell& parent) {
  auto* empty = Gtk::make_managed<Gtk::MenuItem>(kEmptyFolderCaption);
  empty->set_sensitive(false);
  parent.append(*empty);
  empty->show();
}

void RemoveAllItems(Gtk::MenuShell& menu) {
  for (Gtk::Widget* child : menu.get_children()) gtk_widget_destroy(child->gobj());
}

std::vector<TShellMenuItem*> EntryItems(Gtk::MenuShell& menu) {
  std::vector<TShellMenuItem*> items;
  for (Gtk::Widget* child : menu.get_children())
    if (auto* item = dynamic_cast<TShellMenuItem*>(child)) items.push_back(item);
  return items;
}

}  // namespace velnor
