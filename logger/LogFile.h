#pragma once

#include "platform/Files.h"

inline constexpr std::string_view LineEnd = "\r\n";

/// Creates a log's folder if it is missing. A failure goes to the debug channel and no further.
void EnsureFolder(const AnsiString& folder);

/// One of the two logs: a file that takes whole lines, and recovers from failed opens and short
/// writes. The owner holds one lock around every call.
class TLogFile {
public:
    /// Leaves the present file for the one at `path`, and renames it to `finishedPath` unless that
    /// is empty. Nothing here raises, and a failure to open shows at the next write.
    void Switch(const AnsiString& path, const AnsiString& finishedPath = {});

    /// The path whose open has failed; empty while the file is open or none has been named.
    std::string_view FailedPath() const { return m_File.IsOpen() ? "" : View(m_sPath); }

    /// Writes the line with one call, after another try at an open that has failed. Gives nothing
    /// when all of the line was written, and otherwise the system's error code.
    std::optional<int> Write(std::string_view line);

    std::optional<std::uint64_t> Size() const { return m_File.Size(); }
    void Close() { m_File.Close(); }

private:
    void Open();

    Platform::TFile m_File;
    AnsiString m_sPath;
    bool m_bTorn = false;  ///< A short write has left the file ending in part of a line.
};
