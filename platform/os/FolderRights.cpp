#include "os/FolderRights.h"

namespace os {

std::vector<std::string> FolderRights::fullControlArguments(std::string_view group,
                                                            const std::filesystem::path& folder) {
    const std::string entry = "g:" + std::string(group) + ":rwX";
    // "--" ends the options, so no folder name is ever read as one. "-P" walks the folders as
    // they are: a link, given or met below, is skipped, never followed to the folder it names.
    return {"-R", "-P", "-m", entry + ",d:" + entry, "--", folder.string()};
}

} // namespace os
