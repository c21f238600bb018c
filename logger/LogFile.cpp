#include "logger/LogFile.h"

#include "logger/common/Commfunc.h"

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
    const bool renamed = !m_sPath.IsEmpty() && !finishedPath.IsEmpty() &&
                         Platform::RenameFile(m_sPath.c_str(), finishedPath.c_str());
    if (renamed && m_sTornPath == m_sPath) m_sTornPath = {};
    m_sPath = path;
    m_File.Open(m_sPath.c_str());
}

std::optional<int> TLogFile::Write(std::string_view line) {
    if (!FailedPath().empty()) m_File.Open(m_sPath.c_str());

    const bool torn = !m_sTornPath.IsEmpty() && m_sTornPath == m_sPath;
    const AnsiString behindLineEnd = torn ? Join({LineEnd, line}) : AnsiString();
    const std::string_view bytes = torn ? View(behindLineEnd) : line;

    const auto [written, error] = m_File.Append(bytes);
    const bool endsAtLine = written == bytes.size() || written == bytes.size() - line.size();
    if (written != 0 && !endsAtLine) {
        m_sTornPath = m_sPath;
    } else if (written != 0 && torn) {
        m_sTornPath = {};
    }
    if (error == 0 && written == bytes.size()) return std::nullopt;
    return error;
}
