#pragma once
// A file kept open for reading while writing it is denied to every other opener, as long as the
// object lives: writeSharedFile (os/SharedFiles.h) of the file, in this process or another, raises 70.
// Across processes the denial holds between programs that keep and write files this way (an
// advisory lock); a program that ignores it is not stopped.

#include "os/FileIdentity.h"

#include <filesystem>
#include <string>

namespace os {

class KeptFile {
public:
    // Opens the file; a missing file raises 53, a file being written 70, other failures their
    // file-system errors.
    explicit KeptFile(const std::filesystem::path& path);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The whole content, from its first byte; more than kMostFileBytes (os/Files.h) raises 75.
    std::string readAll() const;
    // The identity of the file kept, as it was when it was opened: a later look at the name tells
    // whether another program replaced or changed it since.
    const FileIdentity& identity() const { return m_identity; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    FileIdentity m_identity;
};

} // namespace os
