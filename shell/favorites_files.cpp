/*
 * Changes favorites on disk and reads their folder tree into nodes for display. Each change
 * returns a FavoritesFileResult holding either a path or a message meant for the user. Adding a
 * favorite or a folder works round a taken name by numbering it, while renaming and moving refuse
 * one and share RenameWithoutReplacing. Destination folders must be real directories, not links to
 * them, which keeps writes from being led elsewhere by the last path component.
 */
#include "shell/favorites_files.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/base/file_errors.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/safe_file_name.h"
#include "platform/base/utf8_text.h"
#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shell_folder.h"
#include "platform/shell_namespace/shortcut_files.h"

namespace velnor::platform {

namespace fs = std::filesystem;

// File names on disk may hold arbitrary bytes, but the messages built from this are shown as text
// and need valid UTF-8.
std::string QuotedFileName(const fs::path& item) { return "“" + utf8::MakeValid(item.filename().string()) + "”"; }

// symlink_status does not follow a final link, so a link to a folder gives false, as does a
// missing or unreadable path.
bool IsRealFolder(const fs::path& item) {
  std::error_code ec;
  return fs::symlink_status(item, ec).type() == fs::file_type::directory;
}

namespace {

// Tries before giving up on finding a free "name (N)".
constexpr int kMaxNumberedNames = 1000;

// The strict size test means a name that is nothing but ".url" has no ending.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() > ending.size() &&
         g_ascii_strncasecmp(text.data() + text.size() - ending.size(), ending.data(), ending.size()) == 0;
}

// The ".url" or ".lnk" ending of a shortcut's file name, as spelt; "" for
// anything else.
std::string ShortcutEnding(const std::string& file_name) {
  for (std::string_view ending : {".url", ".lnk"})
    if (EndsWithIgnoringCase(file_name, ending)) return file_name.substr(file_name.size() - ending.size());
  return {};
}

// For "News" and ".url", number 1 gives "News.url" and number 2 gives "News (2).url".
std::string NumberedName(const std::string& name, int number, std::string_view ending) {
  std::string numbered = name;
  if (number > 1) numbered += " (" + std::to_string(number) + ")";
  numbered += ending;
  return numbered;
}

std::string SystemError(int error) { return WriteFailureReason(error) + "。"; }

FavoritesFileResult Failure(std::string text) { return FavoritesFileResult{{}, std::move(text)}; }

// Renames without ever replacing what is at `to`.
std::string RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE makes the kernel check the target and rename in one step.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  // EINVAL can also mean a folder moved into itself; the plain rename below then fails again and
  // reports it.
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    // This file system cannot refuse atomically; look first.
    std::error_code ec;
    // Anything but a clear "not found" blocks the rename, so a dangling link or a failed lookup
    // counts as taken.
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found)
      return "已有同名的项目" + QuotedFileName(to) + "。";
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    error = errno;
  }
  if (error == EEXIST || error == ENOTEMPTY) return "已有同名的项目" + QuotedFileName(to) + "。";
  return SystemError(error);
}

// True when `path` is `folder` or lies below it, symbolic links resolved.
bool IsSameOrBelow(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path inner = fs::weakly_canonical(path, ec);
  if (ec) return false;
  // With base /f/A, /f/A/B gives "B" and /f/A itself gives ".", both inside; /f/AB gives "../AB",
  // which a plain prefix test would wrongly accept.
  const fs::path relative = inner.lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

void ReadTree(IShellFolder& folder, bool folders_only, int depth, std::vector<FavoritesTreeNode>& out) {
  std::vector<PidlPtr> items;
  try {
    items = folder.EnumObjects(SHCONTF_FOLDERS | (folders_only ? 0 : SHCONTF_NONFOLDERS));
  } catch (const ShellError&) {
    return;  // an unreadable folder shows empty
  }
  std::stable_sort(items.begin(), items.end(), [&](const PidlPtr& a, const PidlPtr& b) {
    return CompareResultOrder(folder.CompareIDs(0, a.get(), b.get())) < 0;
  });
  for (const PidlPtr& item : items) {
    try {
      FavoritesTreeNode node;
      const SFGAOF attributes = folder.GetAttributesOf(item.get(), SFGAO_FOLDER | SFGAO_LINK);
      node.is_folder = attributes & SFGAO_FOLDER;
      node.is_link = attributes & SFGAO_LINK;
      node.name = StrRetToText(folder.GetDisplayNameOf(item.get(), SHGDN_NORMAL), item.get());
      node.path = StrRetToText(folder.GetDisplayNameOf(item.get(), SHGDN_FORPARSING), item.get());
      // Links are listed but not entered, so a link back to a parent cannot cause endless
      // recursion. With a kMaxTreeDepth of 3, depths 0, 1 and 2 are read, and folders at the last
      // one appear without children.
      if (node.is_folder && !node.is_link && depth + 1 < kMaxTreeDepth) {
        // If this throws, the folder itself is left out; if only listing it fails, the inner call
        // returns and the folder stays, shown empty.
        RefPtr<IShellFolder> child = folder.BindToObject(item.get());
        ReadTree(*child, folders_only, depth + 1, node.children);
      }
      out.push_back(std::move(node));
    } catch (const ShellError&) {
      // Gone since it was listed: leave it out.
    }
  }
}

}  // namespace

FavoritesFileResult AddUrlFavorite(const fs::path& folder, std::string_view name, std::string_view url,
                                   const fs::path& icon_file) {
  if (!IsRealFolder(folder)) return Failure("找不到文件夹" + QuotedFileName(folder) + "。");
  const std::string safe = MakeSafeFileName(name);
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = folder / NumberedName(safe, number, ".url");
    std::error_code ec;
    // A failed lookup is not treated as taken: CreateUrlShortcut goes ahead and its error gives
    // the user the reason.
    if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found && !ec) continue;  // taken
    // Written whole under a hidden name and then named, never over a file
    // that is there (or appears meanwhile).
    const int error = CreateUrlShortcut(candidate, url, icon_file);
    // Something took the name after the look above, so the next number is tried.
    if (error == EEXIST) continue;
    // The address itself was refused, so another number would not help.
    if (error == EINVAL) return Failure("无法收藏此网页：它的地址不能保存在收藏夹中。");
    if (error != 0)
      return Failure("无法保存收藏" + QuotedFileName(candidate) + "：" + WriteFailureReason(error) + "。");
    return FavoritesFileResult{candidate, {}};
  }
  return Failure("同名的收藏太多了。");
}

FavoritesFileResult CreateFavoritesFolder(const fs::path& parent, std::string_view name) {
  if (!IsRealFolder(parent)) return Failure("找不到文件夹" + QuotedFileName(parent) + "。");
  const std::string safe = MakeSafeFileName(name, kNewFolderName);
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = parent / NumberedName(safe, number, "");
    // mkdir checks and creates in one step, so no look beforehand is needed; a file, folder or
    // link of that name gives EEXIST and moves on to the next number.
    if (::mkdir(candidate.c_str(), 0700) == 0) return FavoritesFileResult{candidate, {}};
    if (errno != EEXIST)
      return Failure("无法新建文件夹" + QuotedFileName(candidate) + "：" + WriteFailureReason(errno) + "。");
  }
  return Failure("同名的文件夹太多了。");
}

FavoritesFileResult RenameFavorite(const fs::path& item, std::string_view new_name) {
  std::error_code ec;
  if (fs::symlink_status(item, ec).type() == fs::file_type::not_found)
    return Failure("找不到" + QuotedFileName(item) + "。");
  // Unlike the check above, this follows links, so a link to a folder is renamed without regard to
  // shortcut endings.
  const bool is_folder = fs::is_directory(item, ec);
  std::string file_name = MakeSafeFileName(new_name, "");
  if (file_name.empty()) return Failure("请输入新的名称。");
  if (!is_folder) {
    const std::string ending = ShortcutEnding(item.filename().string());
    // Keeps a shortcut's type when the user leaves the ending out: "News.url" renamed to "Today"
    // becomes "Today.url", while "Today.URL" stays as typed.
    if (!ending.empty() && !EndsWithIgnoringCase(file_name, ending)) file_name += ending;
  }
  const fs::path target = item.parent_path() / file_name;
  // An unchanged name must succeed here, because RenameWithoutReplacing would find the item itself
  // in the way.
  if (target == item) return FavoritesFileResult{item, {}};
  if (std::string error = RenameWithoutReplacing(item, target); !error.empty()) return Failure(error);
  return FavoritesFileResult{target, {}};
}

FavoritesFileResult MoveFavorite(const fs::path& item, const fs::path& folder) {
  std::error_code ec;
  if (fs::symlink_status(item, ec).type() == fs::file_type::not_found)
    return Failure("找不到" + QuotedFileName(item) + "。");
  if (!IsRealFolder(folder)) return Failure("找不到文件夹" + QuotedFileName(folder) + "。");
  // Only real folders need this test; moving a link moves the link, not the folder it points to.
  if (IsRealFolder(item) && IsSameOrBelow(item, folder)) return Failure("不能把文件夹移到它自己里面。");
  const fs::path target = folder / item.filename();
  // Dropping an item on the folder it is already in counts as success, not as a name clash.
  if (target == item) return FavoritesFileResult{item, {}};
  if (std::string error = RenameWithoutReplacing(item, target); !error.empty()) return Failure(error);
  return FavoritesFileResult{target, {}};
}

// There is no fallback to deleting when the trash refuses the item. On success the result holds
// the old path, where the item no longer is.
FavoritesFileResult TrashFavorite(const fs::path& item) {
  auto file = GObjectRef<GFile>::Adopt(g_file_new_for_path(item.c_str()));
  GErrorOut error;
  if (g_file_trash(file.get(), nullptr, error.out())) return FavoritesFileResult{item, {}};
  return Failure("无法把" + QuotedFileName(item) + "移到回收站（" + error.message() + "），没有删除任何内容。");
}

// Returns what lies inside root, without a node for root itself; a root that cannot be listed
// gives an empty vector.
std::vector<FavoritesTreeNode> ReadFavoritesTree(const fs::path& root, bool folders_only) {
  std::vector<FavoritesTreeNode> nodes;
  RefPtr<IShellFolder> folder = MakeRef<FileSystemFolder>(root);
  ReadTree(*folder, folders_only, 0, nodes);
  return nodes;
}

}  // namespace velnor::platform
