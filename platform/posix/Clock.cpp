#include <atomic>
#include <ctime>

#include "platform/DateTime.h"

namespace Platform {
namespace {

constexpr long LateInTheSecondNs = 950'000'000;

/// What the local time is ahead of UTC during one second.
struct alignas(8) TZoneOffset {
    std::uint32_t second;
    std::int32_t offset;
};

// localtime_r takes a process-wide lock, so it is asked once a second and not once a line.
std::atomic<TZoneOffset> g_LastOffset{TZoneOffset{UINT32_MAX, 0}};

std::int32_t UtcOffset(std::time_t second) {
    TZoneOffset known = g_LastOffset.load(std::memory_order_relaxed);
    if (known.second != static_cast<std::uint32_t>(second)) {
        std::tm local{};
        localtime_r(&second, &local);
        known = {static_cast<std::uint32_t>(second), static_cast<std::int32_t>(local.tm_gmtoff)};
        g_LastOffset.store(known, std::memory_order_relaxed);
    }
    return known.offset;
}

}  // namespace

System::TDateTime CurrentDateTime(EPrecision precision) {
    timespec now{};
    // The coarse clock costs a fifth of the exact one, and lags it by a timer tick. That can only
    // give the wrong second just before a new one.
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (precision != prSecond || now.tv_nsec > LateInTheSecondNs)
        clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t milliseconds = UnixEpochDay * MillisecondsPerDay +
                                      (now.tv_sec + UtcOffset(now.tv_sec)) * 1000 +
                                      now.tv_nsec / 1'000'000;
    return static_cast<double>(milliseconds) / MillisecondsPerDay;
}

}  // namespace Platform
