#include "AfterSetup/PostInstall.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/ChangeLock.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/FileSystemObject.h"
#include "os/MachineEnvironment.h"
#include "os/Paths.h"
#include "os/Registry.h"
#include "os/StaleTemporaries.h"

#include <array>
#include <filesystem>
#include <optional>

namespace AfterSetup {

namespace {

constexpr const char* kSource = "AfterSetup";
constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::array<const char*, 4> kDataChain = {"\\ZEB", "\\ZEB\\Tavra", "\\ZEB\\Tavra\\Kestrin DTM",
                                                   "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries"};
constexpr const char* kDataValue = "\\ZEB\\Tavra";
constexpr const char* kProductBase = "\\ZEB Plantwise\\Designwise\\DTM";
constexpr const char* kProductFolder = "\\ZEB Plantwise\\Designwise\\DTM\\Kestrin DTM";
constexpr const char* kSources = "\\xml\\ServiceEntries*.xml";
constexpr const char* kTemplate = "\\xml\\ServiceEntries.xml";
constexpr const char* kDataFolder = "\\ServiceEntries";
constexpr const char* kOldFile = "\\ServiceEntries.xml";
// Where an earlier version of this program set the old file aside during its copy; no lookup and
// no copy pattern reads it.
constexpr const char* kAsideSuffix = ".setup";
// The lock the DTM's writers of the service-entries file hold from their read to their write:
// the file's name and ".lock", beside it, readable by every user of the product's group.
constexpr const char* kLockSuffix = ".lock";
constexpr mode_t kLockMode = 0644;

std::string variable(const char* name) { return os::getEnv(name).value_or(std::string()); }

} // namespace

PostInstall::PostInstall(os::FileSystemObject& files) : m_files(files) {}

int PostInstall::Run() {
    // The stand-in registry keeps no keys of the operating system itself; this one opens whenever
    // the registry can be read.
    if (!os::Registry().readable()) {
        os::Debugger::output(
            com::concat({kSource, ": opening the key ", kVersionKey, " failed: the registry cannot be read"}));
        return 1;
    }
    return CopyConfiguration() ? 0 : 1;
}

template <class Step>
bool PostInstall::step(std::string_view name, Step&& run) {
    if (auto error = com::trap(std::forward<Step>(run))) {
        os::Debugger::output(std::string(kSource) + ": " + std::string(name) + " failed: " + error->description());
        return false;
    }
    return true;
}

bool PostInstall::CopyConfiguration() {
    const std::string data = variable("ProgramData");
    const std::string programFiles = variable("ProgramFiles");
    const std::string product = programFiles + kProductFolder;
    const std::string sources = product + kSources;
    std::string value;
    if (!data.empty()) {
        size_t missing = 0;
        while (missing < kDataChain.size() && m_files.FolderExists(data + kDataChain[missing]))
            ++missing;
        for (size_t level = missing; level < kDataChain.size(); ++level) {
            if (!step("CreateFolder", [&] { m_files.CreateFolder(data + kDataChain[level]); }))
                return false;
        }
        const std::string dataFolder = data + kDataChain.back();
        const bool existed = missing == kDataChain.size();
        if (!copyConfiguration(existed ? dataFolder + kOldFile : std::string(), sources, dataFolder))
            return false;
        value = data + kDataValue;
    } else {
        if (m_files.FolderExists(product)) {
            const std::string dataFolder = product + kDataFolder;
            std::string oldFile;
            if (!m_files.FolderExists(dataFolder)) {
                if (!step("CreateFolder", [&] { m_files.CreateFolder(dataFolder); }))
                    return false;
            } else {
                oldFile = dataFolder + kOldFile;
            }
            if (!copyConfiguration(oldFile, sources, dataFolder))
                return false;
        }
        value = programFiles + kProductBase;
    }
    if (!step("SetMachineEnvironment", [&] { SetMachineEnvironment(kVariable, value); }))
        return false;
    const std::string shipped = product + kTemplate;
    if (m_files.FileExists(shipped) && !step("DeleteFile", [&] { m_files.DeleteFile(shipped, true); }))
        return false;
    return true;
}

void PostInstall::clearLeftovers(const std::string& oldFile, const std::string& dataFolder) {
    // An earlier version set the old file aside under this name for its copy; killed then, it left
    // the folder without its configuration, which is put back first. Beside a configuration it is
    // a stale copy. Either step failing is said and the installation goes on: the copy follows.
    const std::string aside = oldFile + kAsideSuffix;
    if (m_files.FileExists(aside)) {
        if (!m_files.FileExists(oldFile))
            step("MoveFile", [&] { m_files.MoveFile(aside, oldFile); });
        else
            step("DeleteFile", [&] { m_files.DeleteFile(aside, true); });
    }
    os::StaleTemporaries::clear(os::nativePath(dataFolder));
}

bool PostInstall::copyConfiguration(const std::string& oldFile, const std::string& sources,
                                    const std::string& dataFolder) {
    // Held from the clearing up to the copy: a DTM writing a service entry meanwhile would write
    // the configuration it read before the copy over the new one, or see its change replaced.
    std::filesystem::path lockFile = os::nativePath(dataFolder + kOldFile);
    lockFile += kLockSuffix;
    const os::ChangeLock lock(lockFile, kLockMode);
    if (!lock.held()) {
        os::Debugger::output(com::concat(
            {kSource, ": CopyFile failed: the lock ", lockFile.string(), " could not be taken: ", lock.cause()}));
        return false;
    }
    if (!oldFile.empty())
        clearLeftovers(oldFile, dataFolder);
    // The copy replaces the old file in one step, so the folder holds the old configuration or the
    // new one whenever the program is stopped. A read-only old file, which the copy could not
    // replace, loses the attribute for the copy and gets it back if the copy fails; with nothing
    // to copy it stays as it is.
    const bool readOnly = !oldFile.empty() && m_files.FileExists(oldFile) && m_files.IsReadOnly(oldFile) &&
                          m_files.anyFileMatches(sources);
    if (readOnly && !step("SetReadOnly", [&] { m_files.SetReadOnly(oldFile, false); }))
        return false;
    if (!step("CopyFile", [&] { m_files.CopyFile(sources, dataFolder + "\\", true); })) {
        if (readOnly)
            step("SetReadOnly", [&] { m_files.SetReadOnly(oldFile, true); });
        return false;
    }
    return true;
}

void PostInstall::SetMachineEnvironment(std::string_view name, std::string_view value) {
    os::setEnv(name, value);
    if (!os::MachineEnvironment::write(name, value))
        com::raise(com::err::PathFileAccessError, kSource,
                   std::string("The machine environment could not be written: ") + os::MachineEnvironment::kKey);
    os::MachineEnvironment::broadcastChange();
}

} // namespace AfterSetup
