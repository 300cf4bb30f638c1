#pragma once
// The temporaries that a replacement (os/FileReplacement.h) left behind when its process was
// killed in the middle of a write: ".<file name>.<process id>.<n>.tmp" beside the file (the file
// name cut short where the whole would pass the longest name a folder takes). Nothing
// else ever removes them, so the next write into the folder does.

#include <filesystem>
#include <cstddef>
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
    // Answers how many entries the folder held.
    static size_t clear(const std::filesystem::path& folder);
    // What a write into the folder does: clear at the first write of this process, then again
    // once as many writes went into it as it held entries, so a folder of thousands of files
    // costs each write a constant share of one listing rather than a listing.
    static void clearBeforeWrite(const std::filesystem::path& folder);
    // How many folders the writes remember, at most kFoldersTracked.
    static size_t foldersTracked();
    static constexpr size_t kFoldersTracked = 256;
};

} // namespace os
