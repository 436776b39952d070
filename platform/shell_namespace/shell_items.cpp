/*
 * Packs what the Favorites and History folders know about an entry into the payload of a shell
 * item, and unpacks it again. Each Make function fills a PayloadWriter, whose first byte is the
 * kind, and hands the bytes to pidl::MakeItem; the matching Decode function reads the fields back
 * through a PayloadReader. The payload has no tags or field lengths, so the order and width of the
 * writes are the format, and a writer and its decoder must change together. Decoded texts are
 * views into the item's payload and must not outlive it.
 */
#include "platform/shell_namespace/shell_items.h"

#include <array>
#include <cstring>
#include <vector>

namespace velnor::platform::items {
namespace {

class PayloadWriter {
 public:
  explicit PayloadWriter(Kind kind) { bytes_.push_back(static_cast<std::uint8_t>(kind)); }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  // Low byte first, whatever the machine's byte order: 0x0102 with width 4 is stored as 02 01 00
  // 00.
  void Integer(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // Text ended by a NUL; text holding a NUL cannot be stored.
  bool Text(std::string_view text) {
    // A NUL inside the text would end it early for the reader, and each field after it would be
    // read from the wrong place.
    if (text.find('\0') != std::string_view::npos) return false;
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return true;
  }
  PidlPtr Finish() const noexcept { return pidl::MakeItem(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Failure is sticky: after the first read that does not fit, ok_ stays false and later reads give
// 0 or empty text. Decoders can therefore read all their fields in a row and check Ok() once at
// the end.
class PayloadReader {
 public:
  // Reads `item` when its first payload byte is `kind`.
  PayloadReader(LPCITEMIDLIST item, Kind kind)
      : payload_(item ? pidl::Payload(item) : std::span<const std::uint8_t>{}) {
    ok_ = !payload_.empty() && payload_[0] == static_cast<std::uint8_t>(kind);
    // Skips the kind byte. For an empty payload this lies past the end, but ok_ is false then, and
    // each read tests ok_ before it subtracts position_ from the size.
    position_ = 1;
  }
  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }

  std::uint8_t Byte() {
    if (!ok_ || position_ >= payload_.size()) {
      ok_ = false;
      return 0;
    }
    return payload_[position_++];
  }
  std::uint64_t Integer(int width) {
    if (!ok_ || payload_.size() - position_ < static_cast<std::size_t>(width)) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(payload_[position_++]) << (8 * i);
    return value;
  }
  std::string_view Text() {
    if (!ok_) return {};
    const auto* start = payload_.data() + position_;
    // The search stops at the payload's end, so text without its NUL fails instead of running into
    // the next item.
    const void* nul = std::memchr(start, 0, payload_.size() - position_);
    if (!nul) {
      ok_ = false;
      return {};
    }
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - start);
    // Also steps over the NUL: "ab" read at position 1 leaves position_ at 4.
    position_ += length + 1;
    return {reinterpret_cast<const char*>(start), length};
  }

 private:
  std::span<const std::uint8_t> payload_;
  std::size_t position_ = 0;
  bool ok_ = false;
};

}  // namespace

std::optional<Kind> KindOf(LPCITEMIDLIST item) noexcept {
  if (!item) return std::nullopt;
  auto payload = pidl::Payload(item);
  if (payload.empty()) return std::nullopt;
  // The cases act as the list of known kinds: a byte not named here gives nullopt, so a new Kind
  // must be added to be recognised.
  switch (static_cast<Kind>(payload[0])) {
    case Kind::FavoritesRoot:
    case Kind::HistoryRoot:
    case Kind::FileSystem:
    case Kind::HistoryGroup:
    case Kind::HistorySite:
    case Kind::HistoryVisit: return static_cast<Kind>(payload[0]);
  }
  return std::nullopt;
}

PidlPtr MakeFileItem(const FileItem& file) noexcept {
  try {
    PayloadWriter writer(Kind::FileSystem);
    writer.Byte(file.flags);
    if (!writer.Text(file.name) || !writer.Text(file.extension)) return nullptr;
    return writer.Finish();
  } catch (...) {
    return nullptr;
  }
}

std::optional<FileItem> DecodeFileItem(LPCITEMIDLIST item) noexcept {
  PayloadReader reader(item, Kind::FileSystem);
  FileItem file;
  file.flags = reader.Byte();
  file.name = reader.Text();
  file.extension = reader.Text();
  // The name must stay inside its folder: items come back from callers.
  if (!reader.Ok() || file.name.empty() || file.name == "." || file.name == ".." ||
      file.name.find('/') != std::string_view::npos)
    return std::nullopt;
  return file;
}

SFGAOF AttributesOf(const FileItem& file) noexcept {
  // kFileIsChannel adds no attribute of its own.
  SFGAOF attributes = SFGAO_FILESYSTEM;
  if (file.flags & kFileIsFolder) attributes |= SFGAO_FOLDER;
  if (file.flags & kFileIsLink) attributes |= SFGAO_LINK;
  if (file.flags & kFileIsHidden) attributes |= SFGAO_HIDDEN;
  return attributes;
}

PidlPtr MakeGroupItem(const GroupItem& group) noexcept {
  try {
    PayloadWriter writer(Kind::HistoryGroup);
    writer.Byte(static_cast<std::uint8_t>(group.period));
    // With the kind and period bytes in front, the payload is always 1 + 1 + 4 + 8 + 8 = 22 bytes.
    writer.Integer(group.ordinal, 4);
    writer.Integer(static_cast<std::uint64_t>(group.start_us), 8);
    writer.Integer(static_cast<std::uint64_t>(group.end_us), 8);
    return writer.Finish();
  } catch (...) {
    return nullptr;
  }
}

std::optional<GroupItem> DecodeGroupItem(LPCITEMIDLIST item) noexcept {
  PayloadReader reader(item, Kind::HistoryGroup);
  GroupItem group;
  const std::uint8_t period = reader.Byte();
  group.ordinal = static_cast<std::uint32_t>(reader.Integer(4));
  group.start_us = static_cast<std::int64_t>(reader.Integer(8));
  group.end_us = static_cast<std::int64_t>(reader.Integer(8));
  // Checked on the raw byte, before the cast to Period. WeeksAgo must stay the highest value, or
  // this bound has to move with it.
  if (!reader.Ok() || period > static_cast<std::uint8_t>(Period::WeeksAgo)) return std::nullopt;
  group.period = static_cast<Period>(period);
  // GroupName uses a weekday's ordinal as an array index, so only 1 to 7 may pass.
  if (group.period == Period::Weekday && (group.ordinal < 1 || group.ordinal > 7)) return std::nullopt;
  return group;
}

std::string GroupName(const GroupItem& group) {
  static constexpr std::array<const char*, 7> kWeekdays = {"星期一", "星期二", "星期三", "星期四",
                                                           "星期五", "星期六", "星期日"};
  switch (group.period) {
    case Period::Today: return "今天";
    // Ordinal 7 takes index 6, "星期日". Outside 1 to 7 at() throws; DecodeGroupItem refuses such
    // ordinals.
    case Period::Weekday: return kWeekdays.at(group.ordinal - 1);
    case Period::WeeksAgo:
      if (group.ordinal <= 1) return "上周";
      return std::to_string(group.ordinal) + " 周之前";
  }
  return {};
}

PidlPtr MakeSiteItem(const SiteItem& site) noexcept {
  try {
    PayloadWriter writer(Kind::HistorySite);
    if (!writer.Text(site.host)) return nullptr;
    return writer.Finish();
  } catch (...) {
    return nullptr;
  }
}

std::optional<SiteItem> DecodeSiteItem(LPCITEMIDLIST item) noexcept {
  PayloadReader reader(item, Kind::HistorySite);
  SiteItem site;
  site.host = reader.Text();
  // An empty host is a valid result here, as it stands for local files.
  if (!reader.Ok()) return std::nullopt;
  return site;
}

std::string SiteName(const SiteItem& site) { return site.host.empty() ? "我的电脑" : std::string(site.host); }

PidlPtr MakeVisitItem(std::int64_t time_us, std::string_view url, std::string_view title) noexcept {
  try {
    PayloadWriter writer(Kind::HistoryVisit);
    writer.Integer(static_cast<std::uint64_t>(time_us), 8);
    if (!writer.Text(url) || !writer.Text(title)) return nullptr;
    return writer.Finish();
  } catch (...) {
    return nullptr;
  }
}

std::optional<VisitItem> DecodeVisitItem(LPCITEMIDLIST item) noexcept {
  PayloadReader reader(item, Kind::HistoryVisit);
  VisitItem visit;
  visit.time_us = static_cast<std::int64_t>(reader.Integer(8));
  // Position() is 9 at this point, the kind byte plus 8 bytes of time, so the offset is 2 + 9 = 11
  // from the start of the item. It must be taken before Text() moves the position on.
  visit.url_offset = static_cast<std::uint32_t>(2 + reader.Position());  // the count bytes come first
  visit.url = reader.Text();
  visit.title = reader.Text();
  if (!reader.Ok()) return std::nullopt;
  return visit;
}

PidlPtr MakeRootItem(Kind root) noexcept {
  try {
    // A root item carries nothing but its kind byte.
    return PayloadWriter(root).Finish();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace velnor::platform::items
