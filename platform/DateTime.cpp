#include "platform/DateTime.h"

#include <chrono>

namespace Platform {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days DayZero{chrono::days{-UnixEpochDay}};

chrono::milliseconds SinceDayZero(System::TDateTime value) {
    std::int64_t day = 0;
    if (value < 0) {
        // Before day zero the days count backwards, but the fraction still counts from midnight.
        day = static_cast<std::int64_t>(value);
        value = static_cast<double>(day) - value;
    }
    const auto halfMilliseconds = static_cast<std::uint64_t>(value * (2 * MillisecondsPerDay));
    return chrono::days{day} + chrono::milliseconds{(halfMilliseconds + 1) / 2};
}

}  // namespace

TDateTimeParts SplitDateTime(System::TDateTime value) {
    const auto moment = DayZero + SinceDayZero(value);
    const auto midnight = chrono::floor<chrono::days>(moment);
    const chrono::year_month_day date{midnight};
    const chrono::hh_mm_ss time{moment - midnight};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            static_cast<int>(time.subseconds().count())};
}

System::TDateTime JoinDateTime(const TDateTimeParts& parts) {
    const chrono::sys_days date{chrono::year{parts.year} / parts.month / parts.day};
    const auto day = static_cast<double>((date - DayZero).count());
    const int seconds = (parts.hour * 60 + parts.minute) * 60 + parts.second;
    const double fraction = (seconds * 1000.0 + parts.millisecond) / MillisecondsPerDay;
    return day < 0 ? day - fraction : day + fraction;
}

std::int32_t HourNumber(System::TDateTime value) {
    return static_cast<std::int32_t>(chrono::floor<chrono::hours>(SinceDayZero(value)).count());
}

}  // namespace Platform
