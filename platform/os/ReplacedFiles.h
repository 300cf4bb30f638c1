#pragma once

#include <filesystem>
#include <vector>

namespace os {

// The files this process replaced whole (os/FileReplacement.h) so far: each once, in the order of
// its first replacement, by the absolute name the write was given. So a run that ends early can
// say what of its work landed before the end.
class ReplacedFiles {
public:
    static void note(const std::filesystem::path& path);
    // The noted files whose names lie inside the folder (named absolute and normal).
    static std::vector<std::filesystem::path> inside(const std::filesystem::path& folder);
    static void clear();
};

} // namespace os
