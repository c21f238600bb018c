#include "tests/support/RunHost.h"

namespace {

class SharedHeap : public TLoggerTest {
protected:
    /// Starts afresh with that variant of the stand-in where the host will find it; "" for none.
    void Use(const std::string& variant) {
        Reset();
        if (!variant.empty())
            fs::copy_file(QUILLO_HEAPS "/" + variant + "/borlndmm.dll", "borlndmm.dll");
    }
};

TEST_F(SharedHeap, TextsCrossWhateverEachSideIsBoundTo) {
    const struct {
        std::string variant, host;
        bool shared;
        int loads;
    } cases[] = {
        {"complete", "", true, 2},
        {"complete", "bound", true, 2},  // The host's load, and the check.
        {"no_optional_entries", "", true, 2},
        {"no_add_ref", "", false, 2},
        {"no_release", "bound", false, 2},
        {"no_entries", "", false, 2},
        {"", "", false, 0},
    };
    for (const auto& [variant, host, shared, loads] : cases) {
        SCOPED_TRACE(variant + " " + host);
        Use(variant);
        const THostRun run = RunHost("heap", QUILLO_MODULE, host);
        const std::string references = shared ? "1" : "0";
        EXPECT_THAT(run.lines,
                    ElementsAre("references " + references + ", releases 0",
                                "unloaded, releases " + references,
                                shared ? "shared heap, text of 19" : "own heap, text of 19",
                                "blocks left 0", "loads " + std::to_string(loads)));
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(SharedHeap, EveryAllocatorOfTheModuleFollowsTheState) {
    const std::string untouched = "allocations 0, zeroed 0, resizes 0, frees 0";
    const std::pair<std::string, TTexts> cases[] = {
        {"complete",
         {"state 2, leaks registered", "allocations 5, zeroed 1, resizes 1, frees 5", "all refused",
          "all refused"}},
        {"no_optional_entries",
         {"state 2, leaks refused", "allocations 5, zeroed 0, resizes 1, frees 5", "all refused",
          "all refused"}},
        {"no_release", {"state 3, leaks refused", untouched}},
        {"", {"state 4, leaks refused", untouched}},
    };
    for (const auto& [variant, lines] : cases) {
        Use(variant);
        EXPECT_EQ(RunHost("allocators", QUILLO_PROBE).lines, lines);
    }
}

TEST_F(SharedHeap, TheBindingComesFirstAndTheReleaseLast) {
    Use("complete");
    const TTexts unloaded = RunHost("events", QUILLO_PROBE).lines;
    ASSERT_GE(unloaded.size(), 4U);
    EXPECT_THAT(TTexts(unloaded.end() - 3, unloaded.end()),
                ElementsAre("debug: finalisation", "debug: HeapRelease", "unloaded"));
    EXPECT_THAT(RunHost("leave-loaded", QUILLO_PROBE).lines,
                ElementsAre("debug: HeapAddRef", "debug: static initialisation",
                            "debug: Quillo.dll DLL_PROCESS_ATTACH", "exit",
                            "debug: Quillo.dll DLL_PROCESS_DETACH", "debug: finalisation",
                            "debug: HeapRelease"));
}

TEST_F(SharedHeap, AnExitWhileLoggingLeavesTheHeapAlone) {
    Use("complete");
    const THostRun run = RunHost("exit-while-logging");
    EXPECT_EQ(run.output, "exit\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(SharedHeap, AHeapThatRunsOutCostsAMessageOnlyItsArguments) {
    const struct {
        std::string variant, module, output;
    } cases[] = {{"complete", QUILLO_MODULE, "exception elsewhere\n"}, {"", QUILLO_PROBE, ""}};
    for (const auto& [variant, module, output] : cases) {
        Use(variant);
        const THostRun run = RunHost("heap-runs-out", module);
        EXPECT_EQ(run.output, output);
        EXPECT_EQ(run.status, 0);
        EXPECT_THAT(ReadMessages(Files().at(1)), ElementsAre("Info:() before", "Info:() raw %d"));
    }
}

TEST_F(SharedHeap, AnUnusableHeapEndsTheProcessWithABox) {
    const std::string lacking = "GetMem or FreeMem or ReallocMem from borlndmm failed";
    const struct {
        std::string variant, module, probe, text;
    } cases[] = {
        {"no_get", QUILLO_MODULE, "", lacking},
        {"no_free", QUILLO_MODULE, "", lacking},
        {"no_realloc", QUILLO_MODULE, "", lacking},
        {"", QUILLO_PROBE, "CheckAgain", "LoadLibrary != mmdll borlndmm failed"},
        {"complete", QUILLO_PROBE, "BindAgain",
         "FATAL!!! memory has been allocated prior to heap redirector hook!"},
    };
    for (const auto& [variant, module, probe, text] : cases) {
        Use(variant);
        const THostRun run = RunHost("fatal", module, probe);
        EXPECT_EQ(run.output, "quillo_host.exe: ShareDefine/HeapRedirector.cpp: " + text + "\n");
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
