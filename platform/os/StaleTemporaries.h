#pragma once
// The temporaries that a replacement (os/FileReplacement.h) left behind when its process was
// killed in the middle of a write: ".<file name>.<process id>.<n>.tmp" beside the file. Nothing
// else ever removes them, so the next write into the folder does.

#include <filesystem>
#include <optional>
#include <string_view>

namespace os {

class StaleTemporaries {
public:
    // The process id in a temporary's name; nothing for a name of another form.
    static std::optional<long> writerOf(std::string_view fileName);
    // Whether a process of that id runs (one of another user counts as running).
    static bool running(long processId);
    // Removes the folder's temporaries whose writing process no longer runs; those of running
    // processes, this one included, stay. Failures are ignored: a temporary left is harmless.
    static void clear(const std::filesystem::path& folder);
};

} // namespace os
