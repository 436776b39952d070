#include "platform/shell_namespace/history_folder.h"

#include <algorithm>
#include <limits>

#include "platform/base/local_days.h"
#include "platform/base/utf8_text.h"

namespace velnor::platform {
namespace {

constexpr std::int64_t kEndOfTime = std::numeric_limits<std::int64_t>::max();
// A bound on the periods listed, so that a store full of wild times (a clock
// set to another century) cannot make the top level slow. Expiry at start
// keeps real stores far inside it.
constexpr std::size_t kMaxPeriods = 520;

// The periods of the History folder as seen at one moment.
class Periods {
 public:
  explicit Periods(std::int64_t now_us)
      : today_(LocalDateOf(now_us)),
        monday_(AddDays(today_, 1 - Weekday(today_))),
        today_start_(StartOfDay(today_)),
        week_start_(StartOfDay(monday_)) {}

  // The period that holds a visit at `time_us`.
  items::GroupItem Containing(std::int64_t time_us) const {
    items::GroupItem period;
    if (time_us >= today_start_) {  // later times too: a clock put back
      period = {items::Period::Today, 0, today_start_, kEndOfTime};
    } else if (time_us >= week_start_) {
      const LocalDate day = LocalDateOf(time_us);
      period = {items::Period::Weekday, static_cast<std::uint32_t>(Weekday(day)), StartOfDay(day),
                StartOfDay(AddDays(day, 1))};
    } else {
      const LocalDate day = LocalDateOf(time_us);
      const LocalDate monday = AddDays(day, 1 - Weekday(day));
      const int weeks = DaysBetween(monday, monday_) / 7;
      period = {items::Period::WeeksAgo, static_cast<std::uint32_t>(std::max(weeks, 1)), StartOfDay(monday),
                StartOfDay(AddDays(monday, 7))};
    }
    // Calendar edge cases (time zone changes, dates GLib cannot hold) must
    // still leave the visit inside its period.
    if (period.start_us > time_us) period.start_us = time_us;
    if (period.end_us <= time_us) period.end_us = time_us + 1;
    return period;
  }

 private:
  LocalDate today_;
  LocalDate monday_;
  std::int64_t today_start_;
  std::int64_t week_start_;
};

std::string SanitizedTitle(std::string_view title) {
  std::string text = utf8::MakeValid(title);
  for (char& c : text)
    if (utf8::IsAsciiControl(static_cast<unsigned char>(c))) c = ' ';
  return text;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::string VisitDisplayName(std::string_view url, std::string_view title) {
  std::string text = SanitizedTitle(title);
  return IsBlank(text) ? utf8::MakeValid(url) : text;
}

namespace {

// A visit's display name without copying when the title can be shown as it
// is, which is nearly always: sorting a large site compares many of them.
std::string_view DisplayNameView(const items::VisitItem& visit, std::string& storage) {
  if (!IsBlank(visit.title) && !utf8::HasAsciiControl(visit.title) && utf8::IsValid(visit.title)) return visit.title;
  storage = VisitDisplayName(visit.url, visit.title);
  return storage;
}

}  // namespace

HistoryFolder::HistoryFolder(HistorySource source) : HistoryFolder(std::move(source), Level::Periods, {}, {}) {}

HistoryFolder::HistoryFolder(HistorySource source, Level level, items::GroupItem period, std::string host)
    : source_(std::move(source)), level_(level), period_(period), host_(std::move(host)) {}

std::vector<PidlPtr> HistoryFolder::EnumObjects(std::uint32_t flags) {
  if (!source_.store) return {};
  switch (level_) {
    case Level::Periods: return (flags & SHCONTF_FOLDERS) ? ListPeriods() : std::vector<PidlPtr>{};
    case Level::Sites: return (flags & SHCONTF_FOLDERS) ? ListSites() : std::vector<PidlPtr>{};
    case Level::Pages: return (flags & SHCONTF_NONFOLDERS) ? ListPages() : std::vector<PidlPtr>{};
  }
  return {};
}

std::vector<PidlPtr> HistoryFolder::ListPeriods() {
  // Walk back from the newest visit: each step finds the period of the
  // newest visit not yet covered, so only periods with visits are touched.
  const Periods periods(ToMicroseconds(source_.now()));
  std::vector<PidlPtr> result;
  std::int64_t limit = kEndOfTime;
  while (result.size() < kMaxPeriods) {
    const std::optional<std::int64_t> newest = source_.store->NewestVisitBefore(limit);
    if (!newest) break;
    const items::GroupItem period = periods.Containing(*newest);
    if (PidlPtr item = items::MakeGroupItem(period)) result.push_back(std::move(item));
    limit = period.start_us;
  }
  return result;
}

std::vector<PidlPtr> HistoryFolder::ListSites() {
  std::vector<PidlPtr> result;
  for (const std::string& host : source_.store->HostsBetween(period_.start_us, period_.end_us))
    if (PidlPtr item = items::MakeSiteItem({host})) result.push_back(std::move(item));
  return result;
}

std::vector<PidlPtr> HistoryFolder::ListPages() {
  std::vector<PidlPtr> result;
  source_.store->ForEachPageBetween(host_, period_.start_us, period_.end_us, [&](const HistoryStore::Page& page) {
    // Rows are outside input: addresses too long for an item are left out,
    // titles cut to size, text after a stray NUL dropped.
    if (page.url.size() > HistoryStore::kMaxUrlBytes) return;
    std::string_view title = page.title.substr(0, page.title.find('\0'));
    title = utf8::Truncate(title, HistoryStore::kMaxTitleBytes);
    if (PidlPtr item = items::MakeVisitItem(page.time_us, page.url, title)) result.push_back(std::move(item));
  });
  return result;
}

HRESULT HistoryFolder::CompareIDs(std::intptr_t, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const std::optional<items::Kind> kind = items::KindOf(first);
  if (!kind || kind != items::KindOf(second)) return MakeCompareResult(0);
  switch (*kind) {
    case items::Kind::HistoryGroup: {
      const auto a = items::DecodeGroupItem(first);
      const auto b = items::DecodeGroupItem(second);
      if (!a || !b) break;
      return MakeCompareResult(a->start_us > b->start_us ? -1 : (a->start_us < b->start_us ? 1 : 0));  // newest first
    }
    case items::Kind::HistorySite: {
      const auto a = items::DecodeSiteItem(first);
      const auto b = items::DecodeSiteItem(second);
      if (!a || !b) break;
      return MakeCompareResult(CompareNamesIgnoringCase(items::SiteName(*a), items::SiteName(*b)));
    }
    case items::Kind::HistoryVisit: {
      const auto a = items::DecodeVisitItem(first);
      const auto b = items::DecodeVisitItem(second);
      if (!a || !b) break;
      std::string a_storage, b_storage;
      int order = CompareNamesIgnoringCase(DisplayNameView(*a, a_storage), DisplayNameView(*b, b_storage));
      if (order == 0) order = a->url.compare(b->url);
      return MakeCompareResult(order);
    }
    default: break;
  }
  return MakeCompareResult(0);
}

SFGAOF HistoryFolder::GetAttributesOf(LPCITEMIDLIST item, SFGAOF mask) {
  if (items::DecodeGroupItem(item) || items::DecodeSiteItem(item)) return SFGAO_FOLDER & mask;
  if (items::DecodeVisitItem(item)) return 0;
  throw ShellError("not an item of the History folder");
}

STRRET HistoryFolder::GetDisplayNameOf(LPCITEMIDLIST item, std::uint32_t flags) {
  if (auto period = items::DecodeGroupItem(item)) return MakeStrRet(items::GroupName(*period));
  if (auto site = items::DecodeSiteItem(item)) {
    if ((flags & SHGDN_FORPARSING) && !site->host.empty()) return MakeStrRet(site->host);
    return MakeStrRet(items::SiteName(*site));
  }
  if (auto visit = items::DecodeVisitItem(item)) {
    if (flags & SHGDN_FORPARSING) return MakeOffsetStrRet(visit->url_offset);  // the address, inside the item
    return MakeStrRet(VisitDisplayName(visit->url, visit->title));
  }
  throw ShellError("not an item of the History folder");
}

RefPtr<IQueryInfo> HistoryFolder::GetInfoTipObject(LPCITEMIDLIST item) {
  auto visit = items::DecodeVisitItem(item);
  if (!visit) return nullptr;
  return MakeRef<TextInfoTip>(SanitizedTitle(visit->title) + "\n" + utf8::MakeValid(visit->url));
}

RefPtr<IShellFolder> HistoryFolder::BindToChild(LPCITEMIDLIST item) {
  if (level_ == Level::Periods) {
    if (auto period = items::DecodeGroupItem(item))
      return MakeRef<HistoryFolder>(source_, Level::Sites, *period, std::string());
  } else if (level_ == Level::Sites) {
    if (auto site = items::DecodeSiteItem(item))
      return MakeRef<HistoryFolder>(source_, Level::Pages, period_, std::string(site->host));
  }
  throw ShellError("not a folder of the History folder");
}

}  // namespace velnor::platform
