#pragma once
// Calendar days in the local time zone, for grouping and expiring history by
// day and by week (weeks start on Monday).
#include <cstdint>

namespace velnor::platform {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// The local date of a moment given in microseconds since the epoch.
LocalDate LocalDateOf(std::int64_t time_us);
LocalDate AddDays(const LocalDate& date, int days);
// 1 for Monday .. 7 for Sunday.
int Weekday(const LocalDate& date);
// Whole days from `earlier` to `later`.
int DaysBetween(const LocalDate& earlier, const LocalDate& later);
// The first moment of the local day, in microseconds since the epoch.
std::int64_t StartOfDay(const LocalDate& date);

}  // namespace velnor::platform
