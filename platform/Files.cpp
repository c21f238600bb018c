#include "platform/Files.h"

namespace Platform {

std::string_view ExtractFileName(std::string_view path) {
    return path.substr(ExtractFilePath(path).size());
}

AnsiString ChangeFileExt(std::string_view path, std::string_view extension) {
    const std::string_view name = ExtractFileName(path);
    return Join({ExtractFilePath(path), name.substr(0, name.rfind('.')), extension});
}

void ForceDirectories(const AnsiString& folder) {
    if (folder.IsEmpty() || DirectoryExists(folder.c_str())) return;
    // Less its last character, which may be the closing separator.
    ForceDirectories(Join({ExtractFilePath({folder.c_str(), folder.Length() - 1})}));
    CreateDir(folder.c_str());
}

}  // namespace Platform
