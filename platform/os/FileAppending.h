#pragma once
// The one road by which the system appends to a file: the event log, the trace files, the wire
// log and a folder's write check. A missing file is made for the user alone (0600). In a folder
// others may change (one the user does not own, or whose group or others may write), the append
// never follows a link in the file's place, and the file it opened must be a regular file of the
// user's own with no other name (no hard link): so no one else who may write the folder can aim
// the append at another file, as the replacing writes (os/FileReplacement.h) refuse it too.
// Failures answer the system's errno: a link "Too many levels of symbolic links", a file of
// another kind "Operation not supported", another's file "Operation not permitted", a file with
// another name "Too many links".

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace os {

struct FileAppending {
    // A link in the file's place that the user keeps in a folder of their own is followed, as the
    // replacing writes follow it; false: never followed, and only a regular file is appended to.
    bool followOwnLink = true;
};

// Appends the bytes at the file's end; empty on success.
std::error_code appendToFile(const std::filesystem::path& path, std::string_view bytes, const FileAppending& how = {});
// The same for a file of a folder held open (a descriptor of it), whatever its path names now.
std::error_code appendToFileIn(int folder, const std::string& name, std::string_view bytes,
                               const FileAppending& how = {});

} // namespace os
