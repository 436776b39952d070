/*
 * Turns moments into local calendar dates and back, and does day arithmetic on those dates.
 * Moments go through GDateTime, which applies the local time zone; arithmetic goes through GDate,
 * a plain day count, so a day of 23 or 25 hours at a clock change still counts as one. Input that
 * GLib cannot represent yields a fallback value instead of an error.
 */
#include "platform/base/local_days.h"

#include <glib.h>

#include <limits>
#include <memory>

namespace velnor::platform {
namespace {

struct DateTimeUnref {
  void operator()(GDateTime* time) const noexcept { g_date_time_unref(time); }
};
using DateTimePtr = std::unique_ptr<GDateTime, DateTimeUnref>;

GDate ToGDate(const LocalDate& date) {
  GDate result;
  g_date_clear(&result, 1);
  // GLib's day functions need a valid date, so one that does not exist, such as 30 February,
  // becomes 1 January 1970.
  if (g_date_valid_dmy(static_cast<GDateDay>(date.day), static_cast<GDateMonth>(date.month),
                       static_cast<GDateYear>(date.year)))
    g_date_set_dmy(&result, static_cast<GDateDay>(date.day), static_cast<GDateMonth>(date.month),
                   static_cast<GDateYear>(date.year));
  else
    g_date_set_dmy(&result, 1, G_DATE_JANUARY, 1970);
  return result;
}

LocalDate FromGDate(const GDate& date) {
  return {g_date_get_year(&date), static_cast<int>(g_date_get_month(&date)), g_date_get_day(&date)};
}

}  // namespace

LocalDate LocalDateOf(std::int64_t time_us) {
  // GLib's range is the years 1 to 9999; times outside it are clamped there.
  constexpr std::int64_t kMinSeconds = -62135510400;  // 0001-01-02, a day past the start
  constexpr std::int64_t kMaxSeconds = 253402128000;  // 9999-12-30, a day short of the end
  std::int64_t seconds = time_us / 1'000'000;
  // Division rounds toward zero, so times before 1970 need a floor: -1 µs gives 0, then -1, while
  // -1'000'000 divides evenly and stays -1.
  if (time_us < 0 && time_us % 1'000'000 != 0) --seconds;
  seconds = seconds < kMinSeconds ? kMinSeconds : (seconds > kMaxSeconds ? kMaxSeconds : seconds);
  DateTimePtr local(g_date_time_new_from_unix_local(seconds));
  if (!local) return {};
  return {g_date_time_get_year(local.get()), g_date_time_get_month(local.get()),
          g_date_time_get_day_of_month(local.get())};
}

LocalDate AddDays(const LocalDate& date, int days) {
  GDate result = ToGDate(date);
  if (days >= 0) {
    if (g_date_get_julian(&result) < G_MAXUINT32 - static_cast<guint32>(days))
      g_date_add_days(&result, static_cast<guint>(days));
  } else {
    // Widened before negating, since -INT_MIN does not fit in an int.
    const auto back = static_cast<guint>(-static_cast<long long>(days));
    // Day 1 is 1 January of year 1; a step that would pass it leaves the date unchanged.
    if (g_date_get_julian(&result) > back) g_date_subtract_days(&result, back);
  }
  return FromGDate(result);
}

int Weekday(const LocalDate& date) {
  GDate value = ToGDate(date);
  return static_cast<int>(g_date_get_weekday(&value));  // G_DATE_MONDAY is 1, G_DATE_SUNDAY 7
}

int DaysBetween(const LocalDate& earlier, const LocalDate& later) {
  GDate first = ToGDate(earlier);
  GDate second = ToGDate(later);
  return g_date_days_between(&first, &second);
}

std::int64_t StartOfDay(const LocalDate& date) {
  DateTimePtr local(g_date_time_new_local(date.year, date.month, date.day, 0, 0, 0.0));
  // A year outside GLib's range gets the extreme on its side, year 0 the minimum and year 10000
  // the maximum, so comparisons with real times keep their order.
  if (!local)
    return date.year < 1970 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return g_date_time_to_unix(local.get()) * 1'000'000;
}

}  // namespace velnor::platform
