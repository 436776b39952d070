/*
 * Fills a GTK menu from the Favorites folder, one level at a time. The constructor finds the
 * folder, the caller assigns FavoritesRootItem, and BuildMenu then adds the command items and the
 * first level through FillFolder. FEntries keeps the records, and an item's tag leads ItemClick
 * back to its own, either to fill the sub-folder being opened or to resolve the chosen shortcut
 * and hand on its address. Both dialogs call back into RebuildMenu, which drops records and items
 * together and lists the folder afresh. Building and the two commands run inside DiscardFailures,
 * so a failed step leaves what was there so far.
 */
#include "shell/favorites_menu.h"

#include <glib.h>
#include <gtkmm/separatormenuitem.h>

#include <new>
#include <stdexcept>

#include "platform/base/guard.h"
#include "platform/process/application.h"
#include "platform/process/product.h"
#include "platform/registry/registry.h"
#include "platform/shell_namespace/desktop_folder.h"
#include "platform/shell_namespace/shell_info.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "shell/add_favorite_dialog.h"
#include "shell/menu_caption.h"
#include "shell/organize_favorites_dialog.h"
#include "webbrowser/browser_control.h"
#include "webbrowser/site_icons.h"

namespace velnor {

std::string CurrentPageTitle;
// Written by the menu's constructor and shared by all instances. An entry counts as a channel by
// this type name, not by its file ending.
std::string ChannelTypeName;
std::string InternetShortcutTypeName;

namespace {

using namespace platform;

// Measures characters in GB18030 bytes: one for ASCII, two for a Chinese
// character (as the GB2312 captions counted them), four for the rest.
class Gb18030Meter {
 public:
  Gb18030Meter() = default;
  // The meter owns its converter: a copy would close the same handle twice.
  Gb18030Meter(const Gb18030Meter&) = delete;
  Gb18030Meter& operator=(const Gb18030Meter&) = delete;
  ~Gb18030Meter() {
    if (converter_ != NoConverter()) g_iconv_close(converter_);
  }

  // The width of the one UTF-8 character in [begin, end).
  std::size_t Width(const char* begin, const char* end) {
    const auto length = static_cast<std::size_t>(end - begin);
    // A single byte is taken as ASCII, so plain captions never open the converter.
    if (length == 1) return 1;
    if (converter_ == NoConverter()) converter_ = g_iconv_open("GB18030", "UTF-8");
    if (converter_ == NoConverter()) return length;  // no converter: count the UTF-8 bytes
    char out[8];
    gchar* in = const_cast<gchar*>(begin);  // g_iconv does not write its input
    gsize in_left = length;
    gchar* out_at = out;
    gsize out_left = sizeof out;
    // A character that cannot be converted, such as a broken sequence, counts as four, the longest
    // GB18030 form.
    if (g_iconv(converter_, &in, &in_left, &out_at, &out_left) == static_cast<gsize>(-1)) {
      g_iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      return 4;
    }
    // g_iconv lowers out_left by the bytes it writes: a Chinese character of two bytes leaves 6 of
    // 8, and 8 - 6 gives the width 2.
    return sizeof out - out_left;
  }

 private:
  static GIConv NoConverter() { return reinterpret_cast<GIConv>(-1); }  // what g_iconv_open gives on failure
  GIConv converter_ = NoConverter();
};

// The caption when it fits in `max_width` GB18030 bytes; otherwise the
// characters that fit whole, then "...".
std::string FitCaption(const std::string& caption, int max_width, Gb18030Meter& meter) {
  // A limit of zero or less leaves no room: a caption that is not empty becomes just "...".
  const std::size_t limit = max_width > 0 ? static_cast<std::size_t>(max_width) : 0;
  std::size_t width = 0;
  // The full size means no cut yet. A real cut is where a character starts and so is smaller,
  // which lets the test in the loop record only the first character that does not fit.
  std::size_t cut = caption.size();
  const char* const begin = caption.data();
  const char* const end = begin + caption.size();
  for (const char* at = begin; at < end;) {
    const char* next = g_utf8_find_next_char(at, end);
    // Null means no further character starts before the end, so the last one takes all the bytes
    // left.
    if (!next) next = end;
    width += meter.Width(at, next);
    if (width > limit && cut == caption.size()) cut = static_cast<std::size_t>(at - begin);
    at = next;
  }
  if (width <= limit) return caption;
  // With a limit of 14, "Daily News Archive" passes it at the "h": the width is 15, the cut 14 and
  // the result "Daily News Arc...". The dots come on top of the limit, so a cut caption can be up
  // to three wider than it.
  return caption.substr(0, cut) + "...";
}

// The fallback serves only when the key cannot be opened; from an open key the text is returned as
// read.
std::string ReadTypeName(TRegistry& classes, const char* key, const char* fallback) {
  if (!classes.OpenKeyReadOnly(key)) return fallback;
  return classes.ReadString("");
}

}  // namespace

// The click handler captures this menu, so the destructor has to take the items away first. A
// failure in ItemClick goes to ReportFailures rather than into GTK's signal code.
TFavoritesMenu::TFavoritesMenu(Gtk::Window* owner)
    : owner_(owner), FEntries([this](TShellMenuItem& sender) { ReportFailures([&] { ItemClick(sender); }); }) {
  DiscardFailures([this] {
    // A copy: later changes to the caption table do not reach the menu.
    Localization.AddFavorites = CaptionTable.AddFavoritesCaption;
    Localization.OrganizeFavorites = CaptionTable.OrganizeFavoritesCaption;
    // If this or the next lookup gives nothing, Desktop() throws at the first fill.
    FDesktop = SHGetDesktopFolder();
    FFavoritesPidl = SHGetSpecialFolderLocation(CSIDL_FAVORITES);
    TRegistry classes(HKEY_CLASSES_ROOT);
    ChannelTypeName = ReadTypeName(classes, "ChannelShortcut", "Channel Shortcut");
    InternetShortcutTypeName = ReadTypeName(classes, "InternetShortcut", "Internet Shortcut");
    MaxWidth = 14;
    Options = {TFavOptions::AddFavorites, TFavOptions::OrganizeFavorites};
  });
}

TFavoritesMenu::~TFavoritesMenu() {
  DiscardFailures([this] {
    // The items call back into this menu: they go before it.
    if (FavoritesRootItem) RemoveAllItems(*FavoritesRootItem);
    FreeItemRecords();
  });
}

// A missing root throws instead of giving null. The callers here run inside DiscardFailures, where
// that ends the step quietly.
Gtk::Menu& TFavoritesMenu::Root() const {
  if (!FavoritesRootItem) throw std::logic_error("the favorites menu has no root item");
  return *FavoritesRootItem;
}

// Checks the Favorites pidl along with the desktop, since a fill starts from both.
IShellFolder& TFavoritesMenu::Desktop() const {
  if (!FDesktop || !FFavoritesPidl) throw ShellError("the Favorites folder is not available");
  return *FDesktop;
}

void TFavoritesMenu::ShowSiteIcon(TShellMenuItem& item, const TShellMenuEntry& entry) {
  if (entry.IsFolder) return;
  const std::filesystem::path path = SHGetPathFromIDList(entry.AbsolutePidl.get());
  if (path.extension() != ".url") return;
  std::string icon_file;
  // Fills icon_file as well, so the answer below has a second choice at hand when no icon is
  // known.
  const std::string url = platform::ReadUrlShortcutFile(path, icon_file);
  // The item's lifetime guards the answer: the menu may be rebuilt by then.
  site_icons::IconFor(url, item.Lifetime(),
                      [&item, icon_file = std::move(icon_file)](const Glib::RefPtr<Gdk::Pixbuf>& known) {
                        Glib::RefPtr<Gdk::Pixbuf> icon = known ? known : site_icons::LoadIconFile(icon_file);
                        if (icon) item.SetIcon(icon->gobj());
                      });
}

void TFavoritesMenu::BuildMenu() {
  DiscardFailures([this] {
    FEntries.Clear();
    // Set before FillFolder, whose Append makes the first items, and kept for later fills.
    FEntries.ItemMade = &TFavoritesMenu::ShowSiteIcon;
    SHFILEINFO info;
    FEntries.ImageList = ImageListFromHandle(
        SHGetFileInfo(FFavoritesPidl.get(), SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON, info));
    AddCommandItems();
    FillFolder(Root(), FFavoritesPidl.get());
  });
}

// Relies on BuildMenu for ItemMade and the image list, which are not set again here. Clearing the
// records also drops their Expanded marks, so each sub-folder fills anew at its next opening.
void TFavoritesMenu::RebuildMenu() {
  DiscardFailures([this] {
    FreeItemRecords();
    RemoveAllItems(Root());
    AddCommandItems();
    FillFolder(Root(), FFavoritesPidl.get());
  });
}

void TFavoritesMenu::AddCommandItems() {
  DiscardFailures([this] {
    Gtk::Menu& root = Root();
    const auto add_command = [&root](const std::string& caption, const std::function<void()>& click) {
      auto* item = Gtk::make_managed<Gtk::MenuItem>(Mnemonic(caption), true);
      item->signal_activate().connect(click);
      root.append(*item);
      item->show();
    };
    if (Options.Contains(TFavOptions::AddFavorites))
      add_command(Localization.AddFavorites, [this] { AddFavoritesClick(); });
    if (Options.Contains(TFavOptions::OrganizeFavorites))
      add_command(Localization.OrganizeFavorites, [this] { OrganizeFavoritesClick(); });
    // With neither option set and an empty root there is no separator above the first favorite.
    if (!root.get_children().empty()) {
      auto* separator = Gtk::make_managed<Gtk::SeparatorMenuItem>();
      root.append(*separator);
      separator->show();
    }
  });
}

// Adds one level only; ItemClick calls this again for a sub-folder when it opens. A folder that
// cannot be bound adds nothing.
void TFavoritesMenu::FillFolder(Gtk::MenuShell& parent, LPCITEMIDLIST folder_pidl) {
  DiscardFailures([&] {
    RefPtr<IShellFolder> folder = Desktop().BindToObject(folder_pidl);
    const TEntryRules rules{
        [](LPCITEMIDLIST item) { return HasTypeName(ChannelTypeName, item); },  // channels are never listed
        [](IShellFolder& in, LPCITEMIDLIST item) { return IsSubmenuFolder(ChannelTypeName, &in, item); },
    };
    std::vector<TShellMenuEntry> entries =
        CollectEntries(*folder, folder_pidl, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, rules);
    if (entries.empty()) {
      AddEmptyItem(parent);
      return;
    }
    // Sorted while the entries are still whole, so the order does not depend on shortened
    // captions.
    SortEntries(*folder, entries);
    // One meter serves the whole level, so a converter once opened is used again for the other
    // captions.
    Gb18030Meter meter;
    std::vector<TEntryItem> items;
    items.reserve(entries.size());
    for (TShellMenuEntry& entry : entries) {
      // The caption is read first because the next line moves the entry, and its pidl, away.
      std::string caption = FitCaption(GetDisplayName(folder.get(), entry.RelativePidl.get()), MaxWidth, meter);
      items.push_back({std::move(entry), std::move(caption), {}});
    }
    FEntries.Append(parent, std::move(items));
  });
}

void TFavoritesMenu::ItemClick(TShellMenuItem& sender) {
  const int tag = sender.Tag();
  TShellMenuEntry* entry = FEntries.Find(tag);
  if (!entry) return;

  if (entry->IsFolder) {
    // An empty folder is marked too, so its placeholder item is not added a second time.
    if (entry->Expanded) return;  // filled once until the next rebuild
    Gtk::Menu* submenu = sender.get_submenu();
    // FillFolder works on a copy, since Append adds to the records that own the original.
    PidlPtr folder = PidlCopy(entry->AbsolutePidl.get());
    if (!submenu || !folder) return;
    FillFolder(*submenu, folder.get());
    // Filling added records: look the entry up again.
    if (TShellMenuEntry* filled = FEntries.Find(tag)) filled->Expanded = true;
    return;
  }

  // Stripping changes the list in place, so it is done on a copy: Favorites, News, Page becomes
  // Favorites, News, the folder in which RelativePidl names the item.
  PidlPtr parent = PidlCopy(entry->AbsolutePidl.get());
  if (!parent) throw std::bad_alloc();
  PidlStripLast(parent.get());
  RefPtr<IShellFolder> folder = Desktop().BindToObject(parent.get());
  SHFILEINFO info;
  SHGetFileInfo(entry->RelativePidl.get(), SHGFI_PIDL | SHGFI_TYPENAME | SHGFI_ATTRIBUTES, info);
  const std::string path = GetParsingName(folder.get(), entry->RelativePidl.get());
  // Anything that is not an internet shortcut by type name is resolved as a link file.
  const std::string url =
      info.szTypeName == InternetShortcutTypeName ? ReadUrlFromShortcut(path) : ResolveLinkTarget(path);
  parent.reset();

  // Nothing of this menu is touched after the handler: it may rebuild it.
  if (OnURLSelected) {
    OnURLSelected(&sender, url);
  } else if (BrowserControl* browser = Webbrowser.get()) {
    browser->Navigate(url);
  }
}

void TFavoritesMenu::AddFavoritesClick() {
  DiscardFailures([this] {
    BrowserControl* browser = Webbrowser.get();
    if (!browser) return;
    const std::string title = CurrentPageTitle;
    const std::string url = browser->LocationURL();
    if (url.empty()) {
      ShowMessage(CaptionTable.NoPageSelectedMessage);
      return;
    }
    // The page's icon goes beside the shortcut, for file managers and for
    // the menu when the engine no longer knows it.
    std::filesystem::path icon_file;
    // Without a view there is no icon to ask for, and the dialog gets an empty path.
    if (browser->HasView())
      icon_file = site_icons::SaveIconFile(site_icons::FromSurface(webkit_web_view_get_favicon(browser->View())), url);
    // Made at the first use and kept for later ones. FavoritesPath throws when the folder has no
    // path, and then no dialog is made.
    if (!add_dialog_) add_dialog_ = std::make_unique<AddFavoriteDialog>(owner_, FavoritesPath());
    // The dialog belongs to this menu, and its answer with it.
    add_dialog_->Open(
        title, url,
        [this](bool added) {
          if (added) RebuildMenu();
        },
        icon_file);
  });
}

void TFavoritesMenu::OrganizeFavoritesClick() {
  DiscardFailures([this] {
    if (!organize_dialog_) organize_dialog_ = std::make_unique<OrganizeFavoritesDialog>(owner_, FavoritesPath());
    // Unlike the add dialog's answer, this one carries no result, so the menu is rebuilt each time
    // it comes.
    organize_dialog_->Open([this] { RebuildMenu(); });
  });
}

void TFavoritesMenu::FreeItemRecords() {
  DiscardFailures([this] { FEntries.Clear(); });
}

void TFavoritesMenu::ShowMessage(const std::string& text) {
  // Not modal: nothing waits for the answer.
  message_box_ = std::make_unique<Gtk::MessageDialog>(text, false, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK, false);
  if (owner_) message_box_->set_transient_for(*owner_);
  message_box_->set_title(Application::Instance().Title());
  // Hidden rather than destroyed, because this runs inside the box's own signal.
  message_box_->signal_response().connect([this](int) { message_box_->hide(); });
  message_box_->show();
}

std::filesystem::path TFavoritesMenu::FavoritesPath() const {
  std::string path = SHGetPathFromIDList(FFavoritesPidl.get());
  if (path.empty()) throw ShellError("the Favorites folder has no path");
  return path;
}

}  // namespace velnor
