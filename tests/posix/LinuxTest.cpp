// What the platform layer promises on Linux alone.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <thread>

#include "platform/Pages.h"
#include "tests/support/RunHost.h"

namespace {

using Linux = TLoggerTest;

/// Runs `work` in a child process, which fails if the work's expectations do.
pid_t Fork(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child != 0) return child;
    work();
    // _exit skips the static destructors and exit handlers copied from the parent, so the work
    // itself must call Log_Free.
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

void ExpectSuccess(pid_t child) {
    // Not 0, so a waitpid that fails cannot pass for success.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST_F(Linux, ARejectedFormatIsLoggedAsItStands) {
    Started()->Error("50%");
    GetLog()->WarnCode(1, "wide %ls", L"\u20ac");
    Log_Free();
    EXPECT_THAT(ReadMessages(MainLog),
                ElementsAre("Error: () 50%", "OutputStack", "warn: wide %ls"));
}

TEST_F(Linux, IdsAreTheKernelsAlsoInAChild) {
    const auto logOwnIds = [] { Started()->Info("%d %d", getpid(), gettid()); };
    const auto logFromTwoThreads = [&] {
        logOwnIds();
        std::thread(logOwnIds).join();
        Log_Free();
    };
    // The parent logs first, so ids remembered from it would be wrong in the child. Log_Free ends
    // each run, so no writer thread is lost at the fork, which copies only the calling thread.
    logFromTwoThreads();
    ExpectSuccess(Fork(logFromTwoThreads));

    const std::vector<TEntry> entries = ReadEntries(MainLog);
    EXPECT_EQ(entries.size(), 4U);
    for (const TEntry& entry : entries) EXPECT_EQ(entry.process + " " + entry.thread, entry.text);
}

TEST_F(Linux, TheWriterTakesNoSignalAndNoFileSurvivesExec) {
    ExpectSuccess(Fork([] {
        Started()->Info("the writer runs");
        WaitUntil([] { return !ReadFile(MainLog).empty(); });

        // Blocked here only after the writer exists. If it took the signal, the child would end.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        // The mask is this thread's alone, while kill addresses the whole process. With no other
        // thread to take it, the signal stays pending until sigwaitinfo collects it.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        kill(getpid(), SIGTERM);
        Platform::SleepFor(20);
        EXPECT_EQ(sigwaitinfo(&signals, nullptr), SIGTERM);

        // ls inherits each descriptor not marked close-on-exec. Its own output file must be
        // listed, which proves that open files show there by name.
        EXPECT_EQ(std::system("ls -l /proc/self/fd/ > inherited"), 0);
        EXPECT_THAT(ReadFile("inherited"), AllOf(HasSubstr("inherited"), Not(HasSubstr("_Log")),
                                                 Not(HasSubstr("_ErrorLog"))));
        Log_Free();
    }));
}

TEST_F(Linux, AFileThatReallyCannotGrowIsReportedAndRecovers) {
    ExpectSuccess(Fork([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{10, limit.rlim_max};
        GetLog()->SetFileName("app");
        setrlimit(RLIMIT_FSIZE, &small);
        GetLog()->LogError("torn");
        GetLog()->LogError("refused");
        setrlimit(RLIMIT_FSIZE, &limit);
        GetLog()->LogError("whole");

        const std::string failure = "WriteFatalErrorFile fail:GetLastError() = ";
        // The first write fits in part, and a short write carries code 0. The second finds the
        // file at its limit and gets EFBIG.
        EXPECT_THAT(g_pFakes->debugTexts.Take(),
                    ElementsAre(testing::_, failure + "0", failure + std::to_string(EFBIG)));
        // The torn part is exactly 10 bytes: 8 for "Error:()", a tab and the year's first digit.
        // The next entry must start on a new line.
        EXPECT_THAT(Split(ReadFile(Files().front()), "\r\n"),
                    ElementsAre("Error:()\t2", EndsWith("\twhole")));
        Log_Free();
    }));
}

TEST_F(Linux, ProcessesShareTheirLogsAcrossSwitchesAndLogMeansFinished) {
    constexpr int Processes = 4;
    constexpr int Hours = 6;
    constexpr int LinesEachHour = 300;
    std::vector<pid_t> children;
    for (int i = 0; i < Processes; ++i) {
        children.push_back(Fork([i] {
            Started();
            for (int number = 0; number < Hours * LinesEachHour; ++number) {
                // Each process meets the new hour at a moment of its own.
                if (number % 50 == 0) Platform::SleepFor(1 + (number / 50 + i) % 3);
                SetHour(13 + number / LinesEachHour);
                (GetLog()->*(number % 10 == 0 ? &Quillo::LogError : &Quillo::Info))("%d", number);
            }
            Log_Free();
            EXPECT_THAT(g_pFakes->debugTexts.Take(), Each(StartsWith("Quillo::SetFileName")));
        }));
    }

    // The size of each finished log at first sight must be its size for good.
    std::map<std::string, std::uintmax_t> finished;
    std::jthread watcher([&](const std::stop_token& stop) {
        // exchange returns the old value, so the pass that first sees the stop request still runs.
        // One full look at the folder thus follows the last child.
        for (bool last = false; !std::exchange(last, stop.stop_requested());) {
            std::error_code notYet;
            for (const auto& file :
                 fs::directory_iterator(fs::path(MainLog).parent_path(), notYet)) {
                if (file.path().extension() == ".log")
                    finished.emplace(file.path(), file.file_size());
            }
        }
    });
    for (const pid_t child : children) ExpectSuccess(child);
    watcher.request_stop();
    watcher.join();
    // Six hours mean five switches. No switch follows hour 18, so its log keeps ".txt".
    EXPECT_EQ(finished.size(), Hours - 1U);
    for (const auto& [path, size] : finished) EXPECT_EQ(fs::file_size(path), size) << path;

    // Sorted, an hour's ".log" comes before the ".txt" that a late process may have added.
    std::map<std::string, int> mainLines;
    std::map<std::string, int> errorLines;
    for (const std::string& file : Files()) {
        const bool isErrorLog = file.find("_ErrorLog") != std::string::npos;
        for (const TEntry& entry : ReadEntries(file)) {
            // The main log takes all numbers and the error log every tenth, so a process's third
            // error entry must read 20.
            const int next =
                isErrorLog ? 10 * errorLines[entry.process]++ : mainLines[entry.process]++;
            ASSERT_EQ(entry.text, std::to_string(next)) << file;
        }
    }
    for (const pid_t child : children) {
        EXPECT_EQ(mainLines[std::to_string(child)], Hours * LinesEachHour);
        EXPECT_EQ(errorLines[std::to_string(child)], Hours * LinesEachHour / 10);
    }
}

TEST_F(Linux, AnOpenThatMeetsARenameGetsANewFile) {
    // As another process does: lock the file, rename it, let go.
    const int renamer = open("hour.txt", O_CREAT | O_RDWR, 0666);
    ASSERT_EQ(flock(renamer, LOCK_EX), 0);
    std::jthread late([] {
        Platform::TFile file;
        file.Open("hour.txt");
        file.Append("late");
    });
    // Time for the thread to open hour.txt and wait for its lock. Its descriptor follows the file
    // through the rename, so it must notice the new name and open again.
    Platform::SleepFor(20);
    fs::rename("hour.txt", "hour.log");
    close(renamer);
    late.join();
    EXPECT_EQ(ReadFile("hour.log"), "");
    EXPECT_EQ(ReadFile("hour.txt"), "late");
}

TEST_F(Linux, ALogNeverBecomesAStandardStream) {
    ExpectSuccess(Fork([] {
        // open hands out the lowest free number, so without care the next file would become
        // descriptor 0.
        close(STDIN_FILENO);
        Started();
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), -1);
        Log_Free();
    }));
}

TEST_F(Linux, ACancelledThreadFinishesItsSwitchAndItsCallStack) {
    fs::create_directories("2024-05/b_Log/07");
    std::ofstream("2024-05/b_Log/07/b(2024-05-07-13).txt") << "a fragment takes the longest way";
    GetLog()->SetFileName("a");
    std::thread([] {
        // The request stays pending until a cancellation point is met with cancellation enabled.
        // The calls below must hold it off, or the thread would end before it adds "finished".
        pthread_cancel(pthread_self());
        GetLog()->SetFileName("b");
        GetCallStackByLevels(0, 2);
        g_pFakes->events.Add("finished");
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    }).join();
    EXPECT_THAT(g_pFakes->events.Take(), ElementsAre("finished"));
    EXPECT_THAT(Files(), Contains("2024-05/a_Log/07/a(2024-05-07-13).log"));
}

TEST_F(Linux, NamesReturnToTheStackAfterAShortageOfDescriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit none{0, limit.rlim_max};
    // No new descriptor can be opened now, so no file can be read for names. This failure must not
    // outlast the limit.
    setrlimit(RLIMIT_NOFILE, &none);
    const auto without = GetCallStackByLevels(0, 2);
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_STREQ(without->back().function.c_str(), "");
    EXPECT_STRNE(GetCallStackByLevels(0, 2)->back().function.c_str(), "");
    ReleaseCallStackSymbols();
}

TEST_F(Linux, LongNamesAreReadableOnASmallStack) {
    for (const char* const kind : {"thread", "fibre"}) {
        SCOPED_TRACE(kind);
        Reset();
        ASSERT_EQ(RunHost("small-stack", QUILLO_MODULE, kind).status, 0);
        EXPECT_THAT(Split(ReadErrorLogs(), "\r\n"),
                    Contains(HasSubstr(" void Wide<int, int, ")).Times(4));
    }
}

TEST_F(Linux, TheQueueGivesItsPagesBackAsItDrains) {
    TLineQueue queue;
    const std::string text(1000, 'x');
    const std::string_view pieces[] = {text};
    for (int i = 0; i < 2000; ++i) queue.Push(pieces);
    queue.Claim();
    const auto first = reinterpret_cast<std::uintptr_t>(queue.Take().data());
    const auto isMapped = [first] {
        // msync fails on a page that is not mapped. It demands the start of a page: with pages of
        // 4096 bytes, address 10000 becomes 8192.
        return msync(reinterpret_cast<void*>(first - first % getpagesize()), 1, MS_ASYNC) == 0;
    };
    EXPECT_TRUE(isMapped());
    for (; queue.Length() > 1000; queue.Take()) queue.Claim();
    EXPECT_FALSE(isMapped());

    EXPECT_THROW(Platform::AllocatePages(SIZE_MAX / 2), std::bad_alloc);
}

TEST_F(Linux, ALongWaitForALockIsSpentAsleep) {
    Platform::TLock lock;
    std::atomic<pid_t> waiter = 0;
    // Declared before held, so the lock is released before the thread joins. The other way round,
    // the join would wait for a thread that waits for the lock.
    std::jthread thread;
    const TLockObj held(lock);
    thread = std::jthread([&] {
        waiter = gettid();
        const TLockObj waiting(lock);
    });
    WaitUntil([&] {
        // While waiter is 0 there is no such task, so ReadFile gives an empty text and the wait
        // goes on.
        const std::string task = "/proc/self/task/" + std::to_string(waiter);
        return ReadFile(task + "/status").find("S (sleeping)") != std::string::npos;
    });
}

TEST_F(Linux, NoWriteOfOursRaisesADeadlySignal) {
    // In a host process, since a deadly signal would end the test program too.
    const THostRun run = RunHost("deadly-writes");
    EXPECT_EQ(run.output, "3 failures\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
