#include "platform/Host.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "platform/posix/Shields.h"

namespace Platform {
namespace {

/// Past stdio, so as to leave the orientation and the error flag of the host's stream alone.
void WriteStream(std::FILE* stream, std::initializer_list<std::string_view> pieces) {
    const TWriteSignalShield shield;
    const std::unique_ptr<std::FILE, void (*)(std::FILE*)> unlock(stream, funlockfile);
    flockfile(stream);
    std::fflush(stream);  // What the host wrote earlier comes first.
    for (std::string_view rest : pieces) {
        while (!rest.empty()) {
            const ssize_t written =
                TEMP_FAILURE_RETRY(write(fileno(stream), rest.data(), rest.size()));
            if (written <= 0) return;
            rest.remove_prefix(written);
        }
    }
}

}  // namespace

AnsiString ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0) return program_invocation_name;

    // The kernel adds this once an upgrade has replaced the file; the logs keep their name.
    constexpr std::string_view Replaced = " (deleted)";
    std::string_view path(buffer, length);
    if (path.ends_with(Replaced)) path.remove_suffix(Replaced.size());
    return Join({path});
}

void WriteDebugChannel(const char* text) {
    const TCancelShield shield;
    syslog(LOG_DEBUG, "%s", text);
}

bool HasConsoleWindow() {
    const int terminal =
        TEMP_FAILURE_RETRY(open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (terminal >= 0) close(terminal);
    return terminal >= 0;
}

void WriteStandardOutput(const char* text) { WriteStream(stdout, {text}); }

void ShowErrorBox(const char* title, const char* text) {
    WriteStream(stderr, {title, ": ", text, "\n"});
}

}  // namespace Platform
