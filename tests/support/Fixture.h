#pragma once

#include <gmock/gmock.h>

#include <filesystem>

#include "logger/TQuillo.h"
#include "tests/support/Fakes.h"

namespace fs = std::filesystem;

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// One entry of a log, which may span several lines of the file.
struct TEntry {
    std::string prefix, time, process, thread, text;
};

std::string ReadFile(const fs::path& path);
TTexts Split(const std::string& text, const std::string& separator);
/// Fails the test unless the file is made of whole entries.
std::vector<TEntry> ReadEntries(const fs::path& path);
/// "prefix text" for each entry, or "OutputStack" alone.
TTexts ReadMessages(const fs::path& path);

/// For what the writer thread does on its own. Fails the test if it takes half a minute.
void WaitUntil(const std::function<bool()>& condition);

/// Runs a test in an empty folder of its own, with fresh fakes: at 2024-05-07 13:42:09.123, and
/// without a console.
class TLoggerTest : public testing::Test {
protected:
    /// The files that Started opens, and the main log's name once it is finished.
    static constexpr const char* MainLog = "logs/2024-05/app_Log/07/app(2024-05-07-13).txt";
    static constexpr const char* FinishedLog = "logs/2024-05/app_Log/07/app(2024-05-07-13).log";
    static constexpr const char* ErrorLog = "logs/2024-05/app_ErrorLog/07/2024-05-07-13.log";

    TLoggerTest() { Reset(); }
    ~TLoggerTest() override;

    /// As before the test, for the next case of a table.
    void Reset();

    /// The logger, started under "logs/" with the base name "app".
    static Quillo* Started();
    static void SetClock(const Platform::TDateTimeParts& time);
    static void SetHour(int hour) { SetClock({2024, 5, 7, hour, 0, 0, 0}); }

    /// Every file below the test's folder, sorted, with "/" between folders.
    static TTexts Files();
    /// All error logs as one text: a real clock may pass an hour at any moment.
    static std::string ReadErrorLogs();
    /// The path with this system's separator.
    static std::string Native(std::string path);

private:
    const fs::path m_Home = fs::current_path();
    fs::path m_Folder;
};
