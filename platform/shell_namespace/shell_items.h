#pragma once
// What the items of our folders carry. Every item is self-describing: its
// first payload byte says which folder made it, and the rest holds what that
// folder needs to name, classify and bind it, so a type name or an icon can be
// found from the item alone (relative or at the end of an absolute list).
//
// Decoders never read past the item's own count: lists come back to us from
// callers and are treated as outside input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell_namespace/item_id_list.h"
#include "platform/shell_namespace/shell_folder.h"

namespace velnor::platform::items {

enum class Kind : std::uint8_t {
  FavoritesRoot = 0x31,  // the Favorites folder, a child of the desktop
  HistoryRoot = 0x32,    // the History folder, a child of the desktop
  FileSystem = 0x40,     // a file or folder under Favorites
  HistoryGroup = 0x50,   // a period of the History folder ("今天", "上周"...)
  HistorySite = 0x51,    // one site inside a period
  HistoryVisit = 0x52,   // one visited address inside a site
};

std::optional<Kind> KindOf(LPCITEMIDLIST item) noexcept;

// ---- Favorites (file system) ----
enum FileFlags : std::uint8_t {
  kFileIsFolder = 0x01,   // a directory, or a link to one
  kFileIsChannel = 0x02,  // a folder whose desktop.ini has a [Channel] section
  kFileIsLink = 0x04,     // a symbolic link (type and folder-ness are the target's)
  kFileIsHidden = 0x08,   // a dot file, or desktop.ini
};
struct FileItem {
  std::uint8_t flags = 0;
  std::string_view name;       // the entry's name in its folder (file-system bytes; never "." or "..", no "/")
  std::string_view extension;  // ".url" etc. of the name, or of a link's target
};
PidlPtr MakeFileItem(const FileItem& file) noexcept;
std::optional<FileItem> DecodeFileItem(LPCITEMIDLIST item) noexcept;
// SFGAO_FILESYSTEM, with SFGAO_FOLDER, SFGAO_LINK and SFGAO_HIDDEN as the flags say.
SFGAOF AttributesOf(const FileItem& file) noexcept;

// ---- History ----
enum class Period : std::uint8_t {
  Today = 0,
  Weekday = 1,   // an earlier day of this week; ordinal 1 (Monday) .. 7 (Sunday)
  WeeksAgo = 2,  // ordinal 1 is last week, 2 "2 周之前", and so on
};
struct GroupItem {
  Period period = Period::Today;
  std::uint32_t ordinal = 0;
  std::int64_t start_us = 0;  // visit times in [start, end), microseconds since the epoch
  std::int64_t end_us = 0;
};
PidlPtr MakeGroupItem(const GroupItem& group) noexcept;
std::optional<GroupItem> DecodeGroupItem(LPCITEMIDLIST item) noexcept;
// "今天", "星期一" .. "星期日", "上周", "N 周之前".
std::string GroupName(const GroupItem& group);

struct SiteItem {
  std::string_view host;  // empty: local files
};
PidlPtr MakeSiteItem(const SiteItem& site) noexcept;
std::optional<SiteItem> DecodeSiteItem(LPCITEMIDLIST item) noexcept;
// The host, or "我的电脑" for local files.
std::string SiteName(const SiteItem& site);

struct VisitItem {
  std::int64_t time_us = 0;  // the newest visit of the address in its group
  std::string_view url;
  std::string_view title;
  std::uint32_t url_offset = 0;  // where the address's text starts in the item
};
PidlPtr MakeVisitItem(std::int64_t time_us, std::string_view url, std::string_view title) noexcept;
std::optional<VisitItem> DecodeVisitItem(LPCITEMIDLIST item) noexcept;

// ---- Desktop children ----
PidlPtr MakeRootItem(Kind root) noexcept;

}  // namespace velnor::platform::items
