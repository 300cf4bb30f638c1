#pragma once
// Where trace files go and how they are written. The service entries that name a trace file lie
// in a folder the product's user group may write, and every user's DTM (an administrator's too)
// reads them: so an entry gives a file name only, and the file lies in a fixed folder of the
// user's own, "pandev" in XDG_STATE_HOME, or in HOME's ".local/state" when that is not set. Each
// part of the folder's path is checked from the root (os/CheckedFolder.h): missing parts are made
// for the user alone (0700), a part in a folder others may change is refused, and so is the
// folder itself when it is a link, another's or others may write it. The checked folder is held
// open and every append opens relative to it, so a part of the path swapped after the check sends
// no line elsewhere. A trace file is made for the user alone (0600) and is appended to through the
// appending road (os/FileAppending.h) without following a link.

#include <filesystem>
#include <string_view>

namespace os {

class TraceFiles {
public:
    // The user's trace folder, made when missing; raises com::Error (75) naming the reason when
    // there is none (no XDG_STATE_HOME nor HOME), it is not the user's own or lies in a folder
    // others may change.
    static std::filesystem::path folder();
    // The file a trace-file name stands for, in the trace folder. A name with a folder part (a
    // "/" or "\", a drive) or naming no file ("", ".", "..") raises com::Error (75), as folder()
    // does.
    static std::filesystem::path file(std::string_view name);
    // Appends the text to the file, created for the user alone when missing; registered secrets
    // are masked (os/SecretTexts.h). A link, a folder, a device or a pipe in its place raises
    // com::Error naming the file and the cause. A file outside the folder last checked has its
    // own folder checked first, as the trace folder is.
    static void append(const std::filesystem::path& file, std::string_view text);
};

} // namespace os
