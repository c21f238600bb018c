/*
 * Checks when a logger opens, changes and finishes its files. A switch gives the main log a path
 * made from the root, the base name and the clock, renames the one it leaves from .txt to .log,
 * and moves the error log along. It can come from Start, from SetFileName, from a logged line or
 * from the idle writer thread. The tests move the fake clock and then compare the files that
 * exist.
 */
#include <fstream>

#include "logger/common/Commfunc.h"
#include "tests/support/Fixture.h"

using Switching = TLoggerTest;

TEST_F(Switching, StartCreatesBothLogsAndEverySetFileNameIsReported) {
    Started()->SetFileName("app");
    EXPECT_THAT(Files(), ElementsAre(ErrorLog, MainLog));
    const std::string path = Native(MainLog);
    EXPECT_EQ(GetLog()->GetFileName(), path);
    EXPECT_THAT(g_pFakes->debugTexts.Take(),
                ElementsAre("Quillo::SetFileName m_sPathFileName =  name = " + path,
                            "Quillo::SetFileName m_sPathFileName = " + path + " name = " + path));
}

TEST_F(Switching, RootGetsNoSeparatorAndAnEmptyNameIsTheHosts) {
    const std::string host = fs::path(GetHostModulePath().c_str()).filename().string();
    ASSERT_THAT(host, StartsWith("quillo_tests"));
    // An error before Start opens an error log at once, with an empty root and the host's name.
    GetLog()->LogError("before Start");
    GetLog()->Start("logs", "");
    EXPECT_THAT(Files(),
                ElementsAre("2024-05/" + host + "_ErrorLog/07/2024-05-07-13.log",
                            "logs2024-05/" + host + "_ErrorLog/07/2024-05-07-13.log",
                            "logs2024-05/" + host + "_Log/07/" + host + "(2024-05-07-13).txt"));
}

TEST_F(Switching, ABaseNameEndsAtItsFirstZero) {
    // The length of 5 takes in the zero and the c after it, so it is left to the logger to stop at
    // app.
    GetLog()->Start("logs/", AnsiString("app\0c", 5));
    EXPECT_THAT(Files(), ElementsAre(ErrorLog, MainLog));
}

TEST_F(Switching, TheIdleWriterSwitchesOnceAtANewHour) {
    SetClock({2024, 5, 31, 23, 59, 59, 999});
    GetLog()->Start("", "a.b");
    GetLog()->Info("May");
    const char* const before = GetLog()->GetFileName();
    // Without this wait the line could still be queued at the switch and end up in the June file.
    WaitUntil([&] { return !ReadFile(before).empty(); });

    SetClock({2024, 6, 1, 0, 0, 0, 0});
    // This compares addresses, not texts. Nothing is logged in the meantime, so the change has to
    // come from the idle writer.
    WaitUntil([&] { return GetLog()->GetFileName() != before; });
    GetLog()->Info("June");
    EXPECT_EQ(before, Native("2024-05/a.b_Log/31/a.b(2024-05-31-23).txt"));  // Still readable.
    Log_Free();

    const TTexts files = Files();
    ASSERT_THAT(files, ElementsAre("2024-05/a.b_ErrorLog/31/2024-05-31-23.log",
                                   "2024-05/a.b_Log/31/a.b(2024-05-31-23).log",
                                   "2024-06/a.b_ErrorLog/01/2024-06-01-00.log",
                                   "2024-06/a.b_Log/01/a.b(2024-06-01-00).txt"));
    EXPECT_THAT(ReadMessages(files[1]), ElementsAre("Info:() May"));
    EXPECT_THAT(ReadMessages(files[3]), ElementsAre("Info:() June"));
    EXPECT_EQ(g_pFakes->debugTexts.Take().size(), 2U);
}

TEST_F(Switching, TheSameHourOfAnotherDayIsANewHour) {
    // Both wake-ups are in hour 13, like the start. The first differs in the day, the second in
    // the month alone, so comparing the hour, or the hour and the day number, would miss a switch.
    for (const Platform::TDateTimeParts wakeUp :
         {Platform::TDateTimeParts{2024, 5, 8, 13, 1, 0, 0}, {2024, 6, 7, 13, 1, 0, 0}}) {
        Reset();
        Started();
        SetClock(wakeUp);
        GetLog()->Info("awake");
        EXPECT_THAT(Files(), AllOf(Contains(FinishedLog), Not(Contains(MainLog))));
    }
}

TEST_F(Switching, AnotherNameFinishesTheMainLogAndMovesTheErrorLog) {
    Started()->SetFileName("b");
    GetLog()->LogError("m");
    const char* const errors = "logs/2024-05/b_ErrorLog/07/2024-05-07-13.log";
    EXPECT_THAT(Files(), ElementsAre(ErrorLog, FinishedLog, errors,
                                     "logs/2024-05/b_Log/07/b(2024-05-07-13).txt"));
    EXPECT_THAT(ReadMessages(errors), ElementsAre("Error:() m"));
}

TEST_F(Switching, ARestartAppendsAndAFinishedHourKeepsTxtWhenLogNameIsTaken) {
    for (const char* const run : {"first", "second"}) {
        Started()->Info(run);
        Log_Free();
    }
    // With the .log name occupied, the finished log has to stay where it is, and neither file may
    // lose its contents.
    std::ofstream(FinishedLog) << "taken";
    Started()->SetFileName("b");
    EXPECT_EQ(ReadFile(FinishedLog), "taken");
    EXPECT_THAT(ReadMessages(MainLog), ElementsAre("Info:() first", "Info:() second"));
}

TEST_F(Switching, OnlyTheLastLoggerToLeaveAFileFinishesIt) {
    TQuillo other;
    other.Start(Native("logs/").c_str(), "app");
    Started()->SetFileName("b");
    // The other logger still has this file, so it keeps its .txt name until that one leaves too.
    EXPECT_TRUE(fs::exists(MainLog));
    other.SetFileName("b");
    EXPECT_THAT(Files(), AllOf(Contains(FinishedLog), Not(Contains(MainLog))));
}

TEST_F(Switching, AnErrorLineNeverUndoesAConcurrentSetFileName) {
    // Another thread could get in wherever this one holds no lock: try each of those places.
    for (int place = 0;; ++place) {
        Reset();
        GetLog()->SetFileName("a");
        int seen = 0;
        g_pFakes->onLastLockReleased = [&] {
            // SetFileName releases locks as well and so comes back in here, but seen has moved
            // past place by then, and the name is set once.
            if (seen++ == place) GetLog()->SetFileName("b");
        };
        GetLog()->LogError("interrupted");
        g_pFakes->onLastLockReleased = nullptr;
        ASSERT_GT(seen, 0);
        // With 3 such places, rounds 0 to 2 interrupt the call, and round 3 ends with seen at 3:
        // there is no place left to try.
        if (seen <= place) break;
        GetLog()->LogError("later");
        EXPECT_THAT(ReadMessages("2024-05/b_ErrorLog/07/2024-05-07-13.log"),
                    Contains("Error:() later"))
            << "at place " << place;
    }
}

TEST_F(Switching, AWriterWithABacklogWaitsForASwitch) {
    int writesDuringSwitch = 0;
    g_pFakes->onWrite = [] { Platform::SleepFor(1); };
    g_pFakes->onDebugText = [&](const char*) {
        const int before = g_pFakes->writeCalls;
        // The report arrives during the switch. At 1 ms or more for each write, a writer that did
        // not wait could get up to some 20 done in this time; the one allowed below may already
        // have been under way.
        Platform::SleepFor(20);
        writesDuringSwitch = g_pFakes->writeCalls - before;
    };
    for (int i = 0; i < 200; ++i) GetLog()->Info("backlog");
    Started();
    WaitUntil([] { return g_pFakes->writeCalls > 0; });
    GetLog()->SetFileName("b");
    EXPECT_LE(writesDuringSwitch, 1);
}

TEST_F(Switching, DailyMode) {
    TQuillo log({.rotateMode = 7});
    log.Start(Native("logs/").c_str(), "app");
    // A new hour on the same day switches nothing in this mode, so no file for it appears below.
    SetHour(14);
    log.LogError("same day");
    SetClock({2024, 5, 8, 14, 0, 0, 0});
    log.Info("next day");
    EXPECT_THAT(Files(), ElementsAre("logs/2024-05-07.log", "logs/2024-05-08.log",
                                     "logs/app_Log/app(2024-05-07).log",
                                     "logs/app_Log/app(2024-05-08).txt"));
}

TEST_F(Switching, SizeMode) {
    SetClock({2024, 5, 7, 13, 5, 9, 7});
    TQuillo log({.rotateMode = rmBySize, .maxFileSize = 200});
    log.Info("no file counts as a full one");
    // The name takes hour, minute and millisecond without padding and leaves out the seconds:
    // 13:05:09.007 becomes 13-5-7.
    EXPECT_THAT(log.GetFileName(), EndsWith("(2024-05-07-13-5-7).txt"));

    log.Start(Native("logs/").c_str(), "app");
    SetClock({2024, 5, 7, 14, 6, 9, 80});
    log.Info("small");
    EXPECT_EQ(log.GetFileName(), Native("logs/app_Log/app(2024-05-07-13-5-7).txt"));
    log.Info("%200s", "large");
    WaitUntil(
        [&] { return log.GetFileName() == Native("logs/app_Log/app(2024-05-07-14-6-80).txt"); });
    // The line logged before Start waited in the queue, so it is here together with the small and
    // the large one.
    EXPECT_EQ(ReadMessages("logs/app_Log/app(2024-05-07-13-5-7).log").size(), 3U);
    EXPECT_TRUE(fs::exists("logs/2024-05-07-14-6-80.log"));
}
