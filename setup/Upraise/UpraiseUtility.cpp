#include "Upraise/UpraiseUtility.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/ElevatedRunner.h"
#include "os/Environment.h"
#include "os/FileSystemObject.h"
#include "os/Files.h"
#include "os/FolderRights.h"
#include "os/Installer.h"
#include "os/Paths.h"

#include <filesystem>
#include <optional>

namespace Upraise {

namespace {

// The three folders below the machine's data folder ("%PROGRAMDATA%").
struct DataGrant {
    const char* folder;
    const char* tag;
};
constexpr DataGrant kDataGrants[] = {
    {"\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries", "UpraiseUtility::Kestrin"},
    {"\\ZEB\\Tavra\\PROFIBUS Kitwright\\ServiceEntries", "UpraiseUtility::Profibus"},
    {"\\ZEB\\Tavra\\VarnelDTM", "UpraiseUtility::Pandev"},
};
constexpr const char* kProductTag = "UpraiseUtility::Brindle";
constexpr const char* kGrantTail = "\" /grant PlantwiseUser:(OI)(CI)(F)";
// The installer's answer must fit 255 characters with its terminating zero.
constexpr long kInstallFolderCapacity = 255;

// A quote, one of the command processor's operators or a control character would end the folder
// or the command in the recorded command line; such a folder is not granted at all.
bool isSafeFolder(std::string_view folder) {
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '&' || c == '|' || c == '<' || c == '>')
            return false;
    }
    return true;
}

} // namespace

UpraiseUtility::UpraiseUtility(os::FileSystemObject& files, os::ElevatedRunner& runner)
    : m_files(files), m_runner(runner) {}

int UpraiseUtility::Run() {
    // The command processor read "%PROGRAMDATA%" without regard to case; here it is "ProgramData".
    const std::optional<std::string> programData = os::getEnv("ProgramData");
    for (const DataGrant& grant : kDataGrants) {
        if (!programData || programData->empty()) {
            os::Debugger::output(std::string(grant.tag) + ":Grant skipped: ProgramData is not set");
            continue;
        }
        // The blank before the closing quote is the recorded command line's own.
        const std::string parameters = std::string("/C icacls \"%PROGRAMDATA%") + grant.folder + " " + kGrantTail;
        RunElevated(parameters, grant.tag, *programData + grant.folder);
    }
    std::string templates;
    if (PrepareProductFolder(kBrindleProductCode, kInstallLocation, kTemplates, templates))
        RunElevated("/C icacls \"" + templates + kGrantTail, kProductTag, templates);
    return 0;
}

bool UpraiseUtility::RunElevated(std::string_view parameters, std::string_view tag, std::string_view folder) {
    const std::string prefix = std::string(tag) + ":";
    if (!isSafeFolder(folder)) {
        os::Debugger::output(prefix + "Grant skipped: the folder holds a quote, a command operator or a control character");
        return false;
    }
    // The group may write inside the folders granted before, so a link here may be a member's,
    // aimed at a folder the group should not have: only a real folder is granted.
    const std::filesystem::path native = os::nativePath(folder);
    if (os::isLink(native)) {
        os::Debugger::output(prefix + "Grant skipped: " + native.string() + " is a link, not a folder");
        return false;
    }
    os::Debugger::output(prefix + std::string(parameters));
    const os::ElevatedResult result = m_runner.runElevated(
        os::FolderRights::kProgram, os::FolderRights::fullControlArguments(kGroup, native));
    if (result.outcome == os::ElevatedResult::Outcome::Refused)
        return false;
    os::Debugger::output(result.succeeded() ? std::string(tag) + kSuccess : prefix + result.failure);
    return result.outcome != os::ElevatedResult::Outcome::NotStarted;
}

bool UpraiseUtility::PrepareProductFolder(std::string_view productCode, std::string_view propertyName,
                                          std::string_view folderName, std::string& path) {
    path.clear();
    const std::optional<std::string> installFolder =
        os::Installer::ProductInfo(os::Installer::PackedProductCode(productCode), propertyName);
    if (!installFolder || com::Len(*installFolder) >= kInstallFolderCapacity)
        return false;
    if (!PathExists(*installFolder)) {
        os::Debugger::output(*installFolder + " Failed to Locate installed path Directory");
        return false;
    }
    std::string folder = *installFolder;
    if (!EndsWith(folder, "\\") && !EndsWith(folder, "/"))
        folder += "\\";
    folder += folderName;
    if (PathExists(folder) || com::resumeNext([&] { m_files.CreateFolder(folder); })) {
        os::Debugger::output(folder);
        path = std::move(folder);
        return true;
    }
    os::Debugger::output("Failed to create Directory");
    return false;
}

bool UpraiseUtility::PathExists(std::string_view path) { return m_files.FolderExists(path) || m_files.FileExists(path); }

bool UpraiseUtility::EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace Upraise
