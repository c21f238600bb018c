/*
 * Gives a test its scratch folder and turns the log files found there back into entries. Text
 * flows from ReadFile through Split into ReadEntries, and ReadMessages shortens the result for
 * comparison. Reset and the destructor call Log_Free first, because a running writer thread still
 * uses g_pFakes and the folder that they then replace or remove.
 */
#include "tests/support/Fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

std::string ReadFile(const fs::path& path) {
    std::ostringstream bytes;
    // A file that cannot be opened adds nothing, so it reads as empty.
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

TTexts Split(const std::string& text, const std::string& separator) {
    TTexts parts;
    for (std::size_t start = 0; start < text.size();) {
        // The text's end closes the last part, so a trailing separator adds no empty one: "a,b,"
        // split at commas gives a and b.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return parts;
}

std::vector<TEntry> ReadEntries(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << path;
    std::vector<TEntry> entries;
    bool inStack = false;
    for (const std::string& line : Split(bytes, "\r\n")) {
        if (inStack) {
            entries.back().text += "\r\n" + line;
            // An empty line ends the stack.
            inStack = !line.empty();
            continue;
        }
        // The added tab keeps an empty text as a fifth field, which Split would otherwise drop.
        const TTexts fields = Split(line + "\t", "\t");
        if (fields.size() != 5) {
            ADD_FAILURE() << "Not a log line in " << path << ": " << line;
            continue;
        }
        entries.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        inStack = fields[0] == "OutputStack" && !fields[4].empty();
    }
    return entries;
}

TTexts ReadMessages(const fs::path& path) {
    TTexts messages;
    for (const TEntry& entry : ReadEntries(path)) {
        messages.push_back(entry.prefix + (entry.prefix == "OutputStack" ? "" : " " + entry.text));
    }
    return messages;
}

void WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        // Returns from this function only; the test itself goes on.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Waited in vain";
        Platform::SleepFor(1);
    }
}

TLoggerTest::~TLoggerTest() {
    Log_Free();
    fs::current_path(m_Home);
    fs::remove_all(m_Folder);
}

void TLoggerTest::Reset() {
    Log_Free();
    g_pFakes = std::make_unique<TFakes>();
    fs::current_path(m_Home);
    // The process id keeps test programs that share a home folder apart.
    m_Folder = m_Home / ("scratch-" + std::to_string(Platform::CurrentProcessId()));
    fs::remove_all(m_Folder);
    fs::create_directory(m_Folder);
    fs::current_path(m_Folder);
}

Quillo* TLoggerTest::Started() {
    GetLog()->Start(Native("logs/").c_str(), "app");
    return GetLog();
}

void TLoggerTest::SetClock(const Platform::TDateTimeParts& time) {
    g_pFakes->now = Platform::JoinDateTime(time);
}

TTexts TLoggerTest::Files() {
    TTexts files;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        // Cuts off the leading "./".
        if (entry.is_regular_file()) files.push_back(entry.path().generic_string().substr(2));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string TLoggerTest::ReadErrorLogs() {
    std::string errors;
    for (const std::string& file : Files()) {
        if (file.find("_ErrorLog") != std::string::npos) errors += ReadFile(file);
    }
    return errors;
}

std::string TLoggerTest::Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', Platform::PathSeparator);
    return path;
}
