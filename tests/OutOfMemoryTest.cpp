// Replaces the test program's operator new and its heap for texts with ones that can be told to
// fail.
#include <climits>

#include "tests/support/Fixture.h"

namespace {

// Blocks handed out and not yet released, from operator new and from the heap for texts together,
// so a leak in either shows as a difference.
std::atomic<long> g_nLiveBlocks = 0;
std::atomic<long> g_nRequests = 0;
/// The numbers of the first and the last request that fail.
std::atomic<long> g_nFirstFailure = LONG_MAX;
// A request fails when its number lies between the two bounds, both included. Setting the first to
// LONG_MAX is enough to stop the failing, whatever the last one is.
std::atomic<long> g_nLastFailure = LONG_MAX;

void* Allocate(std::size_t size) {
    const long request = g_nRequests++;
    // A refused request is not counted as live, which matches Release, where a null block takes
    // nothing off the count.
    if (request >= g_nFirstFailure && request <= g_nLastFailure) return nullptr;
    ++g_nLiveBlocks;
    // malloc may answer null for a size of 0, which would look like a failure.
    return std::malloc(size != 0 ? size : 1);
}

[[gnu::noinline]] void Release(void* block) {
    if (block != nullptr) --g_nLiveBlocks;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size) {
    void* const block = Allocate(size);
    return block != nullptr ? block : throw std::bad_alloc();
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }

namespace {

struct TMessage {
    void (Quillo::*operation)(AnsiString, ...);
    AnsiString format;
    /// It marks a time or switches a file, where a lack of memory is allowed to reach the caller.
    bool mayThrow;
    bool threw = false;
};

class OutOfMemory : public TLoggerTest, public testing::WithParamInterface<bool> {
protected:
    OutOfMemory() { System::SetMemoryManager({Allocate, Release, {}, {}, {}, {}}); }

    template <class TStep>
    static bool Throws(TStep step) {
        bool threw = false;
        try {
            step();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        if (LocksHeld() != 0) std::abort();  // No assertion can be built without memory.
        return threw;
    }

    /// A logger's whole life. Makes no request of its own. False when there never was a logger.
    bool Live() {
        if (Throws(GetLog)) return false;
        Quillo* const log = GetLog();
        m_bStarted = !Throws([&] { log->Start(m_sRoot, m_sName); });
        for (TMessage& message : m_Messages) {
            log->SetDebugMode(message.operation == &Quillo::LogDebug ? 1 : 0);
            // The new hour before the last message, LogWarn, makes that call switch files, so the
            // requests made by a switch are swept too.
            if (&message == &m_Messages.back()) SetHour(14);
            message.threw = Throws([&] { (log->*message.operation)(message.format, 1); });
        }
        // This runs outside Throws, so a bad_alloc from it would fail the test.
        log->WarnCode(0, m_sCodeFormat, 1);
        Log_Free();
        return true;
    }

    bool m_bStarted = false;
    // Built with the fixture, before the sweep sets the request count to 0, so that Live does not
    // fail on texts of its own.
    const AnsiString m_sRoot = "logs/", m_sName = "app", m_sCodeFormat = "WarnCode.%d";
    // The angle brackets keep the mark of Info from being found inside that of LogInfo when the
    // output is searched. The widths stretch the lines from a few characters to 300,000.
    std::vector<TMessage> m_Messages{
        {&Quillo::Debug, "<Debug>%d", false},
        {&Quillo::Info, "<Info>%2000d", false},
        {&Quillo::Warn, "<Warn>%300000d", false},
        {&Quillo::PyError, "<PyError>%d", true},
        {&Quillo::Error, "<Error>%d", true},
        {&Quillo::Fatal, "<Fatal>%d", true},
        {&Quillo::LogInfo, "<LogInfo>%d", false},
        {&Quillo::LogDebug, "<LogDebug>%d", false},
        {&Quillo::LogPyWarn, "<LogPyWarn>%d", false},
        {&Quillo::LogDesignError, "<LogDesignError>%d", true},
        {&Quillo::LogPyError, "<LogPyError>%d", true},
        {&Quillo::LogError, "<LogError>%d", true},
        {&Quillo::LogFatal, "<LogFatal>%d", true},
        {&Quillo::LogWarn, "<LogWarn>%d", true},
    };
};

TEST_F(OutOfMemory, ALineThatCannotBeQueuedGoesToTheDebugChannel) {
    const AnsiString format = "order %d";
    Quillo* const log = GetLog();
    // The next request takes the number g_nRequests. If that is 10, the message's text gets number
    // 10 and succeeds, and number 11, needed to queue the line, fails.
    g_nFirstFailure = g_nLastFailure = g_nRequests + 1;  // The message's text comes first.
    log->Info(format, 42);
    g_nFirstFailure = LONG_MAX;
    EXPECT_THAT(g_pFakes->debugTexts.Take(),
                ElementsAre("Thread:" + std::to_string(Platform::CurrentThreadId()) +
                            " LeaveCriticalSection,log=order 42"));
    EXPECT_EQ(log->GetQueueLength(), 0);
}

TEST_F(OutOfMemory, LogFreeGivesBackWhatTheCallStackHasRead) {
    g_pFakes->onDebugText = [](const char*) {};
    ReleaseCallStackSymbols();
    const long liveBefore = g_nLiveBlocks;
#ifndef _WIN32
    // Shows that reading the call stack leaves counted blocks behind; without that, the equality
    // at the end would prove nothing about giving them back.
    GetCallStackByLevels(0, 2);
    EXPECT_GT(g_nLiveBlocks, liveBefore) << "libbacktrace's mappings are not being recorded";
#endif
    Live();
    EXPECT_EQ(g_nLiveBlocks, liveBefore);
}

using OutOfMemorySweep = OutOfMemory;
INSTANTIATE_TEST_SUITE_P(, OutOfMemorySweep, testing::Bool(),
                         [](const auto& info) { return info.param ? "ForGood" : "Once"; });

TEST_P(OutOfMemorySweep, AtEveryAllocationNothingBreaksLeaksOrIsLostInSilence) {
    std::string told;
    // Reserved up front so that collecting texts makes no request during a life; otherwise the
    // failure could strike the test's own string.
    told.reserve(1'000'000);
    std::mutex toldLock;

    // A first life without failure reads the debug information, once for the whole sweep.
    for (long failure = -1;; ++failure) {
        SCOPED_TRACE("request " + std::to_string(failure));
        Reset();
        told.clear();
        g_pFakes->keepSymbols = true;
        g_pFakes->onDebugText = [&](const char* text) {
            const std::lock_guard lock(toldLock);
            told.append(std::string_view(text).substr(0, 200));
        };

        const long liveBefore = g_nLiveBlocks;
        g_nRequests = 0;
        // Once fails a single request, ForGood that one and those after it. This bound is set
        // first because the next line is what starts the failing.
        g_nLastFailure = GetParam() ? LONG_MAX : failure;
        g_nFirstFailure = failure < 0 ? LONG_MAX : failure;
        const bool lived = Live();
        g_nFirstFailure = LONG_MAX;
        const long requests = g_nRequests;
        // What the first life reads stays loaded for the later ones, so its blocks are not
        // compared.
        if (failure < 0) continue;
        ASSERT_EQ(g_nLiveBlocks, liveBefore);
        if (!lived) continue;

        // Only a Start that failed leaves lines without a file, and each of those is reported.
        const bool hadNoFile = !m_bStarted && told.find("WriteFile failed!") != std::string::npos;
        // The name of an error log does not contain _Log, so a copy there is not enough: a message
        // must show in a main log or on the debug channel.
        for (const std::string& file : Files()) {
            if (file.find("_Log") != std::string::npos) told += ReadFile(file);
        }
        for (const TMessage& message : m_Messages) {
            const std::string_view name =
                View(message.format).substr(0, View(message.format).find('%'));
            ASSERT_TRUE(message.threw ? message.mayThrow
                                      : hadNoFile || told.find(name) != std::string::npos)
                << name;
        }
        // If a life makes 150 requests, numbered 0 to 149, failure 150 is not reached, and each
        // earlier number has had its turn.
        if (requests <= failure) {
            EXPECT_GT(failure, 100);
            break;
        }
    }
}

}  // namespace
