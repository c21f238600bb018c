// Paths, folders, and files that are only ever appended to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Text.h"

namespace Platform {

/// What stands between the folders of a path that we build.
extern const char PathSeparator;
/// The system's error code for want of memory.
extern const int OutOfMemoryCode;

/// A path up to and including what ends its last folder or drive, and what follows that.
std::string_view ExtractFilePath(std::string_view path);
std::string_view ExtractFileName(std::string_view path);
AnsiString ChangeFileExt(std::string_view path, std::string_view extension);

bool DirectoryExists(const char* folder);
/// Creates one folder. Raises Exception with the system's reason unless it exists afterwards.
void CreateDir(const char* folder);
/// Creates every missing folder of a path, or raises Exception.
void ForceDirectories(const AnsiString& folder);

/// Never replaces a file, and is refused while a TFile of any process has `from` open.
bool RenameFile(const char* from, const char* to);

struct TWriteResult {
    std::size_t written;
    int error;  ///< The system's code; 0 also for a short write that the system calls a success.
};

/// A file that other processes may read and append to at the same time.
class TFile {
public:
    TFile() = default;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile() { Close(); }

    /// Opens the file or creates it. IsOpen tells whether that worked.
    void Open(const char* path);
    void Close();
    bool IsOpen() const { return m_hNative != NoFile; }

    /// One write call. With no file open it fails as the system fails for a bad handle.
    TWriteResult Append(std::string_view bytes);
    std::optional<std::uint64_t> Size() const;
    std::optional<char> ByteAt(std::uint64_t offset) const;

private:
    static constexpr std::intptr_t NoFile = -1;

    std::intptr_t m_hNative = NoFile;
    // POSIX only:
    [[maybe_unused]] bool m_bSizeLimited = false;  ///< The process may have a limit on file sizes.
    [[maybe_unused]] bool m_bLockPending = false;  ///< Another program held the file at the open.
};

}  // namespace Platform
