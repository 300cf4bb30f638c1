/*
 * Finds the template files beside the program and copies those of the requested kinds into a given
 * folder. CopyInto lists the template folder once, then for each kind lets IsOfKind judge the file
 * name and taken look for the name in the target, and answers the names it copied.
 */
#include "core/dtm/DefinitionTemplates.h"

#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <filesystem>

namespace PandevDtm {

namespace {

constexpr std::string_view kExtension = ".xml";

// A name that an existing file or folder of the folder already carries, in any letter case.
bool taken(std::string_view folder, const std::string& name) {
    const auto target = os::nativePath(std::string(folder) + "\\" + name);
    return os::fileExists(target) || os::folderExists(target);
}

} // namespace

std::string DefinitionTemplates::Folder() { return os::programFolder() + "\\..\\Templates"; }

bool DefinitionTemplates::IsOfKind(std::string_view fileName, std::string_view kind) {
    const std::size_t length = kind.size() + kExtension.size();
    // Must come before the subtraction below: for a shorter name the unsigned difference would
    // wrap and substr would throw. "cmd.xml" with the kind "cmd" has exactly the 7 characters
    // needed.
    if (fileName.size() < length)
        return false;
    const std::string_view tail = fileName.substr(fileName.size() - length);
    return com::equalsNoCase(tail.substr(0, kind.size()), kind) &&
           com::equalsNoCase(tail.substr(kind.size()), kExtension);
}

std::vector<std::string> DefinitionTemplates::CopyInto(std::string_view folder,
                                                       std::span<const std::string_view> kinds) {
    const auto templates = os::filesOfFolder(os::nativePath(Folder()));
    const auto target = os::nativePath(std::string(folder));
    std::vector<std::string> copied;
    for (std::string_view kind : kinds) {
        for (const auto& file : templates) {
            const std::string name = file.filename().string();
            // Asked afresh for each file, so a name that matches two kinds is copied and listed
            // once: the first copy makes it taken.
            if (!IsOfKind(name, kind) || taken(folder, name))
                continue;
            os::copyFile(file, target / name, false);
            copied.push_back(name);
        }
    }
    return copied;
}

} // namespace PandevDtm
