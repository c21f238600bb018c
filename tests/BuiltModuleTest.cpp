// The module as it ships, loaded into this process: the real clock and the real call stack.
#include <ctime>
#include <thread>

#include "tests/support/Fixture.h"
#include "tests/support/Loader.h"

// Outside the unnamed namespace, so that the debug information has their full names.
namespace Shop {

// The call of Error stands three lines below. The stack test expects this number in the host's
// row, so the distance must be kept when the function changes.
constexpr int LineOfTheCall = __LINE__ + 3;
// Recurses to the given depth and logs one error at the bottom, so a depth of 300 puts 301 frames
// on the stack. The volatile result is read after the call, which rules out a tail call that would
// drop the frames.
[[gnu::noinline]] int Ship(Quillo* log, int depth) {
    volatile int keepsTheFrame = depth > 0 ? Ship(log, depth - 1) : 0;
    if (depth == 0) log->Error("failed");
    return keepsTheFrame;
}

}  // namespace Shop

namespace {

class BuiltModule : public TLoggerTest {
protected:
    BuiltModule() { m_pLog->SetConsoleLevels({}); }
    // The logger runs the module's code, so it is freed first.
    ~BuiltModule() override {
        m_Module.Log_Free();
        m_Module.Unload();
    }

    void* const* Table() const { return *reinterpret_cast<void* const* const*>(m_pLog); }

    /// Calls entry `number` of the table, counted from 1, knowing nothing of the class.
    template <class TResult = void, class... TArguments>
    TResult Call(int number, TArguments... arguments) {
        // Entry 1 is element 0. The object is passed as a plain first argument, which is where the
        // functions of this table expect it.
        return reinterpret_cast<TResult (*)(void*, TArguments...)>(Table()[number - 1])(
            m_pLog, arguments...);
    }

    template <class... TCode>
    void Log(int number, TCode... code) {
        // The text carries the entry's own number: Log(24) writes "24 0.5", so a message that came
        // through the wrong entry shows.
        reinterpret_cast<void (*)(void*, TCode..., AnsiString, ...)>(Table()[number - 1])(
            m_pLog, code..., "%d %.1f", number, 0.5);
    }

    /// The entries of all main or all error logs: the real clock may pass an hour at any moment.
    static std::vector<TEntry> Entries(const char* folderSuffix) {
        std::vector<TEntry> entries;
        for (const std::string& file : Files()) {
            if (file.find(folderSuffix) == std::string::npos) continue;
            for (const TEntry& entry : ReadEntries(file)) entries.push_back(entry);
        }
        return entries;
    }

    static std::vector<TTexts> Stacks() {
        std::vector<TTexts> stacks;
        for (const TEntry& entry : Entries("_ErrorLog")) {
            if (entry.prefix == "OutputStack") stacks.push_back(Split(entry.text, "\r\n"));
        }
        return stacks;
    }

    const TModule m_Module{QUILLO_MODULE};
    Quillo* const m_pLog = m_Module.GetLog();
};

TEST_F(BuiltModule, OperationNIsEntryN) {
    // Messages, and the settings that show in them.
    Call(2, AnsiString("early"));
    EXPECT_THAT(Call<const char*>(21), HasSubstr("early("));
    Call(41, 1);
    // Debug mode is on for this message only, so of the two through entry 24 just one reaches the
    // file.
    Log(24);
    Call(41, 0);
    Call(11, 1);  // Would have turned debug mode on again, were it any other entry with an int.
    Log(24);
    Call(10, std::uint8_t{0});
    Call(42, "caption");
    TRecord hooked;
    Call(49, TLevelHook{[](void* record, std::int32_t, const char* text) {
                            static_cast<TRecord*>(record)->Add(text);
                        },
                        &hooked});
    for (const int number : {3, 4, 5, 6, 7, 8, 23, 25, 26, 27, 28, 29, 30}) Log(number);
    Call(9, std::uint8_t{0});
    for (const int number : {12, 13, 14}) Log(number, 99);
    // With the file levels emptied by entry 9 these lines are not written, but they still count:
    // entry 7 ran three times and entry 8 twice, so the two totals cannot be mistaken for each
    // other.
    for (const int number : {3, 7, 7, 8}) Log(number);
    EXPECT_THAT(hooked.Take(), ElementsAre("28 0.5", "29 0.5", "30 0.5"));
    EXPECT_EQ(Call<int>(16), 2);
    EXPECT_EQ(Call<int>(17), 3);
    EXPECT_EQ(Call<int>(18), 0);
    EXPECT_GT(Call<double>(19), 45'000);
    // Seventeen messages wait in the queue, and the stacks of entries 7 and 8 make nineteen.
    EXPECT_EQ(Call<int>(20), 19);

    // Levels 2 to 8 have a byte each and were logged once. The lowest byte stays 0, although entry
    // 23 ran too.
    EXPECT_EQ(Call<std::uint64_t>(40), 0x0101'0101'0101'0100U);
    Call(15, AnsiString("logs"), AnsiString("app"));
    Call(1);
    TTexts messages;
    for (const TEntry& entry : Entries("app_Log")) {
        if (entry.prefix != "OutputStack") messages.push_back(entry.prefix + " " + entry.text);
    }
    EXPECT_THAT(messages, ElementsAre("Debug:() 24 0.5", "Debug: 3 0.5", "Info:() 4 0.5",
                                      "warn: 5 0.5", "pyError: 6 0.5", "Error: () 7 0.5",
                                      "Fatal: () 8 0.5", "Info:() 23 0.5", "PyWarn:() 25 0.5",
                                      "Warn:() 26 0.5", "DesignError:() 27 0.5",
                                      "PyError:() 28 0.5", "Error:() 29 0.5", "Fatal:() 30 0.5",
                                      "warn: 12 0.5", "Info:() 13 0.5", "pyError: 14 0.5"));
}

TEST_F(BuiltModule, MarksAndCountersAreAtTheirEntries) {
    for (const int mark : {44, 46, 48}) {
        EXPECT_EQ(Call<AnsiString>(mark - 1).Length(), 0U);
        Call(mark);
        // 19 characters are the length of a time such as 2024-05-07T14:00:00.
        EXPECT_EQ(Call<AnsiString>(mark - 1).Length(), 19U);
    }
    Call(15, AnsiString(), AnsiString("app"));
    for (int level = llInfo; level <= llFatal; ++level) {
        Call(22);
        // LogDebug counts in debug mode only, and in that mode levels 5 to 8 would open a real
        // message box and hold up the test.
        Call(41, level == llDebug ? 1 : 0);
        Log(22 + level);
        for (int other = llInfo; other <= llFatal; ++other) {
            EXPECT_EQ(Call<int>(30 + other), other == level ? 1 : 0);
            EXPECT_EQ(Call<int>(39, other), other == level ? 1 : 0);
        }
    }
}

// The hook raises for "raw 1", which the module catches; it then calls the hook with the raw
// format, and that second exception reaches the host.
TEST_F(BuiltModule, AHostsExceptionIsCaughtInsideOnceAndThenComesBackOut) {
    m_pLog->SetLevelHook(
        {[](void*, std::int32_t, const char* text) { throw Exception(text); }, nullptr});
    try {
        m_pLog->LogError("raw %d", 1);
        FAIL();
    } catch (const Exception& second) {
        EXPECT_STREQ(second.Message.c_str(), "raw %d");
    }
}

TEST_F(BuiltModule, LinesCarryTheLocalTime) {
    const auto systemTime = [] {
        const std::time_t now =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
        return std::string(text);
    };
    const std::string before = systemTime();
    m_pLog->LogError("now");
    const std::string after = systemTime();
    // Times in this form sort as text, so the line's time can be checked against the readings
    // before and after the call.
    EXPECT_THAT(Entries("_ErrorLog").at(0).time, AllOf(testing::Ge(before), testing::Le(after)));
}

TEST_F(BuiltModule, TheStackStartsAtTheHostsCallOnEveryThread) {
    {
        // Leaving this block joins the four threads before the files are read.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i) threads.emplace_back(Shop::Ship, m_pLog, 0);
    }
    const std::string hostRow =
        R"(#1 0x\w+ quillo_tests.*\+0x\w+ Shop::Ship.* at .*BuiltModuleTest\.cpp:)" +
        std::to_string(Shop::LineOfTheCall);
    ASSERT_EQ(Stacks().size(), 4U);
    for (const TTexts& rows : Stacks()) {
        EXPECT_THAT(rows.at(0), HasSubstr("Quillo::Error"));
        EXPECT_THAT(rows.at(1), testing::MatchesRegex(hostRow));
    }
}

TEST_F(BuiltModule, ADeepStackEndsAfter200Rows) {
    Shop::Ship(m_pLog, 300);
    EXPECT_EQ(Stacks().at(0).size(), 200U);
}

TEST_F(BuiltModule, TheStackNamesAPlugInThatWasLoadedAfterTheFirstError) {
    // This stack is taken before the plug-in is loaded, so the second one is right only if the
    // known modules are brought up to date.
    m_pLog->Error("first");
    const TModule plugIn(QUILLO_PLUG_IN);
    plugIn.Find<void(Quillo*)>("FailInPlugIn")(m_pLog);
    plugIn.Unload();
    EXPECT_THAT(Stacks().at(1).at(1), AllOf(HasSubstr("FailInPlugIn"), HasSubstr("PlugIn.cpp:")));
    // The logger still holds the base name that the plug-in made, and releases it at Log_Free.
    EXPECT_FALSE(plugIn.IsLoaded());
}

}  // namespace
