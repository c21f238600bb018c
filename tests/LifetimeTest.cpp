/*
 * Follows a logger from the first GetLog, which makes it, to Log_Free, which writes what is still
 * queued and ends it. Lines logged before Start wait in the queue; Start opens the files and lets
 * the writer get on with them. A later GetLog makes a fresh logger, so one test may run several
 * lives in a row.
 */
#include <latch>
#include <thread>

#include "module/EntryPoint.h"
#include "tests/support/Fixture.h"

using Lifetime = TLoggerTest;

TEST_F(Lifetime, TheTableHasExactly49Entries) {
    // A virtual function added by a derived class takes the slot after the inherited ones, so its
    // index is their number.
    struct TOneMore : TQuillo {
        virtual void Next() {}
    };
    // A pointer to a virtual operation begins with its offset in the table, plus one.
    const auto next = std::bit_cast<std::array<std::size_t, 2>>(&TOneMore::Next);
    // With pointers of 8 bytes, 49 entries give 49 * 8 + 1 = 393, and the division drops the extra
    // one.
    EXPECT_EQ(next[0] / sizeof(void*), 49U);
}

TEST_F(Lifetime, RacingFirstCallsGetOneLogger) {
    for (int round = 0; round < 20; ++round) {
        Quillo* seen[4] = {};
        // The latch lets the four threads go together, so that they compete to make the logger;
        // Log_Free clears it for the next round.
        std::latch ready(std::size(seen));
        {
            std::vector<std::jthread> threads;
            for (Quillo*& log : seen) {
                threads.emplace_back([&] {
                    ready.arrive_and_wait();
                    log = GetLog();
                });
            }
        }
        EXPECT_THAT(seen, Each(GetLog()));
        Log_Free();
    }
}

TEST_F(Lifetime, ANewLoggerKeepsNothingOfTheLast) {
    Quillo* log = Started();
    log->Fatal("first");
    log->LogError("first");
    log->SetFileLevels({});
    log->SetDebugMode(1);
    Log_Free();
    Log_Free();

    log = GetLog();
    EXPECT_EQ(log->GetFatalTotal(), 0);
    EXPECT_EQ(log->GetFirstFatalTime(), 0);
    EXPECT_EQ(log->GetPackedCounts(), 0U);
    EXPECT_STREQ(log->GetLastErrorTime().c_str(), "");
    EXPECT_STREQ(log->GetFileName(), "");
    // Debug is queued if the file levels are back at their defaults, LogDebug if the debug mode
    // had survived, so a length of 1 settles both.
    log->Debug("queued");
    log->LogDebug("not queued");
    EXPECT_EQ(log->GetQueueLength(), 1);
}

TEST_F(Lifetime, WithoutAWriterThreadGetLogThrowsAndTriesAgainLater) {
    g_pFakes->canCreateThreads = false;
    try {
        GetLog();
        FAIL();
    } catch (const int value) {
        EXPECT_EQ(value, -1);
    }
    EXPECT_EQ(LocksHeld(), 0);

    g_pFakes->canCreateThreads = true;
    Started()->Info("now");
    Log_Free();
    EXPECT_THAT(ReadMessages(MainLog), ElementsAre("Info:() now"));
}

TEST_F(Lifetime, LinesWaitForStartAndKeepTheirTime) {
    GetLog()->SetFileName("early");
    GetLog()->Info("one");
    GetLog()->Warn("");
    Platform::SleepFor(20);
    EXPECT_EQ(GetLog()->GetQueueLength(), 2);

    // Moving the clock shows that a line takes its time from the call: the first two keep 13:42:09
    // although they are written after the change.
    SetClock({2024, 5, 7, 13, 50, 0, 0});
    Started()->Info("a\tb\nc");
    Log_Free();
    const std::string ids = "\t" + std::to_string(Platform::CurrentProcessId()) + "\t" +
                            std::to_string(Platform::CurrentThreadId()) + "\t";
    EXPECT_EQ(ReadFile(MainLog), "Info:()\t2024-05-07T13:42:09" + ids + "one\r\n" +
                                     "warn:\t2024-05-07T13:42:09" + ids + "\r\n" +
                                     "Info:()\t2024-05-07T13:50:00" + ids + "a\tb\nc\r\n");
    EXPECT_EQ(g_pFakes->writeCalls, 3);
}

TEST_F(Lifetime, LogFreeWritesABacklogOfAnySizeToTheOpenFile) {
    TTexts expected;
    GetLog()->SetFileName("app");
    for (int i = 0; i < 3000; ++i) {
        // Numbers 1, 1001 and 2001 are followed by 700,000 characters, the others by 0 to 499.
        const std::string text =
            std::to_string(i) + std::string(i % 1000 == 1 ? 700'000 : i % 500, 'x');
        GetLog()->Warn("%s", text.c_str());
        expected.push_back("warn: " + text);
    }
    SetHour(14);  // The drain does not switch.
    Log_Free();
    EXPECT_TRUE(ReadMessages("2024-05/app_Log/07/app(2024-05-07-13).txt") == expected);
}

TEST_F(Lifetime, LinesThatNeverGotAFileAreReported) {
    GetLog()->Info("one");
    GetLog()->Info("two");
    Log_Free();
    // Each queued line is reported separately, with an error code other than 0.
    const auto failure = AllOf(StartsWith("WriteFile failed!LastError = "), Not(EndsWith(" 0")));
    EXPECT_THAT(g_pFakes->debugTexts.Take(), ElementsAre(failure, failure));
    EXPECT_THAT(Files(), IsEmpty());
}

TEST_F(Lifetime, EntryPointIgnoresUnknownEvents) {
    EXPECT_EQ(DllEntryPoint(nullptr, 4, nullptr), 1);
    EXPECT_THAT(g_pFakes->debugTexts.Take(), IsEmpty());
}
