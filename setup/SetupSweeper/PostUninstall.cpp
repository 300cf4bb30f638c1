#include "SetupSweeper/PostUninstall.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/FileSystemObject.h"
#include "os/Registry.h"
#include "ui/MessageBox.h"

#include <string>

namespace SetupSweeper {

namespace {

constexpr const char* kDataFolder = "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries";
constexpr const char* kProductDataFolder = "\\ZEB Plantwise\\Designwise\\DTM\\Kestrin DTM\\ServiceEntries";
constexpr const char* kMarker = "\\ServiceEntries.xml";
constexpr const char* kFiles = "\\ServiceEntries*.xml";
// The DTM's lock of its changes to the file: no file of the pattern, but as much ours.
constexpr const char* kLock = "\\ServiceEntries.xml.lock";

} // namespace

PostUninstall::PostUninstall(os::FileSystemObject& files) : m_files(files) {}

int PostUninstall::Run() {
    // The stand-in registry keeps no keys of the operating system itself; this one opens whenever
    // the registry can be read. Closing such a key cannot fail, so kCloseFailed is never shown here.
    if (!os::Registry().readable()) {
        ui::MessageBox::Show(kOpenFailed, ui::MessageBox::kOkOnly, kTitle);
        return 1;
    }
    return DeleteServiceEntries() ? 0 : 1;
}

bool PostUninstall::DeleteServiceEntries() {
    const std::string data = os::getEnv("ProgramData").value_or(std::string());
    const bool withData = !data.empty();
    const std::string base = withData ? data : os::getEnv("ProgramFiles").value_or(std::string());
    const std::string dataFolder = base + (withData ? kDataFolder : kProductDataFolder);
    if (!m_files.FolderExists(base) || !m_files.FolderExists(dataFolder))
        return true;
    // Without the marker file the folder is not ours to empty, whatever else matches.
    if (!m_files.FileExists(dataFolder + kMarker))
        return true;
    if (auto error = com::trap([&] {
            m_files.DeleteFile(dataFolder + kFiles, true);
            if (m_files.FileExists(dataFolder + kLock))
                m_files.DeleteFile(dataFolder + kLock, true);
        })) {
        os::Debugger::output(std::string(kTitle) + ": DeleteFile failed: " + error->description());
        return false;
    }
    return true;
}

} // namespace SetupSweeper
