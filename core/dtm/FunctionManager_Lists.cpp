// The function catalogue's lists: the offline, online and empty function documents.
#include "core/dtm/FunctionManager.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"

#include "ScreenPlan/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/FunctionDocument.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"

#include <optional>

namespace PandevDtm {

namespace {

// The texts and flags of a function entry: resource numbers of its three texts, and its three
// flags where it sets them (the entry's own default otherwise).
struct FunctionText {
    long functionId;
    long name;
    long label;
    long descriptor;
    std::optional<bool> userInterface;
    std::optional<bool> modal;
    std::optional<bool> exclusive;
};

// Columns after the id: name, label and descriptor resource numbers, then the user interface,
// modal and exclusive flags. {} leaves a flag unset: 101 sets user interface and exclusive but not
// modal, while 150 sets all three, two of them to false. rowOf searches by id, so the order of the
// rows is free, but every id passed to functionEntry needs a row here.
constexpr FunctionText kFunctions[] = {
    {101, 1015, 1014, 1013, true, {}, true},     // identification
    {107, 1025, 1025, 1024, true, {}, true},     // compare
    {110, 1028, 1027, 1026, true, true, {}},     // about
    {112, 1044, 1043, 1042, true, {}, {}},       // parameter list
    {120, 1031, 1030, 1029, true, {}, {}},       // command definition editor
    {121, 1041, 1040, 1039, true, {}, true},     // screen designer
    {122, 1034, 1033, 1032, true, {}, {}},       // status text editor
    {150, 1047, 1046, 1045, false, true, false}, // configuration or online parameterization
    {307, 1072, 1072, 1073, true, {}, true},     // communication statistics
    {1001, 1074, 1074, 1075, true, {}, true},    // WirelessHART configuration
};

// A standard function carries an FDT application id in place of a descriptor and flags, so it has
// its own table and its own kind of entry.
struct StandardFunctionText {
    long functionId;
    int32_t applicationId;
    long name;
    long label;
};

constexpr StandardFunctionText kStandardFunctions[] = {
    {102, fdt::ApplicationId::fdtConfiguration, 1002, 1001},
    {103, fdt::ApplicationId::fdtObserve, 1005, 1004},
    {104, fdt::ApplicationId::fdtDiagnosis, 1011, 1010},
    {105, fdt::ApplicationId::fdtOnlineParameterize, 1017, 1016},
    {106, fdt::ApplicationId::fdtForce, 1008, 1007},
};

// Linear search that answers the first row with the id. An id without a row raises instead of
// giving a blank entry; inside a builder that ends the whole list, and buildList then answers with
// the empty list.
template <class Table, std::size_t N>
const Table& rowOf(const Table (&table)[N], long functionId) {
    for (const Table& row : table)
        if (row.functionId == functionId)
            return row;
    com::raise(com::err::InvalidProcedureCall, "FunctionManager", "No function " + std::to_string(functionId));
}

// The same characters as kFunctionManagerListsNoValue with another meaning: this one is text put
// into the list, the other is compared with a variable's value. Changing one must not change the
// other.
constexpr const char* kSeparatorText = "-/-";
constexpr const char* kFunctionManagerListsNoValue = "-/-";
constexpr const char* kDocumentViewer = "IEXPLORE.EXE";

// A new attribute set: every entry is shown and enabled; only the separator is one.
std::shared_ptr<fdt::FunctionAttributes> attributes(bool separator = false) {
    // A new set for each call, so that no two entries share one and a later change to one entry's
    // attributes stays with that entry.
    auto set = std::make_shared<fdt::FunctionAttributes>();
    set->setSeparator(separator);
    return set;
}

// Id 0 belongs to no row of kFunctions. The separator flag in the attributes is what marks the
// entry; the texts are filled in alongside it.
std::shared_ptr<fdt::FunctionEntry> separatorEntry() {
    auto entry = std::make_shared<fdt::FunctionEntry>();
    entry->setFunctionId(0);
    entry->setName(kSeparatorText);
    entry->setLabel(kSeparatorText);
    entry->setDescriptor(kSeparatorText);
    entry->setAttributes(attributes(true));
    return entry;
}

// Adds the entries themselves, not copies, and leaves the source group's own name, label and
// descriptor behind.
void addFunctions(fdt::FunctionGroup& root, const fdt::FunctionGroup& from) {
    for (const auto& entry : *from.Functions())
        root.Functions()->Add(entry);
}

// Empty when there is no device type or it has no version information, so the file search in
// GenericFunctions still runs, with an empty version.
std::string versionOf(const std::shared_ptr<fdt::DtmDeviceType>& deviceType) {
    if (!deviceType || !deviceType->VersionInformation())
        return {};
    return deviceType->VersionInformation()->version();
}

} // namespace

// Built from the kFunctions row of the id. The texts are looked up now, so the finished list holds
// the wording the resource server gave at the time of the build.
std::shared_ptr<fdt::FunctionEntry> FunctionManager::functionEntry(long functionId) const {
    const FunctionText& row = rowOf(kFunctions, functionId);
    auto entry = std::make_shared<fdt::FunctionEntry>();
    entry->setFunctionId(static_cast<int32_t>(functionId));
    entry->setName(resourceText(row.name));
    entry->setLabel(resourceText(row.label));
    entry->setDescriptor(resourceText(row.descriptor));
    // Setting a flag from an empty optional would be wrong, so each of the three is passed on only
    // when the row has a value; otherwise the entry keeps its default.
    if (row.userInterface)
        entry->setUserInterface(*row.userInterface);
    if (row.modal)
        entry->setModal(*row.modal);
    if (row.exclusive)
        entry->setExclusive(*row.exclusive);
    entry->setAttributes(attributes());
    return entry;
}

// A designed screen has one text, used for name, label and descriptor alike. Its function id comes
// from the screen descriptions file rather than from kFunctions, and modal stays at the entry's
// default.
std::shared_ptr<fdt::FunctionEntry>
FunctionManager::designedScreenEntry(const ScreenPlan::CXML_Application& application) const {
    auto entry = std::make_shared<fdt::FunctionEntry>();
    entry->setFunctionId(application.functionId());
    entry->setName(application.text());
    entry->setLabel(application.text());
    entry->setDescriptor(application.text());
    entry->setUserInterface(true);
    entry->setExclusive(true);
    entry->setAttributes(attributes());
    return entry;
}

void FunctionManager::addStandardFunction(fdt::FunctionGroup& root, long functionId) const {
    const StandardFunctionText& row = rowOf(kStandardFunctions, functionId);
    auto entry = std::make_shared<fdt::StandardFunctionEntry>();
    entry->setApplicationId(std::make_shared<fdt::ApplicationId>(row.applicationId));
    entry->setFunctionId(static_cast<int32_t>(functionId));
    entry->setName(resourceText(row.name));
    entry->setLabel(resourceText(row.label));
    entry->setAttributes(attributes());
    root.StandardFunctions()->Add(std::move(entry));
}

// The separator goes into the functions and the document into the group's documents. The link is
// taken over as the path unchanged, so callers check first that it is not empty.
void FunctionManager::addDocument(fdt::FunctionGroup& root, const std::string& link) const {
    root.Functions()->Add(separatorEntry());
    auto entry = std::make_shared<fdt::DocumentEntry>();
    entry->setPath(link);
    entry->setName(resourceText(1049));
    entry->setLabel(resourceText(1048));
    entry->Viewers()->Add(kDocumentViewer);
    root.Documents()->Add(std::move(entry));
}

std::shared_ptr<fdt::FunctionGroup> FunctionManager::subGroup(long name, long label, long descriptor) const {
    auto group = std::make_shared<fdt::FunctionGroup>();
    group->setName(resourceText(name));
    group->setLabel(resourceText(label));
    group->setDescriptor(resourceText(descriptor));
    group->setAttributes(attributes());
    return group;
}

// Runs inside the builders' fill step: a missing variable manager raises here and fails the whole
// list, not just the document entry.
std::string FunctionManager::documentLink() const {
    const std::string link = com::CStr(offlineVariables()->GetValueByName("ZEB_DOCUMENT_LINK"));
    // A text variable that never got a value holds "-/-": no document is linked.
    return link == kFunctionManagerListsNoValue ? std::string() : link;
}

// --- the builders ---

std::string FunctionManager::buildList(std::string_view builder, bool withTexts, bool emptyOnFailure,
                                       const Fill& fill) {
    const std::string name = "FunctionManager --> " + std::string(builder);
    TraceAlways(name + " started");
    std::string text;
    // The trap turns anything raised while the root is set, filled or written into a value, so a
    // builder's failure does not reach the frame's call as an exception.
    const auto failure = com::trap([&] {
        auto root = std::make_shared<fdt::FunctionGroup>();
        // The function document is reused by all builders. Giving it a new root before filling
        // keeps entries of the list built before out of this one.
        m_objFunctionDocument->setRootGroup(root);
        if (withTexts) {
            root->setName(resourceText(1052));
            root->setLabel(resourceText(1053));
            root->setDescriptor(resourceText(1054));
        }
        fill(*root);
        fdt::FunctionsConverter writer;
        // A false from the writer is not a trapped failure: its error string is kept and reported,
        // and the text is answered as the writer left it, without falling back to the empty list.
        if (!writer.Write(m_objFunctionDocument, text)) {
            m_sErrorText = "FunctionManager\r\n" + writer.errorString();
            reportError(m_sErrorText);
        }
    });
    if (failure) {
        m_sErrorText = resourceText(1051);
        reportError(m_sErrorText);
        // The fallback cannot go round in circles: BuildEmptyFunctions passes false for
        // emptyOnFailure, so if it fails as well the answer is an empty text.
        return emptyOnFailure ? BuildEmptyFunctions() : std::string();
    }
    TraceAlways(name + " ended");
    return text;
}

// A root group without texts or entries. It needs no user level, variables or resource texts,
// which is why it can serve as the fallback of the other two builders.
std::string FunctionManager::BuildEmptyFunctions() {
    return buildList("BuildEmptyFunctions", false, false, [](fdt::FunctionGroup&) {});
}

std::string FunctionManager::BuildOfflineFunctions() {
    return buildList("BuildOfflineFunctions", true, true, [&](fdt::FunctionGroup& root) {
        auto& functions = *root.Functions();
        functions.Add(separatorEntry());
        // An observer gets no parameterization entry (150) offline; the other levels do. The
        // online list offers 150 to every level.
        if (m_userLevel == FunctionManagerUserLevel::observer) {
            addStandardFunction(root, 102);
            functions.Add(functionEntry(101));
        } else {
            functions.Add(functionEntry(101));
            addStandardFunction(root, 102);
            functions.Add(functionEntry(kParameterize));
        }
        functions.Add(functionEntry(110));
        // The planning engineer alone gets the parameter list (112) here and the group of editors
        // further down.
        const bool planning = m_userLevel == FunctionManagerUserLevel::planningEngineer;
        if (planning) {
            functions.Add(separatorEntry());
            functions.Add(functionEntry(112));
        }
        // GenericFunctions traps its own failures and answers an empty group, so an unreadable
        // screen descriptions file costs the designed screens and not the rest of the list.
        appendDesignedScreens(root, ScreenPlan::fdt_offline);
        if (planning)
            root.FunctionGroups()->Add(EditorFunctions());
        if (const std::string link = documentLink(); !link.empty())
            addDocument(root, link);
    });
}

std::string FunctionManager::BuildOnlineFunctions() {
    return buildList("BuildOnlineFunctions", true, true, [&](fdt::FunctionGroup& root) {
        auto& functions = *root.Functions();
        functions.Add(separatorEntry());
        functions.Add(functionEntry(101));
        functions.Add(functionEntry(kParameterize));
        // The HART revision is read while the list is built, and the built list is kept. A
        // revision that changes later shows up once the list is built again.
        const HARTVersionEnum revision = offlineVariables()->GetInstanceofHARTVersion()->GetVersion();
        // HART 7 wired gets 307; HART 7 wireless gets 307 and 1001; any other revision gets
        // neither.
        if (revision == HART7Wired || revision == HART7Wireless)
            functions.Add(functionEntry(307));
        if (revision == HART7Wireless)
            functions.Add(functionEntry(1001));
        // Force (106) is withheld from the observer; the three standard functions after it go to
        // every level.
        if (m_userLevel != FunctionManagerUserLevel::observer)
            addStandardFunction(root, 106);
        for (long id : {105L, 103L, 104L})
            addStandardFunction(root, id);
        const bool planning = m_userLevel == FunctionManagerUserLevel::planningEngineer;
        if (planning)
            functions.Add(functionEntry(107));
        functions.Add(functionEntry(110));
        if (const std::string link = documentLink(); !link.empty())
            addDocument(root, link);
        if (planning) {
            functions.Add(separatorEntry());
            functions.Add(functionEntry(112));
        }
        appendDesignedScreens(root, ScreenPlan::fdt_online);
    });
}

// The editors form a group of their own, nested below the root by the offline builder; the
// designed screens, by contrast, are added straight to the root.
std::shared_ptr<fdt::FunctionGroup> FunctionManager::EditorFunctions() {
    TraceAlways("FunctionManager --> EditorFunctions ");
    auto group = subGroup(1035, 1035, 1036);
    for (long id : {120L, 121L, 122L})
        group->Functions()->Add(functionEntry(id));
    TraceAlways("FunctionManager <-- EditorFunctions ");
    return group;
}

void FunctionManager::appendDesignedScreens(fdt::FunctionGroup& root, int32_t mode) {
    addFunctions(root, *GenericFunctions(mode));
}

// Finds the device type's screen descriptions file, loads it and turns the fitting applications
// into entries. The group is never null: with no file, a failed load or a raised failure it comes
// back empty.
std::shared_ptr<fdt::FunctionGroup> FunctionManager::GenericFunctions(int32_t mode) {
    TraceAlways("FunctionManager --> GenericFunctions started");
    auto group = subGroup(1037, 1037, 1038);
    const auto failure = com::trap([&] {
        const std::string folder = ProjectRelatedPath();
        const auto variables = offlineVariables();
        const int16_t manufacturerId = com::CInt(variables->GetValueByName("MFR_ID"));
        const int16_t deviceType = com::CInt(variables->GetValueByName("MFR_DEVICE_TYP"));
        if (!m_objResourceServer)
            com::raise(com::err::ObjectNotSet, "FunctionManager", "The function catalogue has no resource server");
        const int16_t languageId = com::CInt(com::Variant(m_objResourceServer->LanguageId()));
        const int16_t defaultLanguageId = com::CInt(com::Variant(m_objResourceServer->DefaultLanguageId()));
        const std::string version = versionOf(parameterManager()->deviceType());
        const std::string file = FindDeviceXmlFile(folder, ScreenDescriptionKind, manufacturerId, deviceType,
                                                   languageId, defaultLanguageId, version);
        // The return leaves the lambda and not the method: the device files that were passed over
        // are noticed, then the empty group is answered as usual.
        if (file.empty()) {
            parameterManager()->NoticeUnusedDeviceFiles(ScreenDescriptionKind, folder, manufacturerId, deviceType,
                                                        version);
            return;
        }
        // Its state before it is read: a change meanwhile is told, never taken for what was read.
        const std::string state = fileState(file);
        std::shared_ptr<ScreenPlan::CXML_Device> device;
        if (!ScreenPlan::CXMLLoad().Load(file, device, m_objSchemaCache) || !device)
            return;
        // Registered before the applications are filtered, so a change of the file concerns this
        // catalogue even when none of its screens suits the mode or the user.
        builtFromScreenFile(file, state);
        // The user's FDT user level; an application without a level is open to everyone.
        const int32_t level = m_userLevel >= FunctionManagerUserLevel::observer &&
                                      m_userLevel <= FunctionManagerUserLevel::planningEngineer
                                  ? static_cast<int32_t>(m_userLevel) + 1
                                  : 0;
        for (const auto& application : *device->Application()) {
            // An application for both modes passes in either list; one for the other mode is
            // skipped.
            const int32_t operatingMode = application->operatingMode();
            if (operatingMode != mode && operatingMode != ScreenPlan::fdt_offAndOnline)
                continue;
            // Level counts from 1, the catalogue from 0. An operator (1) becomes 2, so
            // applications of level 0, 1 and 2 pass and one of level 3 is skipped. A user level
            // outside 0 to 3 becomes 0, which leaves just the applications without a level.
            if (application->userLevel() > level)
                continue;
            group->Functions()->Add(designedScreenEntry(*application));
        }
    });
    if (failure) {
        traceFailure("GenericFunctions", *failure);
        // Drops the entries added before the failure, so the list shows either all fitting screens
        // or none.
        group->Functions()->Clear();
    }
    TraceAlways("FunctionManager --> GenericFunctions ended");
    return group;
}

} // namespace PandevDtm
