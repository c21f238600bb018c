/*
 * Implements the path, folder and file operations on the ANSI Win32 calls. TFile keeps its handle
 * as an integer, which Handle turns back for each call, so Append, ByteAt and Size need an Open
 * that succeeded. CreateDir throws its failure, while Append and the queries hand theirs back as
 * results.
 */
#include "platform/Files.h"

#include <windows.h>

namespace Platform {

const char PathSeparator = '\\';
const int OutOfMemoryCode = ERROR_NOT_ENOUGH_MEMORY;

namespace {

HANDLE Handle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

std::string_view ExtractFilePath(std::string_view path) {
    // One past the last separator, which the result therefore keeps: "C:\logs\a.log" gives
    // "C:\logs\", "C:a.log" gives "C:", and a bare name gives an empty view.
    std::size_t end = 0;
    // In some code pages the second byte of a character can be that of a backslash.
    for (std::size_t i = 0; i < path.size(); i += IsDBCSLeadByte(path[i]) != FALSE ? 2 : 1) {
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') end = i + 1;
    }
    return path.substr(0, end);
}

bool DirectoryExists(const char* folder) {
    const DWORD attributes = GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreateDir(const char* folder) {
    if (CreateDirectoryA(folder, nullptr) != FALSE) return;
    // Saved first, because the call in DirectoryExists can overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (DirectoryExists(folder)) return;
    char reason[256];
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, error, 0, reason, sizeof reason, nullptr);
    throw Exception({reason, length});
}

bool RenameFile(const char* from, const char* to) { return MoveFileA(from, to) != FALSE; }

void TFile::Open(const char* path) {
    Close();
    // Deletion is not shared, which is what refuses another process's rename.
    m_hNative = reinterpret_cast<std::intptr_t>(
        CreateFileA(path, FILE_READ_DATA | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void TFile::Close() {
    if (IsOpen()) CloseHandle(Handle(m_hNative));
    m_hNative = NoFile;
}

// Open asked for append access without general write access, so the system puts the bytes at the
// current end of the file, even when other processes write to it too.
TWriteResult TFile::Append(std::string_view bytes) {
    DWORD written = 0;
    const BOOL succeeded = WriteFile(Handle(m_hNative), bytes.data(),
                                     static_cast<DWORD>(bytes.size()), &written, nullptr);
    return {written, succeeded != FALSE ? 0 : static_cast<int>(GetLastError())};
}

std::optional<char> TFile::ByteAt(std::uint64_t offset) const {
    // Carries the position for this one read; at or past the end ReadFile fails, which gives
    // nullopt.
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    char byte = 0;
    DWORD read = 0;
    if (ReadFile(Handle(m_hNative), &byte, 1, &read, &place) == FALSE || read != 1)
        return std::nullopt;
    return byte;
}

std::optional<std::uint64_t> TFile::Size() const {
    DWORD high = 0;
    const DWORD low = GetFileSize(Handle(m_hNative), &high);
    // 0xFFFFFFFF is also a valid low half of a large size, so only the last error tells the two
    // apart.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
    return std::uint64_t{high} << 32 | low;
}

}  // namespace Platform
