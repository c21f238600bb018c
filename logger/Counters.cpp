// How often each level of the counted family has been called.
#include <algorithm>

#include "logger/TQuillo.h"

namespace {

constexpr std::int32_t MaxCount = 255;

}  // namespace

void TQuillo::Count(ELogLevel level) {
    // Nobody can read past the cap, so counting stops about there and never wraps around.
    std::atomic<std::int32_t>& count = m_anLevelCounts[level - llInfo];
    if (count < MaxCount) ++count;
}

void TQuillo::ClearLevelCounts() {
    for (std::atomic<std::int32_t>& count : m_anLevelCounts) count = 0;
}

std::int32_t TQuillo::LevelCount(std::int32_t level) const {
    if (level < llInfo || level > llFatal) return 0;
    return std::min(m_anLevelCounts[level - llInfo].load(), MaxCount);
}

std::uint64_t TQuillo::GetPackedCounts() {
    std::uint64_t packed = 0;
    for (std::int32_t level = llFatal; level >= llDebug; --level) {
        packed |= static_cast<std::uint64_t>(LevelCount(level)) << 8 * (level - 1);
    }
    return packed;
}
