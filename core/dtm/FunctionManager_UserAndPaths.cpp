// The function catalogue's page map, the frame's user and the DTM's folders.
#include "core/dtm/FunctionManager.h"
#include "core/dtm/FunctionPages.h"

#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/IFdtBulkData.h"
#include "fdt/IFdtContainer.h"
#include "fdt/UserInformation.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "plinth/UserMessageSink.h"

#include <cctype>

namespace PandevDtm {

namespace {

// No leading "\": ProjectPathBelow puts one in front when the base does not end with it.
constexpr const char* kBelowBase = "DTM\\HART";
// Stands for both the project name and the user name when the frame's user document could not be
// read.
constexpr const char* kNotRead = "---";

// "X:" for a path that begins with a drive letter; empty for any other.
std::string driveName(std::string_view path) {
    // "C:\Data" gives "C:", "Data\X" gives an empty text. The cast matters because isalpha is
    // undefined for negative char values.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::string(path.substr(0, 2));
    return {};
}

// Creates every missing folder of the path: from its drive name on, each part between "\" and
// a "\" after it in turn. built holds the part of the path walked so far (also when a folder
// cannot be created) and ends with "\".
void createFolders(const std::string& path, std::string& built) {
    const std::string drive = driveName(path);
    const std::string rest = drive.empty() ? path : com::Replace(path, drive, "");
    // built belongs to the caller and grows with each part, so after a raised failure it names the
    // folder that was being created. "C:\DTM\HART" ends as "C:\DTM\HART\".
    built = drive;
    const auto parts = SplitToCollection(rest, "\\");
    for (const std::string& part : *parts) {
        built += part;
        built += '\\';
        const auto folder = os::nativePath(built);
        if (!os::folderExists(folder))
            os::createFolderChain(folder);
    }
}

// The test for empty comes first because back() on an empty view is undefined.
bool endsWithBackslash(std::string_view path) { return !path.empty() && path.back() == '\\'; }

} // namespace

std::string FunctionManager::ActiveXProgIdForId(long functionId) { return FunctionPages::ProgIdForId(functionId); }

// --- the user ---

void FunctionManager::EvaluateUserInformation(const std::string& userParameter) {
    TraceAlways("FunctionManager --> EvaluateUserInformation started");
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::UserInformation> user;
        // An unreadable document gives the operator level without administrator or OEM rights.
        // That differs from a readable document with an unknown level, which falls to observer
        // below.
        if (!fdt::UserInformationConverter().Read(userParameter, user, m_objSchemaCache)) {
            m_bAdministrator = false;
            m_bOEMService = false;
            m_sProjectName = kNotRead;
            m_sUserName = kNotRead;
            m_userLevel = FunctionManagerUserLevel::operator_;
            return;
        }
        m_bAdministrator = user->administrator();
        m_bOEMService = user->oemService();
        m_sProjectName = user->projectName();
        m_sUserName = user->userName();
        const int32_t fdtLevel = user->userLevel();
        // FDT levels 1 to 4 become 0 to 3: 1 is the observer, 4 the planning engineer.
        if (fdtLevel >= 1 && fdtLevel <= 4) {
            m_userLevel = fdtLevel - 1;
            return;
        }
        // An unknown level gets the least rights.
        m_userLevel = FunctionManagerUserLevel::observer;
        // Takes back the two flags copied from the document above; the project and user names
        // stay.
        m_bAdministrator = false;
        m_bOEMService = false;
    });
    if (failure)
        reportError(resourceText(1700) + ": \r\n" + userParameter);
    TraceAlways("FunctionManager --> EvaluateUserInformation ended");
}

std::string FunctionManager::TextForUserLevel(long userLevel) {
    // The resource numbers do not follow the order of the levels (maintenance has the lowest), so
    // the number cannot be computed from the level.
    switch (userLevel) {
    case FunctionManagerUserLevel::observer: return resourceText(1823);
    case FunctionManagerUserLevel::operator_: return resourceText(1824);
    case FunctionManagerUserLevel::maintenance: return resourceText(1822);
    case FunctionManagerUserLevel::planningEngineer: return resourceText(1825);
    default: return {};
    }
}

// --- the folders ---

std::string FunctionManager::ProjectPathBelow(std::string_view base) {
    // "C:\Plant" gives "C:\Plant\DTM\HART" and "C:\" gives "C:\DTM\HART", without a doubled "\".
    std::string path(base);
    if (!endsWithBackslash(path))
        path += '\\';
    return path + kBelowBase;
}

bool FunctionManager::CheckForRelativePath(const std::string& path) const {
    Trace("FunctionManager --> CheckForRelativePath ", ServiceType::allSupport);
    if (!os::hasDrive(path)) {
        TraceAlways("FunctionManager <-- CheckForRelativePath ");
        return true;
    }
    Trace("FunctionManager <-- CheckForRelativePath ", ServiceType::allSupport);
    return false;
}

std::string FunctionManager::ProjectRelatedPath() {
    if (m_sProjectRelatedPath.empty())
        m_sProjectRelatedPath = GetProjectRelatedPath();
    return m_sProjectRelatedPath;
}

std::string FunctionManager::GetProjectRelatedPath() {
    std::string path;
    // Declared outside the trap so that the message after a failure can still name the folder
    // reached. It stays empty when the failure came before any folder was tried.
    std::string built;
    const auto failure = com::trap([&] {
        const auto bulkData = kernel()->BulkData();
        m_objBulkData = bulkData;
        std::string base;
        if (!bulkData) {
            base = os::programFolder();
            Trace("FunctionManager : GetProjectRelatedPath: generatedPath = " + base, ServiceType::performanceSupport);
        } else {
            base = bulkData->GetProjectRelatedPath(requireMain()->systemTag());
            TraceAlways("FunctionManager : GetProjectRelatedPath: existingPath = " + base);
        }
        // A relative path from the frame is replaced as a whole by the program folder, not joined
        // to it.
        if (CheckForRelativePath(base))
            base = os::programFolder();
        path = ProjectPathBelow(base);
        Trace("FunctionManager : GetProjectRelatedPath: workingPath= " + path, ServiceType::performanceSupport);
        if (!os::folderExists(os::nativePath(path)))
            createFolders(path, built);
    });
    if (!failure)
        return path;
    // The placeholder is replaced together with the space after it. Without a resource text the
    // result is empty, and the English message below takes its place.
    std::string message = com::Replace(resourceText(1903), "%1 ", built);
    if (message.empty())
        message = "Can't create project related path: <" + built + ">";
    TraceAlways("FunctionManager GetProjectRelatedPath:" + message);
    showToUser(message);
    // The empty answer leaves m_sProjectRelatedPath empty, which is what makes ProjectRelatedPath
    // try again on its next call.
    return {};
}

std::string FunctionManager::InstanceRelatedPath(const std::string& p_sSystemTag) {
    if (m_sInstanceRelatedPath.empty())
        m_sInstanceRelatedPath = GetInstanceRelatedPath(p_sSystemTag);
    return m_sInstanceRelatedPath;
}

// Nothing is trapped here, unlike in GetProjectRelatedPath: a missing kernel or a folder that
// cannot be created raises to the caller.
std::string FunctionManager::GetInstanceRelatedPath(const std::string& systemTag) {
    TraceAlways("FunctionManager --> GetInstanceRelatedPath started");
    const auto bulkData = kernel()->BulkData();
    m_objBulkData = bulkData;
    std::string path;
    if (bulkData) {
        // The frame's folder is taken as it is; no check for a relative path and no creation of
        // folders follows.
        path = bulkData->GetInstanceRelatedPath(systemTag);
    } else {
        // With the program folder "C:\P" and the tag "T1" this is "C:\P\DTM\HART\T1".
        path = ProjectPathBelow(os::programFolder()) + "\\" + systemTag;
        if (!os::folderExists(os::nativePath(path))) {
            std::string built;
            createFolders(path, built);
            if (!built.empty())
                built.pop_back(); // the "\" after the last part
            path = std::move(built);
        }
    }
    m_sInstanceRelatedPath = path;
    TraceAlways("FunctionManager --> GetInstanceRelatedPath ended");
    return path;
}

void FunctionManager::showToUser(const std::string& message) const {
    // Independent of m_objUserMessageService, so a message can be shown even when the catalogue
    // holds no service. Without a main object or kernel, no sink is set.
    const auto service = std::make_shared<plinth::UserMessageService>();
    // A service of its own shows its messages where the kernel's does: in the frame.
    if (const auto main = m_mainDtm.lock(); main && main->DtmKernel())
        service->SetSink(std::dynamic_pointer_cast<plinth::UserMessageSink>(main->DtmKernel()->FdtContainer()));
    service->ShowMessage(message, m_sSystemTag);
}

} // namespace PandevDtm
