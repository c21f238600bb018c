/*
 * Checks what the logging operations do with a message: where it goes, what it counts, and which
 * hooks and boxes follow. A table holds the expected outcome of each operation, and the
 * parameterised tests run every row against a new logger. Hooks, echoes and boxes are recorded in
 * one list, so their order is checked as well. The error log can be read right after a call,
 * whereas the main log is complete only once the logger is destroyed. The remaining tests cover
 * shared state such as totals, time marks and counters.
 */
#include <cerrno>
#include <stdexcept>

#include "tests/support/Fixture.h"

namespace {

using Levels = TLoggerTest;

constexpr TConsoleLevels AllConsoleLevels{clDebug, clInfo, clWarn, clPyError, clError, clFatal};

// No lock may be held while a host's hook runs, so that a hook can log without waiting for itself.
void RecordHook(void* context, std::int32_t level, const char* text) {
    EXPECT_EQ(LocksHeld(), 0);
    static_cast<TRecord*>(context)->Add("hook " + std::to_string(level) + " " + text);
}

/// All that one operation does with the message "m".
struct TOperation {
    const char* name;
    void (*call)(Quillo* log, const char* format, const char* argument);
    std::string prefix;
    // The file level that lets the message through; empty if the set of file levels does not
    // apply.
    std::optional<EFileLevel> gate;
    std::optional<EConsoleLevel> console;
    std::string echo;
    std::string traits;  ///< Message hook, Error log, Stack, Drops an empty message.
    // The level whose count goes up, 0 for none.
    int counter;
    // What follows the echo: the level hook, then the box of debug mode.
    TTexts afterwards;
};

// clang-format off
#define OPERATION(name, ...) #name, [](Quillo* log, const char* format, const char* argument) { \
    log->name(__VA_ARGS__ __VA_OPT__(, ) format, argument); }

// The first six rows are also used on their own by ConsoleLevelsNeedAConsole, so they keep their
// place. PyError shares its file level with Warn but has a console level of its own.
const TOperation Operations[] = {
    {OPERATION(Debug),          "Debug:",          flDebug, clDebug,   "Debug: m",    "",    0, {}},
    {OPERATION(Info),           "Info:(T)",        flInfo,  clInfo,    "Info:(T)\tm", "D",   0, {}},
    {OPERATION(Warn),           "warn:",           flWarn,  clWarn,    "Warn: m",     "",    0, {}},
    {OPERATION(PyError),        "pyError:",        flWarn,  clPyError, "PyError: m",  "",    0, {}},
    {OPERATION(Error),          "Error: (T)",      flError, clError,   "Error: m",    "MES", 0, {}},
    {OPERATION(Fatal),          "Fatal: (T)",      flFatal, clFatal,   "Fatal: m",    "MES", 0, {}},
    {OPERATION(WarnCode, 7),    "warn:",           {},      clWarn,    "Warn: m",     "D",   0, {}},
    {OPERATION(InfoCode, 7),    "Info:(T)",        {},      clInfo,    "Info:(T)\tm", "D",   0, {}},
    {OPERATION(PyErrorCode, 7), "pyError:",        {},      clPyError, "PyError: m",  "D",   0, {}},
    {OPERATION(LogInfo),        "Info:(T)",        {},      clInfo,    "Info:(T)\tm", "D",   1, {}},
    {OPERATION(LogDebug),       "Debug:(T)",       {},      {},        "",            "",    2, {}},
    {OPERATION(LogPyWarn),      "PyWarn:(T)",      {},      {},        "",            "",    3, {}},
    {OPERATION(LogWarn),        "Warn:(T)",        {},      {},        "",            "",    4, {}},
    {OPERATION(LogDesignError), "DesignError:(T)", {},      {},        "",            "E",   5, {"box -DesignError: m"}},
    {OPERATION(LogPyError),     "PyError:(T)",     {},      clPyError, "PyError: m",  "E",   6, {"hook 6 m", "box -PyError: m"}},
    {OPERATION(LogError),       "Error:(T)",       {},      clError,   "Error: m",    "ME",  7, {"hook 7 m", "box -Error: m"}},
    {OPERATION(LogFatal),       "Fatal:(T)",       {},      clFatal,   "Fatal: m",    "ME",  8, {"hook 8 m", "box -Fatal: m"}},
};
// clang-format on

/// A logger with a tag, both hooks, a console and debug mode. It is never started, so its lines
/// stay in the queue until it is destroyed.
class EveryOperation : public TLoggerTest, public testing::WithParamInterface<TOperation> {
protected:
    static constexpr const char* Main = "2024-05/app_Log/07/app(2024-05-07-13).txt";
    static constexpr const char* Errors = "2024-05/app_ErrorLog/07/2024-05-07-13.log";

    EveryOperation() {
        // The logger asks for the console when it is created, so this comes before emplace.
        g_pFakes->hasConsole = true;
        // A null stack leaves an OutputStack entry without rows, as EntriesFor expects.
        g_pFakes->callStack = [] { return nullptr; };
        const auto messageHook = [](void* record, const char* text) {
            static_cast<TRecord*>(record)->Add(std::string("message ") + text);
        };
        m_Log.emplace(TFixedSettings{.tag = "T", .messageHook = {messageHook, &g_pFakes->events}});
        m_Log->SetFileName("app");
        m_Log->SetLevelHook({RecordHook, &g_pFakes->events});
        m_Log->SetDebugMode(-1);
    }

    static bool Has(char trait) { return GetParam().traits.find(trait) != std::string::npos; }
    void Call(const char* format, const char* argument = "") {
        GetParam().call(&*m_Log, format, argument);
    }

    static TTexts EntriesFor(const std::string& text) {
        TTexts entries{GetParam().prefix + " " + text};
        if (Has('S')) entries.emplace_back("OutputStack");
        return entries;
    }

    // Destroying the logger writes out the queue. No call can follow, so a test reads this log
    // last.
    TTexts FinalMainLog() {
        m_Log.reset();
        return ReadMessages(Main);
    }

    std::optional<TQuillo> m_Log;
};

INSTANTIATE_TEST_SUITE_P(Levels, EveryOperation, testing::ValuesIn(Operations),
                         [](const auto& info) { return info.param.name; });

TEST_P(EveryOperation, SendsItsMessageWhereItsLevelGoes) {
    const TOperation& operation = GetParam();
    // An operation gets only its own console level, which must be enough. One without a console
    // level gets all of them and must still be silent. The file levels work the other way round:
    // without a gate the set is empty, and the message must arrive all the same.
    m_Log->SetConsoleLevels(operation.console ? TConsoleLevels{*operation.console}
                                              : AllConsoleLevels);
    m_Log->SetFileLevels(operation.gate ? TFileLevels{*operation.gate} : TFileLevels{});
    Call("%s", "m");

    TTexts events;
    if (Has('M')) events.emplace_back("message m");
    if (operation.console) events.push_back("echo " + operation.echo + "\r\n");
    events.insert(events.end(), operation.afterwards.begin(), operation.afterwards.end());
    EXPECT_EQ(g_pFakes->events.Take(), events);
    for (int level = llInfo; level <= llFatal; ++level) {
        EXPECT_EQ(m_Log->GetLevelCount(level), level == operation.counter ? 1 : 0);
    }
    EXPECT_EQ(ReadMessages(Errors), Has('E') ? EntriesFor("m") : TTexts{});
    EXPECT_EQ(FinalMainLog(), EntriesFor("m"));
}

TEST_P(EveryOperation, ObeysItsOwnMemberOfEachSet) {
    const TOperation& operation = GetParam();
    // One bit per member: member 2 gives 0xFB, the set of all the others.
    const auto allBut = [](int member) { return static_cast<std::uint8_t>(~(1 << member)); };
    if (operation.console) {
        m_Log->SetConsoleLevels(std::bit_cast<TConsoleLevels>(allBut(*operation.console)));
    }
    Call("unechoed");
    EXPECT_THAT(g_pFakes->events.Take(), Each(Not(StartsWith("echo"))));

    if (operation.gate) {
        m_Log->SetConsoleLevels(AllConsoleLevels);
        m_Log->SetFileLevels(std::bit_cast<TFileLevels>(allBut(*operation.gate)));
        SetHour(14);  // Not even the files are switched.
        Call("kept out");
        EXPECT_THAT(g_pFakes->events.Take(), IsEmpty());
    }
    EXPECT_EQ(FinalMainLog(), EntriesFor("unechoed"));
}

TEST_P(EveryOperation, FormatsOnceAndKnowsAnEmptyMessage) {
    // A second pass of formatting would shorten "100%%" to "100%" and read an argument for "%d"
    // that does not exist.
    Call("%s", "100%% %d");
    Call("%s", "");
    TTexts expected = EntriesFor("100%% %d");
    for (const std::string& entry : Has('D') ? TTexts{} : EntriesFor("")) expected.push_back(entry);
    EXPECT_EQ(FinalMainLog(), expected);
}

TEST_P(EveryOperation, FormatsWithTheCallersErrnoAndLeavesIt) {
    errno = EACCES;
    // "%m" prints the text of errno, so a library call that changes errno before the formatting
    // would show up here.
    Call("%m");
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(FinalMainLog(), EntriesFor(std::strerror(EACCES)));
}

TEST_P(EveryOperation, SwitchesTheFilesFirstUnlessItIsACodeOperation) {
    // The files were named at 13 o'clock. The three code operations leave the file of that hour in
    // use; the others move on to 14.
    SetHour(14);
    Call("m");
    const bool isCode = std::string_view(GetParam().name).ends_with("Code");
    EXPECT_THAT(m_Log->GetFileName(), EndsWith(isCode ? "-13).txt" : "-14).txt"));
}

TEST_F(Levels, ConsoleLevelsNeedAConsole) {
    const auto echoes = [] {
        for (const TOperation& operation : std::span(Operations, 6))
            operation.call(GetLog(), "m", "");
        return g_pFakes->events.Take();
    };
    GetLog()->SetConsoleLevels(AllConsoleLevels);
    EXPECT_THAT(echoes(), IsEmpty());

    Log_Free();
    g_pFakes->hasConsole = true;
    GetLog();
    // Without a console the next call changes nothing, so the levels chosen at creation stay:
    // Info, PyError, Error and Fatal.
    g_pFakes->hasConsole = false;
    GetLog()->SetConsoleLevels({});
    EXPECT_THAT(echoes(), ElementsAre("echo Info:()\tm\r\n", "echo PyError: m\r\n",
                                      "echo Error: m\r\n", "echo Fatal: m\r\n"));
}

TEST_F(Levels, ADisabledLoggerOnlyCountsAndMarks) {
    TQuillo log({.enabled = false});
    log.SetFileName("app");
    SetHour(14);
    log.Error("m");
    log.LogFatal("m");
    EXPECT_EQ(log.GetQueueLength(), 0);
    EXPECT_EQ(log.GetErrorTotal(), 1);
    EXPECT_EQ(log.GetFatalCount(), 1);
    EXPECT_STREQ(log.GetLastFatalTime().c_str(), "2024-05-07T14:00:00");
    // The code operations do not ask whether the logger is enabled, so this line is queued.
    log.WarnCode(0, "makes no such test");
    EXPECT_EQ(log.GetQueueLength(), 1);
    EXPECT_THAT(Files(), IsEmpty());
}

TEST_F(Levels, TotalsAndTimeMarks) {
    Quillo* const log = GetLog();
    const auto minutes = [log] {
        std::string marks;
        for (const AnsiString& time :
             {log->GetLastErrorTime(), log->GetLastFatalTime(), log->GetLastPyErrorTime()}) {
            // In "2024-05-07T13:04:00" the minutes are the characters 14 and 15, so "04--01" means
            // an error at minute 4, no fatal and a PyError at minute 1.
            marks += time.IsEmpty() ? "--" : View(time).substr(14, 2);
        }
        return marks;
    };
    // The minute equals the step's index. Emptying the file levels in step 2 keeps PyError from
    // moving its mark in step 3, while Error in step 4 and Fatal later still set theirs.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { log->PyErrorCode(1, "m"); }, "------"}, {[&] { log->PyError("m"); }, "----01"},
        {[&] { log->SetFileLevels({}); }, "----01"},   {[&] { log->PyError("m"); }, "----01"},
        {[&] { log->Error("m"); }, "04--01"},          {[&] { log->LogFatal("m"); }, "040501"},
        {[&] { log->Fatal("m"); }, "040601"},          {[&] { log->Fatal("m"); }, "040701"},
        {[&] { log->LogError("m"); }, "080701"},       {[&] { log->LogPyError("m"); }, "080709"},
    };
    int minute = 0;
    for (const auto& [step, expected] : steps) {
        SetClock({2024, 5, 7, 13, minute++, 0, 0});
        step();
        EXPECT_EQ(minutes(), expected);
    }
    EXPECT_EQ(log->GetErrorTotal(), 1);
    // Only Fatal adds here, not LogFatal. So the first fatal time is that of minute 6, not 5, and
    // the call at 7 leaves it alone.
    EXPECT_EQ(log->GetFatalTotal(), 2);
    EXPECT_EQ(log->GetFirstFatalTime(), Platform::JoinDateTime({2024, 5, 7, 13, 6, 0, 0}));
}

TEST_F(Levels, CountersAreCappedPackedAndReset) {
    Quillo* const log = Started();
    log->LogDebug("not counted");
    log->LogDesignError("m");
    for (int i = 0; i < 300; ++i) log->LogFatal("m");
    log->SetDebugMode(1);
    for (int i = 0; i < 5; ++i) log->LogInfo("");
    for (int i = 0; i < 3; ++i) log->LogDebug("m");

    // A byte per level, level 8 on top: 300 fatals stop at 0xFF, one design error gives 01 and
    // three debug messages 03. The first LogDebug came before debug mode. Info has its own
    // counter, and the lowest byte stays 0.
    EXPECT_EQ(log->GetPackedCounts(), 0xFF00'0001'0000'0300);
    EXPECT_EQ(log->GetInfoCount(), 5);
    // Valid levels run from 1 to 8.
    for (const int level : {-1, 0, 9}) EXPECT_EQ(log->GetLevelCount(level), 0);
    EXPECT_THAT(g_pFakes->events.Take(), IsEmpty());  // No box outside debug mode.

    log->ResetLevelCounts();
    log->LogFatal("m");
    EXPECT_EQ(log->GetPackedCounts(), 0x0100'0000'0000'0000U);
    EXPECT_EQ(log->GetInfoCount(), 0);
}

TEST_F(Levels, CaptionKeeps29Characters) {
    Started()->SetDebugMode(1);
    // 40 characters are cut to 29, a percent sign is kept as text, and null means an empty
    // caption.
    const std::pair<const char*, std::string> cases[] = {
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678"},
        {"50%s", "50%s"},
        {nullptr, ""},
    };
    for (const auto& [caption, kept] : cases) {
        GetLog()->SetCaption(caption);
        GetLog()->LogDesignError("m");
        EXPECT_THAT(g_pFakes->events.Take(), ElementsAre("box " + kept + "-DesignError: m"));
    }
}

TEST_F(Levels, AHookThatRaisesExceptionGetsTheRawFormatNext) {
    const auto hook = [](void* errorLog, std::int32_t, const char* text) {
        // The line is in the error log before the hook hears of it.
        EXPECT_THAT(ReadMessages(static_cast<char*>(errorLog)).back(), EndsWith(text));
        // This type is not caught inside, so it escapes at once and no raw line is written.
        if (text[0] == 'o') throw std::runtime_error("passes");
        // "first 1" raises once, and the second call with "first %d" goes through, so nothing
        // leaves LogError. Texts starting with "a" raise on both calls, and the second exception
        // escapes.
        if (text[0] == 'a' || std::strcmp(text, "first 1") == 0) throw Exception("caught");
    };
    Quillo* const log = Started();
    log->SetLevelHook({hook, const_cast<char*>(ErrorLog)});
    log->LogError("first %d", 1);
    EXPECT_THROW(log->LogError("always %d", 2), Exception);
    EXPECT_THROW(log->LogError("other %d", 3), std::runtime_error);
    log->SetLevelHook({nullptr, log});
    log->LogError("also unhooked");

    // The two raw lines add no count: four calls, six lines.
    EXPECT_EQ(log->GetErrorCount(), 4);
    EXPECT_THAT(ReadMessages(ErrorLog),
                ElementsAre("Error:() first 1", "Error:() first %d", "Error:() always 2",
                            "Error:() always %d", "Error:() other 3", "Error:() also unhooked"));
}

TEST_F(Levels, AStackThatCannotBeTakenLeavesTheMessageAlone) {
    g_pFakes->callStack = []() -> std::unique_ptr<TEurekaStackList> { throw Exception("none"); };
    Started()->Error("m");
    Log_Free();
    // The message must reach both logs, only without an OutputStack entry.
    EXPECT_THAT(ReadMessages(MainLog), ElementsAre("Error: () m"));
    EXPECT_THAT(ReadMessages(ErrorLog), ElementsAre("Error: () m"));
}

}  // namespace
