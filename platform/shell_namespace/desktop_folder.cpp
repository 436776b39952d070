/*
 * Implements the top of the shell namespace, which has two entries, Favorites and History.
 * DesktopFolder names them and binds them to a FileSystemFolder or a HistoryFolder, which handle
 * the items further down. Most methods check the item through OwnRootKind, which throws for a
 * foreign one, while CompareIDs uses RootKind and does not throw. The free functions make the
 * desktop, build the list for a special folder and turn a Favorites list back into a path.
 */
#include "platform/shell_namespace/desktop_folder.h"

#include "platform/profile/paths.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shell_items.h"

namespace velnor::platform {
namespace {

std::optional<items::Kind> RootKind(LPCITEMIDLIST item) {
  const std::optional<items::Kind> kind = items::KindOf(item);
  if (kind == items::Kind::FavoritesRoot || kind == items::Kind::HistoryRoot) return kind;
  return std::nullopt;
}

items::Kind OwnRootKind(LPCITEMIDLIST item) {
  const std::optional<items::Kind> kind = RootKind(item);
  if (!kind) throw ShellError("not an item of the desktop");
  return *kind;
}

}  // namespace

DesktopFolder::DesktopFolder(HistorySource history) : history_(std::move(history)) {}

std::vector<PidlPtr> DesktopFolder::EnumObjects(std::uint32_t flags) {
  std::vector<PidlPtr> result;
  // Both entries are folders, so a caller that does not ask for folders gets an empty list.
  if (!(flags & SHCONTF_FOLDERS)) return result;
  for (items::Kind kind : {items::Kind::FavoritesRoot, items::Kind::HistoryRoot})
    if (PidlPtr item = items::MakeRootItem(kind)) result.push_back(std::move(item));
  return result;
}

HRESULT DesktopFolder::CompareIDs(std::intptr_t, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const auto a = RootKind(first);
  const auto b = RootKind(second);
  // Foreign items compare as equal, so a sort is not interrupted by an exception.
  if (!a || !b) return MakeCompareResult(0);
  return MakeCompareResult(static_cast<int>(*a) - static_cast<int>(*b));
}

SFGAOF DesktopFolder::GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) {
  const items::Kind kind = OwnRootKind(item);
  const SFGAOF attributes = kind == items::Kind::FavoritesRoot ? SFGAO_FOLDER | SFGAO_FILESYSTEM : SFGAO_FOLDER;
  return attributes & mask;
}

STRRET DesktopFolder::GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) {
  if (OwnRootKind(item) == items::Kind::FavoritesRoot) {
    // Favorites has a directory to give as its parsing name; History has none and returns its
    // label whatever the flags.
    if (flags & SHGDN_FORPARSING) return MakeStrRet(FileSystemFolder::FavoritesDirectory().string());
    return MakeStrRet("收藏夹");
  }
  return MakeStrRet("历史记录");
}

RefPtr<IQueryInfo> DesktopFolder::GetInfoTipObject(LPCITEMIDLIST item) {
  // Called for its check alone: a foreign item throws, while a valid one simply has no tip.
  OwnRootKind(item);
  return nullptr;
}

RefPtr<IShellFolder> DesktopFolder::BindToChild(LPCITEMIDLIST item) {
  if (OwnRootKind(item) == items::Kind::FavoritesRoot)
    return MakeRef<FileSystemFolder>(FileSystemFolder::FavoritesDirectory());
  return MakeRef<HistoryFolder>(history_);
}

RefPtr<IShellFolder> SHGetDesktopFolder() { return MakeRef<DesktopFolder>(HistorySource{HistoryStore::Default()}); }

PidlPtr SHGetSpecialFolderLocation(int csidl) {
  items::Kind kind;
  if (csidl == CSIDL_FAVORITES) {
    const std::filesystem::path favorites = FileSystemFolder::FavoritesDirectory();
    // The directory is made before the item, so a caller that gets the list can go on to enumerate
    // the folder.
    if (!paths::EnsureDir(favorites)) throw ShellError("cannot create " + favorites.string());
    kind = items::Kind::FavoritesRoot;
  } else if (csidl == CSIDL_HISTORY) {
    kind = items::Kind::HistoryRoot;
  } else {
    throw ShellError("no special folder " + std::to_string(csidl));
  }
  PidlPtr location = items::MakeRootItem(kind);
  if (!location) throw ShellError("out of memory");
  return location;
}

std::string SHGetPathFromIDList(LPCITEMIDLIST absolute) {
  // KindOf looks at the first item, which decides whether the list has a path at all.
  if (!absolute || items::KindOf(absolute) != items::Kind::FavoritesRoot) return {};
  std::filesystem::path path = FileSystemFolder::FavoritesDirectory();
  // The path is joined from the names in the items, without checking that the file exists:
  // Favorites, "News", "a.url" gives Favorites/News/a.url.
  for (LPCITEMIDLIST item = pidl::NextItem(absolute); pidl::ItemCount(item) != 0; item = pidl::NextItem(item)) {
    const auto file = items::DecodeFileItem(item);
    // One item that is not a file item voids the whole path, rather than returning the part before
    // it.
    if (!file) return {};
    path /= std::string(file->name);
  }
  return path.string();
}

}  // namespace velnor::platform
