#pragma once
// The scripting runtime's file-system object, as far as the setup programs use it: folder and
// file tests, folder creation, copy, move and forced deletion with a wildcard in the file name, and
// a file's read-only attribute. Paths
// are texts as the programs compose them ("\" separators, a drive or none); failures raise the
// object's own errors: 53 no file matches, 58 the folder exists, 70 a read-only file in the way,
// 76 the path's folder is missing, 75 any other failure.
// The programs take it as this interface, so their tests can watch the calls.

#include <string_view>

namespace os {

class FileSystemObject {
public:
    virtual ~FileSystemObject() = default;

    virtual bool FolderExists(std::string_view path) = 0;
    virtual bool FileExists(std::string_view path) = 0;
    // Creates the last level only.
    virtual void CreateFolder(std::string_view path) = 0;
    // The source's file name may hold "*" and "?" (matched without regard to case); with them, or
    // with a destination ending in "\", the destination is an existing folder that receives each
    // file under its own name. A read-only target raises 70 even with overwrite.
    virtual void CopyFile(std::string_view source, std::string_view destination, bool overwrite) = 0;
    // Moves (renames) one file, read-only or not: a missing source raises 53, an existing
    // destination 58.
    virtual void MoveFile(std::string_view source, std::string_view destination) = 0;
    // Deletes every file the name matches; force deletes read-only files too.
    virtual void DeleteFile(std::string_view fileSpec, bool force) = 0;
    // Whether at least one file matches the name (a wildcard as in CopyFile).
    virtual bool anyFileMatches(std::string_view fileSpec) = 0;
    // The read-only attribute of one file (no wildcard); a link is no file of its own and so never
    // read-only, and setting the attribute never reaches through a link to the file it names:
    // a missing file or a link raises 53.
    virtual bool IsReadOnly(std::string_view path) = 0;
    virtual void SetReadOnly(std::string_view path, bool readOnly) = 0;
};

} // namespace os
