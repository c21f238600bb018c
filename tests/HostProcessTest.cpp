// The module as it ships, in a host process of its own.
#include "tests/support/RunHost.h"

namespace {

using HostProcess = TLoggerTest;

#ifdef _WIN32
constexpr bool HasThreadEvents = true;
#else
constexpr bool HasThreadEvents = false;
#endif

const std::string Event = "debug: Quillo.dll DLL_";

TEST_F(HostProcess, LoaderEventsComeOnceAndTheModuleReallyUnloads) {
    THostRun run = RunHost("events");
    EXPECT_EQ(run.status, 0);
    // The logger's own debug texts vary in number, so they are taken out, but at least one must
    // have come.
    EXPECT_GE(
        std::erase_if(run.lines, [](auto& line) { return line.starts_with("debug: Quillo::"); }),
        1U);

    // The second pair of thread events belongs to the writer, which comes up after Start and has
    // ended before the module goes.
    TTexts expected{Event + "PROCESS_ATTACH",
                    Event + "THREAD_ATTACH",
                    "host thread",
                    Event + "THREAD_DETACH",
                    "Start",
                    Event + "THREAD_ATTACH",
                    Event + "THREAD_DETACH",
                    "unload",
                    Event + "PROCESS_DETACH",
                    "unloaded"};
    if (!HasThreadEvents) {
        std::erase_if(expected, [](auto& line) { return line.starts_with(Event + "THREAD"); });
    }
    EXPECT_EQ(run.lines, expected);
}

TEST_F(HostProcess, StaticObjectsLiveFromBeforeTheAttachUntilAfterTheDetach) {
    for (const char* const scenario : {"events", "leave-loaded"}) {
        TTexts lines = RunHost(scenario, QUILLO_PROBE).lines;
        std::erase_if(lines, [](auto& line) {
            // Both words of interest end in "isation", which keeps the probe's two lines beside
            // the two process events.
            return !line.ends_with("isation") && !line.starts_with(Event + "PROCESS");
        });
        EXPECT_THAT(lines, ElementsAre("debug: static initialisation", Event + "PROCESS_ATTACH",
                                       Event + "PROCESS_DETACH", "debug: finalisation"));
    }
}

TEST_F(HostProcess, ALoggerKeepsItsModuleLoadedUntilLogFree) {
    const THostRun run = RunHost("unload-without-log-free", QUILLO_MODULE, "reload");
    // The logger's own reference keeps the module in place after the host's unload, so loading it
    // again must find the same logger.
    EXPECT_THAT(run.lines, ElementsAre("loaded", "same logger", "unloaded"));
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(ReadMessages(Files().back()), ElementsAre("Info:() after the unload"));
}

// ThreadSanitizer adds code to the end of every function, and so turns tail calls off.
#ifndef __SANITIZE_THREAD__
TEST_F(HostProcess, LogFreeSurvivesGivingBackTheLastReference) {
    // Log_Free is itself code of the module that goes away with this reference, so control must
    // not return into it after the release.
    const THostRun run = RunHost("unload-without-log-free");
    EXPECT_THAT(run.lines, ElementsAre("loaded", "unloaded"));
    EXPECT_EQ(run.status, 0);
}
#endif

TEST_F(HostProcess, ExitWithoutLogFreeNeitherCrashesNorHangs) {
    // Where the threads stand at the exit differs from run to run, so one round would prove
    // little.
    for (int round = 0; round < 5; ++round) {
        const THostRun run = RunHost("exit-while-logging");
        EXPECT_EQ(run.output, "exit\n");
        EXPECT_EQ(run.status, 0);
    }
}

#ifdef _WIN32
TEST_F(HostProcess, AnErrorAtExitDoesNotWaitForAnEndedThread) {
    EXPECT_EQ(RunHost("error-at-exit", QUILLO_MODULE, "\"" QUILLO_PLUG_IN "\"").status, 7);
    EXPECT_THAT(ReadErrorLogs(), HasSubstr("\tlast words\r\nOutputStack"));
}
#endif

TEST_F(HostProcess, EveryErrorWhoseCallReturnedSurvivesAKill) {
    const THostRun run = RunHost("killed-while-logging");
    EXPECT_NE(run.status, 0);
    const int returned = std::stoi(run.output);
    const TTexts lines = Split(ReadErrorLogs(), "\r\n");
    ASSERT_GE(std::ssize(lines), returned);
    for (int i = 0; i < returned; ++i) ASSERT_THAT(lines[i], EndsWith("\t" + std::to_string(i)));
}

TEST_F(HostProcess, AnEchoIsExactAndImmediateAndNeedsAConsole) {
    // "1%" shows that the echo is not formatted again, and the plain CR LF that nothing turned it
    // into CR CR LF. The host's own text, printed first, must also come first.
    EXPECT_EQ(RunHost("echo", QUILLO_MODULE, "console").output,
              "host's own Info:()\t1%\r\nWarn: 2\r\n");
    EXPECT_THAT(RunHost("echo").output, testing::AnyOf("", "host's own "));
}

TEST_F(HostProcess, DebugModeShowsARealMessageBox) {
    const THostRun run = RunHost("box");
    EXPECT_THAT(run.lines, ElementsAre("Shop-Fatal: out of boxes", "returned"));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
