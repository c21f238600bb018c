// How a line reaches its file: through the queue and the writer thread to the main log, and at
// once to the error log.
#include <algorithm>
#include <charconv>

#include "logger/TQuillo.h"
#include "logger/common/Commfunc.h"
#include "logger/common/Commplus.h"
#include "platform/DateTime.h"

namespace {

constexpr int IdleSleepMs = 2;

/// "%s\t%s\t%d\t%d\t%s" of prefix, time, process id, thread id and text, and the line end. It is
/// left in pieces, so that the text is copied once, straight to where it is going.
class TLogLine {
public:
    TLogLine(const AnsiString& prefix, std::int32_t processId, const AnsiString& text) {
        char* end = m_szMiddle;
        *end++ = '\t';
        end = WriteDateTimeText(Platform::CurrentDateTime(Platform::prSecond), end);
        for (const std::int32_t id : {processId, Platform::CurrentThreadId()}) {
            *end++ = '\t';
            end = std::to_chars(end, end + MaxIdLength, id).ptr;
        }
        *end++ = '\t';
        // As with "%s", the text ends at its first zero.
        m_Pieces = {View(prefix), {m_szMiddle, end}, text.c_str(), LineEnd};
    }
    TLogLine(const TLogLine&) = delete;
    TLogLine& operator=(const TLogLine&) = delete;

    TPieces Pieces() const { return m_Pieces; }

private:
    static constexpr std::size_t MaxIdLength = 11;

    char m_szMiddle[MaxDateTimeTextLength + 2 * MaxIdLength + sizeof "\t\t\t\t"];
    std::array<std::string_view, 4> m_Pieces;
};

}  // namespace

void TQuillo::Start(AnsiString folder, AnsiString name) {
    {
        const TLockObj state(m_csState);
        SetLogRoot(folder);
        m_sErrorRoot = folder;
    }
    SetFileName(name);
    m_hThread.Resume();
}

std::int32_t TQuillo::GetQueueLength() {
    return static_cast<std::int32_t>(std::min<std::size_t>(m_qLines.Length(), INT32_MAX));
}

void TQuillo::EnqueueLine(const AnsiString& prefix, const AnsiString& text) {
    try {
        const TLogLine line(prefix, m_nProcessId, text);
        const TLockObj state(m_csState);
        m_qLines.Push(line.Pieces());
    } catch (...) {
        OutputDebugFormat("Thread:%d LeaveCriticalSection,log=%s", Platform::CurrentThreadId(),
                          text.c_str());
    }
}

/// The oldest line with its line end, valid until the next call; empty when there is none.
std::string_view TQuillo::TakeLine() {
    if (!m_qLines.HasClaimed() || m_bWriterMustWait) {
        const TLockObj state(m_csState);
        m_bWriterMustWait = false;
        m_qLines.Claim();
    }
    return m_qLines.Take();
}

bool TQuillo::WriteLine(std::string_view line) {
    const TLockObj file(m_csFile);
    if (line.empty()) return true;
    if (const std::string_view path = m_hFile.FailedPath(); !path.empty()) {
        EnsureFolder(Join({Platform::ExtractFilePath(path)}));
    }
    const std::optional<int> error = m_hFile.Write(line);
    if (error) OutputDebugFormat("WriteFile failed!LastError = %d", *error);
    return !error;
}

std::uint32_t TQuillo::WriterThread(void* logger) {
    auto& self = *static_cast<TQuillo*>(logger);
    for (;;) {
        // Read before the queue, so that no line pushed before Log_Free is left behind.
        const bool running = self.m_bRunning;
        try {
            if (const std::string_view line = self.TakeLine(); !line.empty()) {
                self.WriteLine(line);
            } else if (running) {
                self.CheckRotation();
                Platform::SleepFor(IdleSleepMs);
            } else {
                return 0;
            }
        } catch (...) {
            ++self.m_nFailureTotal;
        }
    }
}

void TQuillo::WriteFatalErrorFile(const AnsiString& prefix, const AnsiString& text) {
    {
        // One hold for both: a SetFileName between the read and the switch would be undone.
        // The switch also makes the folder, should the write have to retry a failed open.
        const TLockObj state(m_csState);
        SetErrorFileName(m_sErrorBaseName);
    }

    std::optional<int> error;
    try {
        const AnsiString line = Join(TLogLine(prefix, m_nProcessId, text).Pieces());
        const TLockObj file(m_csErrorFile);
        error = m_hErrorFile.Write(View(line));
    } catch (const std::bad_alloc&) {
        // Nothing else is raised here, but for a thread's cancellation, which has to pass.
        error = Platform::OutOfMemoryCode;
    }
    if (!error) return;
    ++m_nFailureTotal;
    OutputDebugFormat("WriteFatalErrorFile fail:GetLastError() = %d", *error);
}
