// What the platform layer promises on Linux alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tests/support/RunHost.h"

namespace {

using Linux = TLoggerTest;

/// Runs `work` in a child process, which fails if the work's expectations do.
pid_t Fork(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child != 0) return child;
    work();
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

void ExpectSuccess(pid_t child) {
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
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        kill(getpid(), SIGTERM);
        Platform::SleepFor(20);
        EXPECT_EQ(sigwaitinfo(&signals, nullptr), SIGTERM);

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
        setrlimit(RLIMIT_FSIZE, &small);
        GetLog()->SetFileName("app");
        GetLog()->LogError("torn");
        GetLog()->LogError("refused");
        setrlimit(RLIMIT_FSIZE, &limit);
        GetLog()->LogError("whole");

        const std::string failure = "WriteFatalErrorFile fail:GetLastError() = ";
        EXPECT_THAT(g_pFakes->debugTexts.Take(),
                    ElementsAre(testing::_, failure + "0", failure + std::to_string(EFBIG)));
        EXPECT_THAT(Split(ReadFile(Files().front()), "\r\n"),
                    ElementsAre("Error:()\t2", EndsWith("\twhole")));
        Log_Free();
    }));
}

TEST_F(Linux, NoWriteOfOursRaisesADeadlySignal) {
    const THostRun run = RunHost("deadly-writes");
    EXPECT_EQ(run.output, "3 failures\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
