// UTC calendar time from seconds since 1970, computed by hand because gmtime
// is not async-signal-safe. Pure arithmetic: safe in a signal handler.
#ifndef ZQ_BUG_HANDLER_CIVIL_TIME_H_
#define ZQ_BUG_HANDLER_CIVIL_TIME_H_

#include <cstdint>

namespace zq {

struct CivilTime {
  int64_t year;
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
};

// The proleptic Gregorian date and time of `unix_seconds`, also before 1970.
constexpr CivilTime CivilTimeFromUnix(int64_t unix_seconds) {
  constexpr int64_t kSecondsPerDay = 86400;
  int64_t days = unix_seconds / kSecondsPerDay;
  int64_t rest = unix_seconds % kSecondsPerDay;
  if (rest < 0) rest += kSecondsPerDay, --days;
  // Counted in 400-year eras from 0000-03-01, so that the leap day ends a year.
  const int64_t shifted = days + 719468;
  const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int64_t day_of_era = shifted - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t march_month = (5 * day_of_year + 2) / 153;
  const int month = static_cast<int>(march_month < 10 ? march_month + 3 : march_month - 9);
  return CivilTime{year_of_era + era * 400 + (month <= 2 ? 1 : 0),
                   month,
                   static_cast<int>(day_of_year - (153 * march_month + 2) / 5 + 1),
                   static_cast<int>(rest / 3600),
                   static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
}

}  // namespace zq

#endif  // ZQ_BUG_HANDLER_CIVIL_TIME_H_
