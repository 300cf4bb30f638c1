#include "os/TraceFiles.h"

#include "com/Error.h"
#include "os/CheckedFolder.h"
#include "os/Environment.h"
#include "os/FileAppending.h"
#include "os/Paths.h"
#include "os/SecretTexts.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>


namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kTraceFilesSource = "TraceFiles";
constexpr const char* kFolderName = "pandev";

[[noreturn]] void refuse(const std::string& description) {
    com::raise(com::err::PathFileAccessError, kTraceFilesSource, description);
}

[[noreturn]] void failTraceFile(int error, const fs::path& path) {
    com::raiseFileError(std::error_code(error, std::generic_category()), kTraceFilesSource, path.string());
}

// The folder that holds the user's state: XDG_STATE_HOME when it is an absolute path, else
// HOME's ".local/state".
std::optional<fs::path> stateFolder() {
    if (auto state = getEnv("XDG_STATE_HOME"); state && !state->empty() && fs::path(*state).is_absolute())
        return fs::path(*state);
    if (auto home = getEnv("HOME"); home && !home->empty())
        return fs::path(*home) / ".local" / "state";
    return std::nullopt;
}

// The trace folder as last checked, held open: every append opens relative to it, so a part of
// its path moved or replaced after the check sends nothing elsewhere.
CheckedFolder& heldTraceFolder() {
    static CheckedFolder held;
    return held;
}

// Checks the folder's path part by part (making missing parts for the user alone when asked) and
// holds it; raises naming the part that fails.
const CheckedFolder& checkAndHold(const fs::path& folder, bool makeMissing) {
    CheckedFolder checked = CheckedFolder::open(folder, makeMissing);
    switch (checked.refusal()) {
    case CheckedFolder::Refusal::None: break;
    case CheckedFolder::Refusal::SystemError: failTraceFile(checked.error(), checked.part());
    case CheckedFolder::Refusal::OthersMayChange:
        refuse("The trace folder lies in a folder others may change: " + checked.part().string());
    case CheckedFolder::Refusal::NotUsersOwn:
        refuse("The trace folder is no folder of the user's own: " + folder.string());
    }
    heldTraceFolder() = std::move(checked);
    return heldTraceFolder();
}

} // namespace

fs::path TraceFiles::folder() {
    const std::optional<fs::path> state = stateFolder();
    if (!state)
        refuse("No folder for trace files: neither XDG_STATE_HOME nor HOME is set");
    const fs::path folder = *state / kFolderName;
    checkAndHold(folder, true);
    return folder;
}

fs::path TraceFiles::file(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        hasDrive(name))
        refuse("A trace file is named by a file name only: " + std::string(name));
    return folder() / std::string(name);
}

void TraceFiles::append(const fs::path& file, std::string_view text) {
    const std::string masked = SecretTexts::mask(text);
    std::error_code ec;
    const fs::path folder = fs::absolute(file, ec).parent_path().lexically_normal();
    if (ec)
        failTraceFile(ec.value(), file);
    const CheckedFolder& held = heldTraceFolder();
    const bool sameFolder = held && held.path() == folder && held.present();
    const CheckedFolder& checked = sameFolder ? held : checkAndHold(folder, false);
    // No link is followed, even in the user's own folder: a trace file is a regular file.
    if (const auto failure = appendToFileIn(checked.descriptor(), file.filename().string(), masked,
                                            {.followOwnLink = false}))
        failTraceFile(failure.value(), file);
}

} // namespace os
