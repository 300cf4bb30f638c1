/*
 * Builds the table of troubled saves and gives the helpers for checking what each one leaves
 * behind. A case's arrange is called with the file before the save; it arms a fault or changes the
 * file on disk, and what it returns is held until the save has ended. The message shown can then
 * be compared with messageFor(), and the folder's contents with entriesOf().
 */
#include "support/SaveFailures.h"

#include "plinth/UserMessage.h"

#include "com/Strings.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/WriteFaults.h"

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;

namespace plinth::testing {

namespace {

using Step = os::WriteFaults::Step;

// The fault is armed when the returned function is called, so building the table arms nothing.
// Nothing has to be held during the save, hence the null pointer.
std::function<std::shared_ptr<void>(const fs::path&)> failing(Step step, int nth, int error) {
    return [=](const fs::path&) {
        os::WriteFaults::failAt(step, nth, error);
        return std::shared_ptr<void>();
    };
}

// Another program writes its own file and renames it over the name, as careful programs do.
std::shared_ptr<void> replacedByAnotherProgram(const fs::path& file) {
    // The += works on a copy of the path: x.xml gives x.xml.other beside it, so the rename stays
    // within one folder.
    const fs::path other = fs::path(file) += ".other";
    os::writeFile(other, "<other program=\"yes\"/>\r\n");
    fs::rename(other, file);
    return {};
}

} // namespace

std::vector<SaveCase> saveCases() {
    const std::string notSaved = "\r\n(%1)\r\nT1255 | ";
    return {
        {"a full disk at the first byte", failing(Step::Write, 1, ENOSPC), UserMessage::kYes, false,
         "No space left on device" + notSaved},
        {"a size limit in the middle",
         [](const fs::path&) {
             os::WriteFaults::limitFileSize(64);
             return std::shared_ptr<void>();
         },
         UserMessage::kYes, false, "File too large" + notSaved},
        {"a failing flush", failing(Step::Flush, 1, EIO), UserMessage::kYes, false, "Input/output error" + notSaved},
        {"a rename across devices", failing(Step::Rename, 1, EXDEV), UserMessage::kYes, false,
         "Invalid cross-device link" + notSaved},
        {"a write-protected folder", failing(Step::Create, 1, EACCES), UserMessage::kYes, false, "T1253\r\nT1255 | "},
        {"a file another program keeps",
         [](const fs::path& file) { return std::shared_ptr<void>(std::make_shared<os::KeptFile>(file)); },
         UserMessage::kYes, false, "T1254\r\nT1255 | "},
        {"a file another program replaced, kept on No", replacedByAnotherProgram, UserMessage::kNo, false,
         "T1290\r\n(%1) | "},
        {"a file another program replaced, overwritten on Yes", replacedByAnotherProgram, UserMessage::kYes, true,
         "T1290\r\n(%1) | "},
    };
}

std::string messageFor(const SaveCase& c, const fs::path& file) { return com::Replace(c.message, "%1", file.string()); }

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets a test compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace plinth::testing
