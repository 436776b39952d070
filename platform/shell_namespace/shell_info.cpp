/*
 * Turns the last item of a list into a type name, attribute bits and an icon index, and keeps the
 * pictures behind those indexes. SHGetFileInfo has Describe decode the item by its kind into a set
 * of theme names, which IndexOf exchanges for a position in the shared icon list. No picture is
 * loaded on that path; SmallIcon does it later, when given the position. The entries are changed
 * without a lock, so calls have to stay on one thread.
 */
#include "platform/shell_namespace/shell_info.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "platform/registry/registry.h"
#include "platform/shell_namespace/shell_items.h"

namespace velnor::platform {

ShellIconList& ShellIconList::Instance() {
  static ShellIconList list;
  return list;
}

// Compares whole name lists, order included, so "folder-remote", "folder" and plain "folder" are
// separate entries. Entries are only ever appended, which keeps every index handed out earlier
// valid.
int ShellIconList::IndexOf(const std::vector<std::string>& names) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.names == names; });
  if (found != entries_.end()) return static_cast<int>(found - entries_.begin());
  entries_.push_back(Entry{names, {}, false});
  return Count() - 1;
}

// The static empty list gives a bad index something lasting to refer to. A reference to a real
// entry's names holds only until IndexOf adds another entry, which may move them all.
const std::vector<std::string>& ShellIconList::IconNames(int index) const {
  static const std::vector<std::string> none;
  if (index < 0 || index >= Count()) return none;
  return entries_[static_cast<std::size_t>(index)].names;
}

GdkPixbuf* ShellIconList::SmallIcon(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  Entry& entry = entries_[static_cast<std::size_t>(index)];
  if (entry.loaded) return entry.picture.get();
  if (!gdk_screen_get_default()) return nullptr;  // no display yet: try again later
  // Set before the lookup so that a failure is remembered too: an icon the theme lacks stays null
  // without a new search at each draw.
  entry.loaded = true;
  std::vector<const char*> names;
  for (const std::string& name : entry.names) names.push_back(name.c_str());
  // GTK finds the end of the array by this null. The other pointers borrow from entry.names, which
  // stays unchanged during the call.
  names.push_back(nullptr);
  GObjectRef<GtkIconInfo> info = GObjectRef<GtkIconInfo>::Adopt(gtk_icon_theme_choose_icon(
      gtk_icon_theme_get_default(), names.data(), kSmallIconSize, GTK_ICON_LOOKUP_FORCE_SIZE));
  if (info) entry.picture = GObjectRef<GdkPixbuf>::Adopt(gtk_icon_info_load_icon(info.get(), nullptr));
  return entry.picture.get();
}

namespace {

// What the file information of one item says.
struct ItemInfo {
  std::string type_name;
  SFGAOF attributes = 0;
  std::vector<std::string> icon;
};

// Guesses from a made-up file name alone, with no file opened: ".txt" is looked up as "file.txt".
// Internet shortcuts are settled first and skip the guess.
std::vector<std::string> IconForFileType(std::string_view extension) {
  if (TypeNames::ForExtension(extension) == TypeNames::InternetShortcut()) return {"text-html", "text-x-generic"};
  const std::string sample = "file" + std::string(extension);
  gboolean uncertain = FALSE;
  GCharPtr content_type(g_content_type_guess(sample.c_str(), nullptr, 0, &uncertain));
  std::vector<std::string> names;
  if (content_type) {
    GObjectRef<GIcon> icon = GObjectRef<GIcon>::Adopt(g_content_type_get_icon(content_type.get()));
    if (icon && G_IS_THEMED_ICON(icon.get()))
      for (const char* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon.get())); name && *name; ++name)
        names.emplace_back(*name);
  }
  // Keeps the result from being empty and gives the theme a last choice; the search avoids listing
  // the name twice.
  if (std::find(names.begin(), names.end(), "text-x-generic") == names.end()) names.emplace_back("text-x-generic");
  return names;
}

// The channel flag counts only on folders; a file item takes its type and icon from its extension.
ItemInfo DescribeFile(const items::FileItem& file) {
  ItemInfo info;
  info.attributes = items::AttributesOf(file);
  if (file.flags & items::kFileIsFolder) {
    const bool channel = file.flags & items::kFileIsChannel;
    info.type_name = channel ? TypeNames::ChannelShortcut() : TypeNames::Folder();
    info.icon = channel ? std::vector<std::string>{"folder-remote", "folder"} : std::vector<std::string>{"folder"};
  } else {
    info.type_name = TypeNames::ForExtension(file.extension);
    info.icon = IconForFileType(file.extension);
  }
  return info;
}

// An empty result means the item is of no known kind or its payload does not decode. SHGetFileInfo
// turns null lists away first, so having no last item here means the empty list.
std::optional<ItemInfo> Describe(LPCITEMIDLIST list) {
  LPCITEMIDLIST last = pidl::LastItem(list);
  if (!last) return ItemInfo{"系统文件夹", SFGAO_FOLDER, {"user-desktop", "folder"}};  // the desktop
  const std::optional<items::Kind> kind = items::KindOf(last);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case items::Kind::FavoritesRoot:
      return ItemInfo{TypeNames::Folder(), SFGAO_FOLDER | SFGAO_FILESYSTEM, {"user-bookmarks", "folder"}};
    case items::Kind::HistoryRoot:
      return ItemInfo{TypeNames::Folder(), SFGAO_FOLDER, {"document-open-recent", "folder"}};
    case items::Kind::FileSystem:
      if (auto file = items::DecodeFileItem(last)) return DescribeFile(*file);
      return std::nullopt;
    case items::Kind::HistoryGroup:
      // The decoded value is dropped; decoding serves only to reject a malformed item.
      if (!items::DecodeGroupItem(last)) return std::nullopt;
      return ItemInfo{TypeNames::Folder(), SFGAO_FOLDER, {"folder"}};
    case items::Kind::HistorySite: {
      auto site = items::DecodeSiteItem(last);
      if (!site) return std::nullopt;
      if (site->host.empty()) return ItemInfo{TypeNames::Folder(), SFGAO_FOLDER, {"computer", "folder"}};
      return ItemInfo{TypeNames::Folder(), SFGAO_FOLDER, {"folder-remote", "folder"}};
    }
    case items::Kind::HistoryVisit:
      if (!items::DecodeVisitItem(last)) return std::nullopt;
      return ItemInfo{TypeNames::InternetShortcut(), 0, {"text-html", "text-x-generic"}};
  }
  return std::nullopt;
}

}  // namespace

// Describe finishes before `info` is touched, so a 0 result leaves it unchanged, and fields not
// asked for keep their old values. Without SHGFI_SYSICONINDEX success is a plain 1, which must not
// be used as an icon list handle.
DWORD_PTR SHGetFileInfo(LPCITEMIDLIST list, std::uint32_t flags, SHFILEINFO& info) {
  if (!list || !(flags & SHGFI_PIDL)) return 0;
  const std::optional<ItemInfo> item = Describe(list);
  if (!item) return 0;
  if (flags & SHGFI_TYPENAME) info.szTypeName = item->type_name;
  if (flags & SHGFI_ATTRIBUTES) info.dwAttributes = item->attributes;
  if (flags & SHGFI_SYSICONINDEX) {
    ShellIconList& icons = ShellIconList::Instance();
    info.iIcon = icons.IndexOf(item->icon);
    return reinterpret_cast<DWORD_PTR>(&icons);
  }
  return 1;
}

}  // namespace velnor::platform
