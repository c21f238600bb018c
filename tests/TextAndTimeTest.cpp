/*
 * Checks the helpers that the logger builds on: level sets packed into one byte, date texts,
 * formatting, debug output and shared texts. The level sets are settled at compile time. The rest
 * call a helper and compare the exact text, with the fixture's clock standing in for the current
 * time.
 */
#include <thread>

#include "logger/common/Commfunc.h"
#include "logger/common/Commplus.h"
#include "tests/support/Fixture.h"

using TextAndTime = TLoggerTest;

static_assert(sizeof(TFileLevels) == 1 && std::is_trivially_copyable_v<TFileLevels>);
static_assert(sizeof(TConsoleLevels) == 1 && std::is_trivially_copyable_v<TConsoleLevels>);
static_assert(TFileLevels{flDebug, flFatal}.Bits == 0b100010);
static_assert(TConsoleLevels{clDebug, clPyError}.Bits == 0b001001);
// Even with all bits set, a number that names no level is not contained: 0 for files, 6 for the
// console.
static_assert(!std::bit_cast<TFileLevels>('\xff').Contains(EFileLevel{0}));
static_assert(!std::bit_cast<TConsoleLevels>('\xff').Contains(EConsoleLevel{6}));
static_assert(std::is_trivially_copyable_v<TLevelHook> && offsetof(TLevelHook, Function) == 0);

TEST_F(TextAndTime, TimeTextRoundsToTheMillisecondAndShowsWholeSeconds) {
    constexpr double Second = 1.0 / 86'400;
    // Whole days count from 1899-12-30 and the fraction is added as a time of day, also below
    // zero: -1.25 is one day back and then 06:00. 47109.9996 seconds are 13:05:09.9996, which
    // rounds up to 13:05:10, while .999 stays in second 9.
    const std::pair<double, const char*> cases[] = {
        {0, "1899-12-30T00:00:00"},
        {45419 + 47109.999 * Second, "2024-05-07T13:05:09"},
        {45419 + 47109.9996 * Second, "2024-05-07T13:05:10"},
        {45657 + 86399.9996 * Second, "2025-01-01T00:00:00"},
        {45351.5, "2024-02-29T12:00:00"},
        {-1.25, "1899-12-29T06:00:00"},
        {-328717.75, "999-12-31T18:00:00"},
    };
    for (const auto& [value, text] : cases) EXPECT_STREQ(DateTimeText(value).c_str(), text);

    EXPECT_STREQ(NowText().c_str(), "2024-05-07T13:42:09");
    EXPECT_EQ(CurrentDay(), 7);
    EXPECT_EQ(CurrentHour(), 13);
}

TEST_F(TextAndTime, FormattingCutsNothing) {
    for (const std::size_t length : {0, 1, 511, 512, 513, 10'000}) {
        const std::string text(length, 'x');
        const AnsiString formatted = FormatText("%s", text.c_str());
        EXPECT_EQ(formatted.c_str(), text);
        EXPECT_EQ(formatted.Length(), length);
    }
    AnsiString (*const unchecked)(const char*, ...) = FormatText;
    EXPECT_STREQ(unchecked(nullptr).c_str(), "");
}

TEST_F(TextAndTime, DebugTextsGoOutUnchanged) {
    const std::string longText(5000, '%');
    OutputDebugText("");
    // The percent sign must not be read as a format here.
    OutputDebugText("100%d");
    OutputDebugFormat("%s", longText.c_str());
    EXPECT_THAT(g_pFakes->debugTexts.Take(), ElementsAre("", "100%d", longText));
}

TEST_F(TextAndTime, CopiesOfATextMayBeMadeAndReleasedOnAnyThread) {
    std::vector<std::jthread> threads;
    const AnsiString shared = "shared";
    for (int i = 0; i < 4; ++i) {
        // Each thread owns a copy because shared, declared after threads, is destroyed before they
        // are joined.
        threads.emplace_back([own = shared] {
            for (int n = 0; n < 20'000; ++n) ASSERT_STREQ(AnsiString(own).c_str(), "shared");
        });
    }
}
