#pragma once
// File information for items of our namespace: type names, attributes and
// small icons, found from an item list alone (its last item describes
// itself), and the one process-wide small-icon list the menus draw from.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/gobject_ref.h"
#include "platform/shell_namespace/item_id_list.h"
#include "platform/shell_namespace/shell_folder.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace velnor::platform {

// The small icons of shell items, one entry per distinct icon (never one per
// item). Indexes are handed out as icons are first asked for; the pictures
// are loaded from the GTK icon theme only when drawn. One list serves the
// whole process, on the GUI thread.
class ShellIconList {
 public:
  static constexpr int kSmallIconSize = 16;

  static ShellIconList& Instance();

  // The index of the icon named by `names` (theme names, best first),
  // added when new.
  int IndexOf(const std::vector<std::string>& names);
  int Count() const { return static_cast<int>(entries_.size()); }
  // The theme names of an entry; empty for an index out of range.
  const std::vector<std::string>& IconNames(int index) const;

  // The picture of an entry, loaded at first use and kept by the list; null
  // for an index out of range, or when there is no display or no such icon.
  GdkPixbuf* SmallIcon(int index);

 private:
  ShellIconList() = default;
  struct Entry {
    std::vector<std::string> names;
    GObjectRef<GdkPixbuf> picture;
    bool loaded = false;
  };
  std::vector<Entry> entries_;
};

using HIMAGELIST = ShellIconList*;
using DWORD_PTR = std::uintptr_t;

inline constexpr std::uint32_t SHGFI_SMALLICON = 0x000001;
inline constexpr std::uint32_t SHGFI_PIDL = 0x000008;
inline constexpr std::uint32_t SHGFI_TYPENAME = 0x000400;
inline constexpr std::uint32_t SHGFI_ATTRIBUTES = 0x000800;
inline constexpr std::uint32_t SHGFI_SYSICONINDEX = 0x004000;

struct SHFILEINFO {
  int iIcon = -1;
  SFGAOF dwAttributes = 0;
  std::string szTypeName;
};

// Information about the item named by `list` (SHGFI_PIDL must be given; the
// list may be absolute or relative, as only its last item is read). 0 when
// the item is not one of ours. With SHGFI_SYSICONINDEX the result is the
// handle of the small-icon list (see ImageListFromHandle).
DWORD_PTR SHGetFileInfo(LPCITEMIDLIST list, std::uint32_t flags, SHFILEINFO& info);
inline HIMAGELIST ImageListFromHandle(DWORD_PTR handle) { return reinterpret_cast<HIMAGELIST>(handle); }

}  // namespace velnor::platform
