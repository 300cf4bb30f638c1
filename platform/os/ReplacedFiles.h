#pragma once

#include <filesystem>
#include <vector>

namespace os {

// The files of the run's own that this process replaced whole (os/FileReplacement.h): those in the
// folders and the files the run watches (the project folders a user named, the files named on its
// command line), each once, in the order of its first replacement, by the absolute name the write
// was given. So a run that ends early can say what of its work landed before the end. Any other
// write is not kept: a process that lives for days keeps no more than its own files.
class ReplacedFiles {
public:
    // A folder (every file under it) or a file whose replacements are kept from now on.
    static void watch(const std::filesystem::path& path);
    static void note(const std::filesystem::path& path);
    // The noted files whose names lie inside the folder (named absolute and normal).
    static std::vector<std::filesystem::path> inside(const std::filesystem::path& folder);
    // Every noted file, in the order of its first replacement.
    static std::vector<std::filesystem::path> all();
    static void clear();
};

} // namespace os
