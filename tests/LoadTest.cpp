/*
 * Eight threads log numbered lines while the test's own thread keeps changing the hour, the file
 * name, the caption and the hook. The numbers include the lines that the hooks add on the same
 * thread. Afterwards the files are read in order, and a thread's numbers must run from 0 without a
 * gap up to the count it recorded. g_nChanges ties the two sides together by making the logging
 * threads wait for the changes.
 */
#include <map>
#include <thread>

#include "tests/support/Fixture.h"

namespace {

using Load = TLoggerTest;

constexpr int Threads = 8;
constexpr int LinesEach = 1500;

// Rounds of change finished so far. A thread at line i waits until this exceeds i / 50, so the
// last wait, at 1450, needs 30 rounds. The first wait also holds the threads until all eight
// exist, so no two of them share a thread id.
std::atomic<int> g_nChanges = 0;

/// The message number is the thread's own count, so order and loss both show in the numbers.
thread_local int t_nNextNumber = 0;

/// Two hooks with a context each: a mixed pair shows as the wrong context.
template <int Which>
void Hook(void* context, std::int32_t, const char*) {
    EXPECT_EQ(*static_cast<const int*>(context), Which);
    GetLog()->LogDesignError("%d", t_nNextNumber++);
}

void LogThroughBothFamilies(Quillo* log) {
    constexpr decltype(&Quillo::Info) Operations[] = {
        &Quillo::Info,    &Quillo::LogWarn,  &Quillo::Debug, &Quillo::LogError,
        &Quillo::PyError, &Quillo::LogDebug, &Quillo::Warn,  &Quillo::LogPyError};
    for (int i = 0; i < LinesEach; ++i) {
        const auto operation =
            i % 500 == 0 ? &Quillo::Error : Operations[i % std::size(Operations)];
        (log->*operation)("%d", t_nNextNumber++);
        // However the threads are scheduled, the changes fall between the lines.
        if (i % 50 == 0) WaitUntil([i] { return g_nChanges > i / 50; });
    }
}

TEST_F(Load, EveryLineIsWrittenOnceWholeAndInOrderWhileEverythingChanges) {
    static int contexts[] = {0, 1};
    const TLevelHook hooks[] = {{Hook<0>, &contexts[0]}, {Hook<1>, &contexts[1]}};
    Quillo* const log = GetLog();
    g_nChanges = 0;
    log->SetDebugMode(1);
    log->SetCaption("a");
    log->SetLevelHook(hooks[0]);
    log->Start("", "0000");

    std::map<std::string, int> logged;  // By thread id.
    std::mutex loggedLock;
    std::atomic<int> finished = 0;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < Threads; ++i) {
            threads.emplace_back([&] {
                LogThroughBothFamilies(log);
                const std::lock_guard lock(loggedLock);
                logged[std::to_string(Platform::CurrentThreadId())] = t_nNextNumber;
                ++finished;
            });
        }
        // Names and hours only ever rise, so the files sort in the order they were written.
        for (int change = 1; finished < Threads; g_nChanges = change++) {
            if (change < 400 && change % 2 == 0) g_pFakes->now += 1.0 / 24;
            // Adding 1000 keeps the names at four digits, from 1003 to 1399, so they sort as text
            // the way they do as numbers.
            if (change < 400 && change % 3 == 0)
                log->SetFileName(std::to_string(1000 + change).c_str());
            log->SetCaption(change % 2 == 0 ? "a" : "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
            log->SetLevelHook(hooks[change % 2]);
            Platform::SleepFor(1);
        }
    }
    EXPECT_EQ(log->GetFailureTotal(), 0);
    Log_Free();

    std::map<std::string, int> written;
    std::map<std::string, TTexts> errorsInMainLogs;
    std::map<std::string, TTexts> errorsInErrorLogs;
    for (const std::string& file : Files()) {
        const bool isErrorLog = file.find("_ErrorLog") != std::string::npos;
        for (const TEntry& entry : ReadEntries(file)) {
            const bool isStack = entry.prefix == "OutputStack";
            // The error logs must hold the same error lines and stacks as the main logs, per
            // thread and in order; pyError lines are left out of that comparison.
            if (isStack ||
                (entry.prefix.find("Error:") != std::string::npos && entry.prefix != "pyError:")) {
                (isErrorLog ? errorsInErrorLogs : errorsInMainLogs)[entry.thread].push_back(
                    entry.text);
            }
            if (isErrorLog || isStack) continue;
            // A thread not seen before starts at 0. A lost, doubled or swapped line breaks the
            // count here; a lost last line shows when the two maps are compared.
            ASSERT_EQ(entry.text, std::to_string(written[entry.thread]++)) << file;
        }
    }
    EXPECT_EQ(written, logged);
    EXPECT_GE(Files().size(), 20U);
    EXPECT_TRUE(errorsInErrorLogs == errorsInMainLogs);
    EXPECT_THAT(g_pFakes->events.Take(),
                Each(testing::AnyOf(StartsWith("box a-"),
                                    StartsWith("box " + std::string(29, 'b') + "-"))));
}

}  // namespace
