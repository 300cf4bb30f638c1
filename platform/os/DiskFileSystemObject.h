#pragma once
// The file-system object on the real file system: each path text becomes a native path through
// os::nativePath, and the Windows read-only attribute is a file without its owner's write right.

#include "os/FileSystemObject.h"

#include <filesystem>
#include <vector>

namespace os {

class DiskFileSystemObject : public FileSystemObject {
public:
    bool FolderExists(std::string_view path) override;
    bool FileExists(std::string_view path) override;
    void CreateFolder(std::string_view path) override;
    void CopyFile(std::string_view source, std::string_view destination, bool overwrite) override;
    void MoveFile(std::string_view source, std::string_view destination) override;
    void DeleteFile(std::string_view fileSpec, bool force) override;
    bool anyFileMatches(std::string_view fileSpec) override;
    bool IsReadOnly(std::string_view path) override;
    void SetReadOnly(std::string_view path, bool readOnly) override;

    // "*" any run of characters, "?" one character, other characters without regard to case.
    static bool matchesWildcard(std::string_view name, std::string_view pattern);

private:
    // The files a name with or without a wildcard names; none when its folder is missing.
    static std::vector<std::filesystem::path> matchingFiles(std::string_view fileSpec);
};

} // namespace os
