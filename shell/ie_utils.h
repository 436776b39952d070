#pragma once
// IEUtils: shell helpers shared by the favorites and history menus. They walk
// shell folders, name, decorate and classify items, turn a chosen item into
// the address or path handed to the menu's owner, and do the item ID list
// arithmetic the menus need. The unit keeps no state.
//
// Failures: ResolveLinkTarget never raises here (there is no link object to
// create); FreePidl raises ShellError when the shell allocator is missing.
// Every other failure gives "", false, -1 or a null list.
#include <cstddef>
#include <string>

#include "platform/shell_namespace/item_id_list.h"
#include "platform/shell_namespace/shell_folder.h"

namespace velnor {

using platform::IShellFolder;
using platform::LPCITEMIDLIST;
using platform::LPITEMIDLIST;
using platform::PidlPtr;

// One menu item that stands for a shell item. The record owns both lists and
// frees them when it goes; it moves, it is never copied.
struct TShellMenuEntry {
  PidlPtr RelativePidl;   // the item as its parent folder enumerated it
  PidlPtr AbsolutePidl;   // the parent folder's absolute list followed by RelativePidl
  bool IsFolder = false;  // the menu item opens a submenu
  bool Expanded = false;  // the submenu has been filled
};

// The URL of the internet shortcut file at `path`; "" on failure.
std::string ReadUrlFromShortcut(const std::string& path);
// The target of the link file at `path` (a shell link, or a symbolic link);
// "" when the file cannot be loaded or names no target.
std::string ResolveLinkTarget(const std::string& path);

// The item's info tip after its first line feed (all of it when there is
// none), trimmed of blanks and control characters; "" without an info tip.
// For a visit of the History folder this is its address.
std::string GetInfoTipTail(IShellFolder* folder, LPCITEMIDLIST pidl);
// True when the folder says the item is a folder.
bool IsFolderItem(IShellFolder* folder, LPCITEMIDLIST pidl);
// True when the item's type name is exactly `type_name`.
bool HasTypeName(const std::string& type_name, LPCITEMIDLIST pidl);
// A folder that is not of the type `type_name` (channel shortcuts are folders
// but are shown as plain items).
bool IsSubmenuFolder(const std::string& type_name, IShellFolder* folder, LPCITEMIDLIST pidl);
// The item's index in the process's small-icon list; -1 when there is none.
int GetSmallIconIndex(LPCITEMIDLIST absolute_pidl);
// The name shown for the item.
std::string GetDisplayName(IShellFolder* folder, LPCITEMIDLIST pidl);
// The item's parsing name: the full path of a file, the address of a visit.
std::string GetParsingName(IShellFolder* folder, LPCITEMIDLIST pidl);

// ---- Item ID lists ----
// Releases a list to the shell allocator; nothing for null.
void FreePidl(LPITEMIDLIST pidl);
// The item after `item`.
LPITEMIDLIST PidlNextItem(LPITEMIDLIST item);
LPCITEMIDLIST PidlNextItem(LPCITEMIDLIST item);
// 0 for null, else the size in bytes including the terminator.
std::size_t PidlSize(LPCITEMIDLIST pidl);
// Drops the last item in place (an item's absolute list becomes its
// parent's); null and the empty list are left alone.
void PidlStripLast(LPITEMIDLIST pidl);
// A zero-filled block from the shell allocator, or null.
PidlPtr PidlAlloc(std::size_t size);
// A copy of `pidl`, or null.
PidlPtr PidlCopy(LPCITEMIDLIST pidl);
// `first` (which may be null) followed by `second`, or null.
PidlPtr PidlConcat(LPCITEMIDLIST first, LPCITEMIDLIST second);

}  // namespace velnor
