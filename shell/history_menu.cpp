#include "shell/history_menu.h"

#include <glibmm/main.h>

#include <stdexcept>

#include "platform/base/guard.h"
#include "platform/profile/history_store.h"
#include "platform/shell_namespace/desktop_folder.h"
#include "platform/shell_namespace/shell_info.h"
#include "webbrowser/site_icons.h"

namespace velnor {
namespace {

using namespace platform;

// Hidden items are listed too.
constexpr std::uint32_t kHistoryEnumFlags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

const TEntryRules kHistoryRules{
    nullptr,
    [](IShellFolder& folder, LPCITEMIDLIST item) { return IsFolderItem(&folder, item); },
};

}  // namespace

THistoryMenu::THistoryMenu()
    : HistoryEntries([this](TShellMenuItem& sender) { ReportFailures([&] { ItemClick(sender); }); }) {}

THistoryMenu::~THistoryMenu() {
  pending_rebuild_.disconnect();
  opening_.disconnect();
  DiscardFailures([this] {
    // The items call back into this menu: they go before it.
    if (HistoryRootItem) RemoveAllItems(*HistoryRootItem);
    FreeItemRecords();
  });
}

Gtk::Menu& THistoryMenu::Root() const {
  if (!HistoryRootItem) throw std::logic_error("the history menu has no root item");
  return *HistoryRootItem;
}

IShellFolder& THistoryMenu::Desktop() const {
  if (!HistoryDesktop || !HistoryPidl) throw ShellError("the History folder is not available");
  return *HistoryDesktop;
}

void THistoryMenu::BuildMenu() {
  DiscardFailures([this] {
    HistoryDesktop = SHGetDesktopFolder();
    HistoryPidl = SHGetSpecialFolderLocation(CSIDL_HISTORY);
    SHFILEINFO info;
    HistoryEntries.ImageList =
        ImageListFromHandle(SHGetFileInfo(HistoryPidl.get(), SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON, info));
    // A visit's item shows its site's icon once the engine has it.
    HistoryEntries.ItemMade = [](TShellMenuItem& item, const TShellMenuEntry& entry) {
      if (entry.IsFolder || item.Hint().empty()) return;
      site_icons::IconFor(item.Hint(), item.Lifetime(), [&item](const Glib::RefPtr<Gdk::Pixbuf>& icon) {
        if (icon) item.SetIcon(icon->gobj());
      });
    };
    // Before it is laid out and shown.
    opening_ = Root().signal_show().connect([this] { ReportFailures([this] { RebuildIfChanged(); }); });
    FillTopLevel();
  });
}

void THistoryMenu::FillTopLevel() {
  HistoryEntries.Clear();
  if (auto store = HistoryStore::Default()) listed_changes_ = store->ChangeCount();
  RefPtr<IShellFolder> folder = Desktop().BindToObject(HistoryPidl.get());
  // The folder's own order: periods come newest first.
  std::vector<TShellMenuEntry> entries = CollectEntries(*folder, HistoryPidl.get(), kHistoryEnumFlags, kHistoryRules);
  std::vector<TEntryItem> items;
  items.reserve(entries.size());
  for (TShellMenuEntry& entry : entries) {
    std::string caption = GetDisplayName(folder.get(), entry.RelativePidl.get());
    items.push_back({std::move(entry), std::move(caption), {}});  // no hints at the top level
  }
  HistoryEntries.Append(Root(), std::move(items));
}

void THistoryMenu::FillFolder(Gtk::MenuShell& parent, int index) {
  const TShellMenuEntry* record = HistoryEntries.Find(index);
  if (!record) return;
  PidlPtr folder_pidl = PidlCopy(record->AbsolutePidl.get());
  RefPtr<IShellFolder> folder = Desktop().BindToObject(folder_pidl.get());
  std::vector<TShellMenuEntry> entries = CollectEntries(*folder, folder_pidl.get(), kHistoryEnumFlags, kHistoryRules);
  if (entries.empty()) {
    AddEmptyItem(parent);
    return;
  }
  SortEntries(*folder, entries);
  std::vector<TEntryItem> items;
  items.reserve(entries.size());
  for (TShellMenuEntry& entry : entries) {
    std::string caption = GetDisplayName(folder.get(), entry.RelativePidl.get());
    // A visit's hint is its address, the second line of its info tip.
    std::string hint = entry.IsFolder ? std::string() : GetInfoTipTail(folder.get(), entry.RelativePidl.get());
    items.push_back({std::move(entry), std::move(caption), std::move(hint)});
  }
  HistoryEntries.Append(parent, std::move(items));
}

void THistoryMenu::ItemClick(TShellMenuItem& sender) {
  const int tag = sender.Tag();
  TShellMenuEntry* entry = HistoryEntries.Find(tag);
  if (!entry) return;

  if (entry->IsFolder) {
    if (entry->Expanded) return;  // filled once until the next rebuild
    Gtk::Menu* submenu = sender.get_submenu();
    if (!submenu) return;
    FillFolder(*submenu, tag);
    // Filling added records: look the entry up again.
    if (TShellMenuEntry* filled = HistoryEntries.Find(tag)) filled->Expanded = true;
    return;
  }

  const std::string url = sender.Hint();
  const WeakRef<THistoryMenu> self(this);
  if (OnURLSelected) OnURLSelected(&sender, url);
  // The handler may have waited, and this menu gone meanwhile.
  if (!self || pending_rebuild_.connected()) return;
  // The rebuild destroys the chosen item, so it waits until the choice is
  // over; nothing touches the item after this.
  pending_rebuild_ = Glib::signal_idle().connect([this] {
    ReportFailures([this] { RebuildMenu(); });
    return false;
  });
}

void THistoryMenu::RebuildMenu() {
  FreeItemRecords();
  RemoveAllItems(Root());
  FillTopLevel();
}

void THistoryMenu::RebuildIfChanged() {
  // The menu opening again means the last choice is over: its rebuild is
  // done now, before the menu shows, never later under the pointer.
  if (pending_rebuild_.connected()) {
    pending_rebuild_.disconnect();
    RebuildMenu();
    return;
  }
  auto store = HistoryStore::Default();
  if (!store || store->ChangeCount() == listed_changes_ || !HistoryDesktop) return;
  RebuildMenu();
}

void THistoryMenu::FreeItemRecords() { HistoryEntries.Clear(); }

}  // namespace velnor
