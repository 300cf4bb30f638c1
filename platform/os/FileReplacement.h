#pragma once
// The one road by which the system writes a whole file: the new content goes into a temporary
// file in the same folder, is written whole and flushed to disk, and is then renamed over the
// old name, and the folder is flushed. So a file is either the old one, byte for byte, or the
// new one, whatever fails on the way (a full disk, a size limit, a refused rename): the old
// file stays and the temporary goes. The old file's permissions pass to the new one, and the
// temporary has them before its first byte.
//
// A final link is written through (the file it names is replaced) only in a folder that no one
// but the user may change; in any other folder the link itself is replaced and the file it names
// stays untouched, so no one else who may write the folder can aim the write at another file.
// A write that asks for a regular file alone (regularOnly) follows no link at all.
//
// The folder is held as the path names it when the write begins, walked from the root: a link on
// the way is followed only where no one but the user (or the system) could have placed it
// (os/CheckedFolder.h), else the write is refused (linkOnTheWay()). The temporary is made, the
// old file locked and examined, and the rename made in that held folder, whatever its path names
// meanwhile.

#include "os/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace os {

// How long a write with refuseHeld waits for the old file's lock another holder keeps (another
// program's save of it) before it refuses; the wait counts on the thread's clock and makes the
// program's check for a signal (os/InterruptionCheck.h) between tries.
constexpr int64_t kHeldWaitMilliseconds = 2000;

struct FileReplacement {
    // Refuse a file that a KeptFile (os/KeptFile.h) holds, in this process or another: the old
    // file's exclusive lock is held from before the temporary is made until after the rename,
    // and a refusal answers errc::operation_would_block once kHeldWaitMilliseconds passed.
    bool refuseHeld = false;
    // The permissions of the new file; the old file's (or those of a new file) when not given.
    std::optional<std::filesystem::perms> permissions{};
    // Asked once the old file's exclusive lock is held (with refuseHeld), with what the name holds
    // then (nothing when no file is there); false gives the replacement up (errc::operation_canceled)
    // before anything is made. The check and the lock are one step: no writer that keeps to the
    // lock changes the file between them. With no file there, the new one takes the name only
    // while it is still free; one that appeared meanwhile is examined and asked about in its turn.
    std::function<bool(const std::optional<FileIdentity>& now)> approve{};
    // Receives the identity the new file has under its name.
    FileIdentity* written = nullptr;
    // Writes only a regular file at the name itself, as a file read before is written back: a
    // link (to a file or to nothing), a pipe, a device or a folder there is refused before
    // anything is made (notARegularFile()), never followed nor written into.
    bool regularOnly = false;
};

// The refusal of a write with regularOnly: the name held no regular file. The refusal's code says
// what the write found there as it refused, "Not a regular file: a symbolic link, ..." (whatever
// the name holds by the time anyone reads it); every such code equals this condition.
std::error_condition notARegularFile();
// What such a refusal found at the name, as a user reads it: "a symbolic link", "a named pipe", ...
std::string foundBy(const std::error_code& refusal);
// The refusal of every write whose folder's path passes a link another user may have placed.
std::error_code linkOnTheWay();
// What the name itself holds, as a user reads it: "a symbolic link", "a symbolic link to nothing",
// "a named pipe", "a folder", "a device", "a socket", "a regular file"; "nothing" when it is free.
std::string whatIsAt(const std::filesystem::path& path);

// A replacement in two steps, for files that are to change together: prepare writes the new
// content whole into its temporary and flushes it, the old file untouched; commit renames it over
// the old name. Dropped uncommitted, it removes its temporary (and releases the old file's lock).
// A target that is no regular file (a device, a pipe) could not wait for the commit and is
// refused (errc::not_supported); a folder answers errc::is_a_directory.
class PreparedReplacement {
public:
    PreparedReplacement();
    ~PreparedReplacement();
    PreparedReplacement(PreparedReplacement&&) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&&) noexcept;

    std::error_code prepare(const std::filesystem::path& path, std::string_view bytes, const FileReplacement& how = {});
    std::error_code commit();
    // The new file's identity once committed.
    const std::optional<FileIdentity>& written() const { return m_written; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::optional<FileIdentity> m_written;
};

// Writes the bytes as the file's whole content (prepare and commit at once); the system's failure (errno's meaning), empty on
// success. A device or a pipe, having no content to replace, is written as it is. A file the user may not write (no write permission, a read-only file system) is
// refused with its errno before anything is made, as an open for writing would refuse it.
std::error_code replaceFile(const std::filesystem::path& path, std::string_view bytes, const FileReplacement& how = {});

} // namespace os
