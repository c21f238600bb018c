// The clock, and the calendar behind System::TDateTime.
#pragma once

#include <cstdint>

#include "Quillo/System.h"

namespace Platform {

/// With prSecond the milliseconds may lag, which on some systems is much cheaper.
enum EPrecision { prMillisecond, prSecond };

/// The local date and time. Every reading of the time comes from here.
System::TDateTime CurrentDateTime(EPrecision precision = prMillisecond);

struct TDateTimeParts {
    int year, month, day;
    int hour, minute, second, millisecond;
};

/// Rounds to the nearest millisecond; a time that rounds up to midnight carries into the date.
TDateTimeParts SplitDateTime(System::TDateTime value);
System::TDateTime JoinDateTime(const TDateTimeParts& parts);

/// Hours since the value 0, rounded as SplitDateTime rounds: date and hour as one number.
std::int32_t HourNumber(System::TDateTime value);

inline constexpr std::int64_t MillisecondsPerDay = 86'400'000;
/// 1 January 1970 as a date-time value.
inline constexpr std::int64_t UnixEpochDay = 25'569;

}  // namespace Platform
