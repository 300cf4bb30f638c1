#pragma once
// Full control of a folder for a user group, inherited by every file and folder below it, as an
// argument vector for the platform's access-list tool: on Linux setfacl, with the group's entry
// on the folder and everything in it (recursive) and as the default entry that new files and
// folders inherit. "rwX" gives execute only to folders and to files that already have it. No
// link is followed: one given as the folder, or found below it, gets nothing and passes nothing
// on to what it names.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

class FolderRights {
public:
    static constexpr const char* kProgram = "setfacl";

    static std::vector<std::string> fullControlArguments(std::string_view group, const std::filesystem::path& folder);
};

} // namespace os
