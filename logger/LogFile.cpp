#include "logger/LogFile.h"

#include "logger/common/Commfunc.h"
#include "platform/Threads.h"

void EnsureFolder(const AnsiString& folder) {
    try {
        Platform::ForceDirectories(folder);
    } catch (const Exception& failure) {
        OutputDebugFormat("Create %s failed!Exception:%s", folder.c_str(), failure.Message.c_str());
    }
}

void TLogFile::Switch(const AnsiString& path, const AnsiString& finishedPath) {
    // Renamed only after closing: an open log is never renamed, whoever holds it.
    m_File.Close();
    if (!m_sPath.IsEmpty() && !finishedPath.IsEmpty()) {
        Platform::RenameFile(m_sPath.c_str(), finishedPath.c_str());
    }
    m_sPath = path;
    Open();
}

void TLogFile::Open() {
    m_File.Open(m_sPath.c_str());
    // The short write may have been before a switch or a restart.
    const std::uint64_t size = m_File.Size().value_or(0);
    const auto lacks = [&](char byte, std::uint64_t fromEnd) {
        return size < fromEnd || m_File.ByteAt(size - fromEnd).value_or(byte) != byte;
    };
    m_bTorn = size != 0 && (lacks('\r', 2) || lacks('\n', 1));
    if (m_bTorn) {
        // Or another process is in the middle of a line, and about to finish it.
        Platform::SleepFor(1);
        m_bTorn = m_File.Size() == size;
    }
}

std::optional<int> TLogFile::Write(std::string_view line) {
    if (!FailedPath().empty()) Open();

    const AnsiString behindLineEnd = m_bTorn ? Join({LineEnd, line}) : AnsiString();
    const std::string_view bytes = m_bTorn ? View(behindLineEnd) : line;
    const auto [written, error] = m_File.Append(bytes);
    const std::size_t lineStart = bytes.size() - line.size();
    if (written != 0) m_bTorn = written != lineStart && written != bytes.size();
    if (error == 0 && written == bytes.size()) return std::nullopt;
    return error;
}
