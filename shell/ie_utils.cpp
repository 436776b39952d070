/*
 * Answers the menus' questions about shell items: names, types, icons, info tips and link targets,
 * along with short names for the pidl functions. The name, folder and info tip lookups turn a
 * standard exception into an empty or false answer, so one unreadable item does not stop a whole
 * listing.
 */
#include "shell/ie_utils.h"

#include "platform/shell_namespace/shell_info.h"
#include "platform/shell_namespace/shortcut_files.h"

namespace velnor {

using namespace platform;

std::string ReadUrlFromShortcut(const std::string& path) { return ReadUrlShortcutFile(path); }

std::string ResolveLinkTarget(const std::string& path) { return ResolveLinkFile(path); }

// Gives the info tip without its first line: "Site title", a line feed and an address yield the
// address. A tip of one line is returned whole, and a null folder or a failure gives empty text.
std::string GetInfoTipTail(IShellFolder* folder, LPCITEMIDLIST pidl) {
  std::string tip;
  try {
    if (!folder) return {};
    if (RefPtr<IQueryInfo> info = folder->GetInfoTipObject(pidl)) tip = info->GetInfoTip(0);
  } catch (const std::exception&) {
    return {};
  }
  std::string_view tail = tip;
  if (const std::size_t line_feed = tail.find('\n'); line_feed != std::string_view::npos)
    tail.remove_prefix(line_feed + 1);
  // The cast matters where char is signed: UTF-8 bytes above 127 would be negative and count as
  // blank. Control characters, such as a carriage return, are trimmed too.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!tail.empty() && blank(tail.front())) tail.remove_prefix(1);
  while (!tail.empty() && blank(tail.back())) tail.remove_suffix(1);
  return std::string(tail);
}

bool IsFolderItem(IShellFolder* folder, LPCITEMIDLIST pidl) {
  try {
    return folder && (folder->GetAttributesOf(pidl, SFGAO_FOLDER) & SFGAO_FOLDER) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

// A failed lookup counts as no match, so IsSubmenuFolder still takes such a folder for a submenu.
bool HasTypeName(const std::string& type_name, LPCITEMIDLIST pidl) {
  SHFILEINFO info;
  if (SHGetFileInfo(pidl, SHGFI_PIDL | SHGFI_TYPENAME, info) == 0) return false;
  return info.szTypeName == type_name;
}

bool IsSubmenuFolder(const std::string& type_name, IShellFolder* folder, LPCITEMIDLIST pidl) {
  return IsFolderItem(folder, pidl) && !HasTypeName(type_name, pidl);
}

int GetSmallIconIndex(LPCITEMIDLIST absolute_pidl) {
  SHFILEINFO info;
  // -1 stands for no icon, as 0 can be a real index.
  if (SHGetFileInfo(absolute_pidl, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON, info) == 0) return -1;
  return info.iIcon;
}

namespace {

std::string NameOf(IShellFolder* folder, LPCITEMIDLIST pidl, std::uint32_t flags) {
  try {
    if (!folder || !pidl) return {};
    return StrRetToText(folder->GetDisplayNameOf(pidl, flags), pidl);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string GetDisplayName(IShellFolder* folder, LPCITEMIDLIST pidl) { return NameOf(folder, pidl, SHGDN_NORMAL); }

std::string GetParsingName(IShellFolder* folder, LPCITEMIDLIST pidl) { return NameOf(folder, pidl, SHGDN_FORPARSING); }

// Only for lists from the shell allocator, which frees them here. Null is ignored, but a missing
// allocator throws.
void FreePidl(LPITEMIDLIST pidl) {
  if (!pidl) return;
  IMalloc* allocator = SHGetMalloc();
  if (!allocator) throw ShellError("the shell allocator is not available");
  allocator->Free(pidl);
}

LPITEMIDLIST PidlNextItem(LPITEMIDLIST item) { return pidl::NextItem(item); }
LPCITEMIDLIST PidlNextItem(LPCITEMIDLIST item) { return pidl::NextItem(item); }
std::size_t PidlSize(LPCITEMIDLIST pidl) { return pidl::Size(pidl); }
// Shortens the list in place, so a caller that still needs the whole one strips a copy.
void PidlStripLast(LPITEMIDLIST pidl) { pidl::StripLast(pidl); }
PidlPtr PidlAlloc(std::size_t size) { return pidl::Alloc(size); }
PidlPtr PidlCopy(LPCITEMIDLIST pidl) { return pidl::Copy(pidl); }
PidlPtr PidlConcat(LPCITEMIDLIST first, LPCITEMIDLIST second) { return pidl::Concat(first, second); }

}  // namespace velnor
