#pragma once
// The files of the Favorites folder as its dialogs change them: adding a page
// as an internet shortcut, new folders, renaming, moving, deleting to the
// desktop's trash, and reading the tree.
//
// Names come from web pages and from the user: every name becomes a file
// name only through MakeSafeFileName, and no operation replaces an existing
// file or folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/safe_file_name.h"

namespace velnor::platform {

// The outcome of a file operation: the path it made or moved to, or the
// reason it did nothing, in words for the user.
struct FavoritesFileResult {
  std::filesystem::path path;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Writes an internet shortcut for `url` into `folder`, named after `name`
// (made safe), as "name.url", else "name (2).url" and so on: an existing file
// is never replaced. With `icon_file` the shortcut names it as its icon.
FavoritesFileResult AddUrlFavorite(const std::filesystem::path& folder, std::string_view name, std::string_view url,
                                   const std::filesystem::path& icon_file = {});

// Makes a folder in `parent`, named after `name` (made safe, kNewFolderName
// when empty), "name (2)" and so on when taken.
FavoritesFileResult CreateFavoritesFolder(const std::filesystem::path& parent, std::string_view name);

// Gives `item` the name `new_name` (made safe) in its own folder. A shortcut
// keeps its ".url" or ".lnk" ending, which is not part of the name shown.
// Fails when another entry has that name.
FavoritesFileResult RenameFavorite(const std::filesystem::path& item, std::string_view new_name);

// Moves `item` into `folder` under its own name. Fails when the name is
// taken there, or when `folder` is `item` or lies inside it.
FavoritesFileResult MoveFavorite(const std::filesystem::path& item, const std::filesystem::path& folder);

// Moves `item` (a symbolic link itself, never its target) to the desktop's
// trash. When there is no trash to move it to, nothing is deleted and the
// result says so.
FavoritesFileResult TrashFavorite(const std::filesystem::path& item);

// One entry of the Favorites tree as the dialogs list it. Folders reached
// through a symbolic link are listed but not entered.
struct FavoritesTreeNode {
  std::filesystem::path path;
  std::string name;  // as shown
  bool is_folder = false;
  bool is_link = false;
  std::vector<FavoritesTreeNode> children;  // folders only; in menu order
};
// The tree below `root` in the order the favorites menu shows it (folders
// first, then names without regard to case); hidden entries are left out.
// At most kMaxTreeDepth levels deep.
inline constexpr int kMaxTreeDepth = 32;
std::vector<FavoritesTreeNode> ReadFavoritesTree(const std::filesystem::path& root, bool folders_only);

// The file name of `item` in quotes, for a message to the user.
std::string QuotedFileName(const std::filesystem::path& item);
// A folder itself, not a symbolic link to one.
bool IsRealFolder(const std::filesystem::path& item);

}  // namespace velnor::platform
