/*
 * Checks and changes the read-only attribute, moves files and replaces them whole, turning system
 * failures into numbered errors. Both writers test the attribute first, then hand the bytes to
 * replaceFile, and failWrite picks the number for what went wrong.
 */
#include "os/SharedFiles.h"

#include "com/Error.h"
#include "os/FileReplacement.h"

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kSharedFilesSource = "Files";
constexpr auto kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Raises with the standard description of the number, where failWrite mostly passes on the
// system's text.
[[noreturn]] void refuse(long number) { com::raise(number, kSharedFilesSource, com::Error::standardDescription(number)); }

bool isNoAccess(const std::error_code& failure) {
    return failure == std::errc::permission_denied || failure == std::errc::operation_not_permitted ||
           failure == std::errc::read_only_file_system;
}

// std::errc has no name for an exceeded quota, so that one is compared by its raw value.
bool isOutOfRoom(const std::error_code& failure) {
    return failure == std::errc::no_space_on_device || failure.value() == EDQUOT;
}

// The number that tells a writer's caller the cause, with the system's own text.
[[noreturn]] void failWrite(const std::error_code& failure) {
    // Tested ahead of the mapping below, which would turn it into kDeviceError.
    if (failure == std::errc::operation_would_block)
        refuse(com::err::PermissionDenied);
    if (failure == notARegularFile())
        com::raise(kNotARegularFile, kSharedFilesSource, failure.message() + ".");
    const long number = isNoAccess(failure) ? com::err::PathFileAccessError
                        : isOutOfRoom(failure) ? kDiskFull
                                               : kDeviceError;
    com::raise(number, kSharedFilesSource, failure.message());
}

} // namespace

// Only the owner's bit counts: mode 0464 is read-only although the group may write. A missing file
// or a failed query gives false, so a writer can go on to create the file.
bool isReadOnlyFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    return !ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Setting and clearing are not exact opposites: 0664 becomes 0444, then 0644.
void setReadOnlyFile(const fs::path& path, bool readOnly) {
    std::error_code ec;
    if (readOnly)
        fs::permissions(path, kWriteBits, fs::perm_options::remove, ec);
    else
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec)
        com::raiseFileError(ec, kSharedFilesSource, path.string());
}

void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A folder, or a name whose status cannot be read, is reported as not found too.
    if (!fs::is_regular_file(from, ec))
        com::raiseFileError(com::err::FileNotFound, kSharedFilesSource, from.string());
    // Needed because a POSIX rename silently replaces an existing target file.
    if (fs::exists(to, ec))
        com::raiseFileError(com::err::FileAlreadyExists, kSharedFilesSource, to.string());
    fs::rename(from, to, ec);
    if (ec)
        com::raiseFileError(ec, kSharedFilesSource, to.string());
}

void writeSharedFile(const fs::path& path, std::string_view bytes) {
    // Checked here: the owner (or root) could replace a read-only file all the same.
    if (isReadOnlyFile(path))
        refuse(com::err::PathFileAccessError);
    if (const auto failure = replaceFile(path, bytes, {.refuseHeld = true, .regularOnly = true}))
        failWrite(failure);
}

std::optional<FileIdentity> writeSharedFile(const fs::path& path, std::string_view bytes, const WriteApproval& approve) {
    if (isReadOnlyFile(path))
        refuse(com::err::PathFileAccessError);
    FileIdentity written;
    const auto failure =
        replaceFile(path, bytes, {.refuseHeld = true, .approve = approve, .written = &written, .regularOnly = true});
    // A refusal by approve is an answer rather than an error, so it is taken out before failWrite
    // would raise it as kDeviceError.
    if (failure == std::errc::operation_canceled)
        return std::nullopt;
    if (failure)
        failWrite(failure);
    return written;
}

} // namespace os
