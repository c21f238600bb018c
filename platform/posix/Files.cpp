// Windows refuses to rename a file that another process has open. Here the same comes from
// flock: every open log holds a shared lock, and a rename needs the exclusive one.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Threads.h"
#include "platform/posix/Shields.h"

namespace Platform {

const char PathSeparator = '/';
const int OutOfMemoryCode = ENOMEM;

namespace {

constexpr mode_t FileMode = 0666;
constexpr mode_t FolderMode = 0777;
/// A rename holds its lock for microseconds. Whoever holds it this long is not a logger.
constexpr int LockPatienceMs = 1000;

/// Unlocks first: a child between fork and exec would otherwise keep the lock.
void UnlockAndClose(int file) {
    const TCancelShield shield;
    flock(file, LOCK_UN);
    close(file);
}

/// Never as a standard stream that the host has closed: its output would end up in the log.
int OpenForAppending(const char* path, int flags = 0) {
    const int file =
        TEMP_FAILURE_RETRY(open(path, O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | flags, FileMode));
    if (file < 0 || file > STDERR_FILENO) return file;
    const int moved = fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(file);
    return moved;
}

/// False when the file was renamed between our opening and our locking it.
bool IsStillAt(int file, const char* path) {
    struct stat opened = {};
    struct stat named = {};
    return fstat(file, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

/// A file system without locks refuses nothing.
bool IsLockRefused(int file, int kind) {
    return flock(file, kind | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool RenameWithoutReplacing(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // Network file systems lack the flag; a link never replaces a file either.
    return (errno == EINVAL || errno == ENOSYS) && link(from, to) == 0 && unlink(from) == 0;
}

TWriteResult Write(int file, std::string_view bytes) {
    const ssize_t written = TEMP_FAILURE_RETRY(write(file, bytes.data(), bytes.size()));
    if (written < 0) return {0, errno};
    return {static_cast<std::size_t>(written), 0};
}

}  // namespace

std::string_view ExtractFilePath(std::string_view path) {
    return path.substr(0, path.rfind(PathSeparator) + 1);  // npos + 1 is 0
}

bool DirectoryExists(const char* folder) {
    struct stat status = {};
    return stat(folder, &status) == 0 && S_ISDIR(status.st_mode);
}

void CreateDir(const char* folder) {
    if (mkdir(folder, FolderMode) == 0) return;
    const int error = errno;
    if (DirectoryExists(folder)) return;
    char buffer[128];
    throw Exception(strerror_r(error, buffer, sizeof buffer));
}

bool RenameFile(const char* from, const char* to) {
    const TCancelShield shield;
    const int file = OpenForAppending(from);
    if (file < 0) return false;
    const bool renamed =
        !IsLockRefused(file, LOCK_EX) && IsStillAt(file, from) && RenameWithoutReplacing(from, to);
    UnlockAndClose(file);
    return renamed;
}

void TFile::Open(const char* path) {
    const TCancelShield shield;
    rlimit limit{};
    m_bSizeLimited = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;

    for (int waitedMs = 0;; ++waitedMs) {
        Close();
        const int file = OpenForAppending(path, O_CREAT);
        if (file < 0) return;
        m_hNative = file;
        m_bLockPending = IsLockRefused(file, LOCK_SH);
        if (!m_bLockPending && IsStillAt(file, path)) return;
        if (waitedMs == LockPatienceMs) return;  // The lines matter more than the lock.
        SleepFor(1);
    }
}

void TFile::Close() {
    if (IsOpen()) UnlockAndClose(static_cast<int>(m_hNative));
    m_hNative = NoFile;
}

TWriteResult TFile::Append(std::string_view bytes) {
    const int file = static_cast<int>(m_hNative);
    if (m_bLockPending) m_bLockPending = IsLockRefused(file, LOCK_SH);
    if (m_bSizeLimited) {
        const TWriteSignalShield shield;
        return Write(file, bytes);
    }
    // The shield costs several system calls, so only a process with a limit pays for it. A limit
    // that was set after the open is noticed only if it cuts a line short.
    const TWriteResult result = Write(file, bytes);
    m_bSizeLimited = result.written < bytes.size();
    return result;
}

std::optional<char> TFile::ByteAt(std::uint64_t offset) const {
    const TCancelShield shield;
    char byte = 0;
    if (TEMP_FAILURE_RETRY(pread(static_cast<int>(m_hNative), &byte, 1, offset)) != 1)
        return std::nullopt;
    return byte;
}

std::optional<std::uint64_t> TFile::Size() const {
    struct stat status = {};
    if (fstat(static_cast<int>(m_hNative), &status) != 0) return std::nullopt;
    return status.st_size;
}

}  // namespace Platform
