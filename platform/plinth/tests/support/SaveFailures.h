#pragma once
// The saves every editor must meet well: a save that fails on the way (a full disk, a size limit,
// a failing flush, a refused rename, a file held by another program) and a save over a file that
// another program replaced since it was loaded. Each editor's test runs them all through its own
// page and checks the file, the message, its document and its modified flag after each.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plinth::testing {

struct SaveCase {
    const char* what;
    // Sets the trouble up for a save of the file; what it answers is held until the save ended.
    std::function<std::shared_ptr<void>(const std::filesystem::path& file)> arrange;
    // The answer to a question the save asks.
    long answer;
    // Whether the save writes the file.
    bool written;
    // The one message the user sees, "<text> | <caption>", "%1" standing for the file's path.
    std::string message;
};

// The cases, for editor texts "T<n>" (support/EditorSurroundings.h).
std::vector<SaveCase> saveCases();

// The message of a case for the file.
std::string messageFor(const SaveCase& c, const std::filesystem::path& file);

// Every entry of the folder, hidden ones included, by name: a temporary left behind shows here.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

} // namespace plinth::testing
