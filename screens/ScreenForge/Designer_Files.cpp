// Designer: the file bar's events, the save question and the exchange of the design with the
// device type's screen description file.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/LayoutDocument.h"

#include "DataSetPorter/EditorFiles.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "ScreenPlan/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "common/VersionNumbers.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "plinth/IGUISupport.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/ListItemCollection.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Screen.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ScreenForge {

namespace {

constexpr const char* kDesignerFilesSource = "Designer";
// The question's button set and its answers: yes saves, cancel keeps the design unsaved.
constexpr long kQuestionButtons = 4;
constexpr long kYes = 6;
constexpr long kCancel = 5;

// The hourglass while a document goes into the tree; the pointer from before however it ends.
class BusyPointer {
public:
    BusyPointer() : m_iKept(ui::Screen::MousePointer()) { ui::Screen::setMousePointer(ui::Screen::kPointerHourglass); }
    ~BusyPointer() { ui::Screen::setMousePointer(m_iKept); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    int16_t m_iKept;
};

// An information message of the file handling; 91 once the page lost its message service.
void inform(const std::shared_ptr<plinth::UserMessageService>& messages, const std::string& text) {
    com::required(messages, kDesignerFilesSource, "The page has no user-message service")->ShowInformation(text, "");
}

// The tree's root; 91 when the tree holds none.
ui::Node& rootNodeOf(const ui::TreeView& tree) {
    return *com::required(tree.Nodes()->find(ExplorerDefs::kRootKey), kDesignerFilesSource, "The tree has no root");
}

} // namespace

void Designer::LoadSaveControl_LoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    auto& bar = *LoadSaveControl;
    ScreenPlan::CXMLLoad loader;
    std::shared_ptr<ScreenPlan::CXML_Device> device;
    bool parsed = false;
    com::resumeNext([&] { parsed = loader.LoadXML(XmlFile, device, m_objSchemaCache); });
    // A file that gives no screen description changes nothing: the design, its flag, the file
    // and the identity stay, and so does the bar's file.
    std::string refusal;
    if (!parsed || !device)
        refusal = loader.errorString();
    else if (std::string unplaced = LayoutDocument::UnplacedElementText(*device); !unplaced.empty())
        refusal = std::move(unplaced);
    // The file's name gives the design its identity: one the bar's fields cannot hold would leave
    // the design under the identity of the one before.
    else if (const auto identity = DataSetPorter::EditorFiles::IdentityBeyondFields(p_str_XMLFilename))
        refusal = text(kIdentityBeyondText) + " " + *identity;
    if (!refusal.empty()) {
        bar.RefuseLoadedFile();
        com::resumeNext([&] {
            inform(m_objUserMessageService, DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, refusal));
        });
        return;
    }
    // Refused, the page keeps its file, versions and identity, so a later save cannot write the
    // old design over the file the user did not take.
    if (!AskToSave()) {
        bar.RefuseLoadedFile();
        return;
    }
    const FileIdentity before = fileIdentity();
    com::resumeNext([&] {
        bar.setXmlMajorversion(controls::MajorVersionNumber(device->version()));
        bar.setXMLMinorVersion(controls::MinorVersionNumber(device->version()));
    });
    IdentityFromFileName(p_str_XMLFilename);
    com::resumeNext([&] { bar.setMfrId(com::CInt(com::Variant(m_sFileManufacturer))); });
    com::resumeNext([&] { bar.setDeviceTypeCode(com::CInt(com::Variant(m_sFileDeviceType))); });
    // The identity put into the bar is the page's from now on: picking the DTM's own
    // manufacturer again is a change.
    m_lManufacturerId = bar.MfrId();
    m_lDeviceTypeId = bar.deviceTypeCode();
    bool designKept = false;
    com::resumeNext([&] { LoadDesignDocument(p_str_XMLFilename, XmlFile, false, IdentityText(), designKept); });
    // A document not built kept the design: the page keeps its file, versions and identity too.
    if (designKept) {
        restoreFileIdentity(before);
        bar.RefuseLoadedFile();
        return;
    }
    m_bModified = false;
    m_sFileName = p_str_XMLFilename;
    com::resumeNext([&] {
        bar.StatusBarMessage(bar.FitStringToMessageStatusBar(p_str_XMLFilename, text(kLoadedText) + " "));
    });
    const bool modified = m_bModified;
    com::resumeNext([&] {
        const auto access = com::required(m_objDataAccessExtentA.lock(), kDesignerFilesSource, "The DTM offers no extended access");
        const std::string information =
            access->AccessExtendedInformation(m_sDataAccessReference, bar.MfrId(), bar.deviceTypeCode());
        ZEBPDAccessInformation::CXMLLoad informationLoader;
        std::shared_ptr<ZEBPDAccessInformation::CXML_Information> loaded;
        if (!informationLoader.LoadXML(information, loaded, m_objSchemaCache))
            inform(m_objUserMessageService, informationLoader.errorString());
        m_objAccessInformation = loaded;
    });
    com::resumeNext([&] { FillFunctionList(); });
    com::resumeNext([&] { rootNodeOf(*Explorer).setText(IdentityText()); });
    com::resumeNext([&] { MarkUnavailableItems(); });
    m_bModified = modified;
}

void Designer::LoadSaveControl_ImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    if (!AskToSave()) {
        LoadSaveControl->RefuseLoadedFile();
        return;
    }
    bool taken = false;
    bool designKept = true;
    com::resumeNext([&] { taken = LoadDesignDocument(p_str_XMLFilename, XmlFile, true, "", designKept); });
    // A refused import added nothing to the design.
    if (!taken) {
        LoadSaveControl->RefuseLoadedFile();
        return;
    }
    m_bModified = true;
}

void Designer::LoadSaveControl_SaveButtonClick(std::string& p_str_XMLFilename) { SaveDesign(p_str_XMLFilename); }

void Designer::LoadSaveControl_SaveAsButtonClick(std::string& p_str_XMLFilename) { SaveDesign(p_str_XMLFilename); }

void Designer::LoadSaveControl_MfrIdChanged(int16_t& p_i_NewMfr) {
    if (p_i_NewMfr != m_lManufacturerId)
        com::resumeNext([&] { ChangeDeviceIdentity(p_i_NewMfr, LoadSaveControl->deviceTypeCode()); });
    m_lManufacturerId = p_i_NewMfr;
}

void Designer::LoadSaveControl_DeviceTypeChanged(int16_t& p_i_NewDevType) {
    if (p_i_NewDevType != m_lDeviceTypeId)
        com::resumeNext([&] { ChangeDeviceIdentity(LoadSaveControl->MfrId(), p_i_NewDevType); });
    m_lDeviceTypeId = p_i_NewDevType;
}

void Designer::LoadSaveControl_MFRAndDeviceTypeChanged(int16_t& iMfr, int16_t& iDTC) {
    const bool modified = m_bModified;
    bool changed = false;
    if (iMfr != m_lManufacturerId) {
        m_lManufacturerId = iMfr;
        changed = true;
    }
    if (iDTC != m_lDeviceTypeId) {
        m_lDeviceTypeId = iDTC;
        changed = true;
    }
    if (changed)
        com::resumeNext([&] { ChangeDeviceIdentity(iMfr, iDTC); });
    m_bModified = modified;
}

void Designer::ChangeDeviceIdentity(int32_t manufacturerId, int32_t deviceTypeId) {
    com::resumeNext([&] {
        const auto access = com::required(m_objDataAccessExtentA.lock(), kDesignerFilesSource, "The DTM offers no extended access");
        const std::string information = access->AccessExtendedInformation(
            m_sDataAccessReference, com::CInt(com::Variant(manufacturerId)), com::CInt(com::Variant(deviceTypeId)));
        ZEBPDAccessInformation::CXMLLoad loader;
        std::shared_ptr<ZEBPDAccessInformation::CXML_Information> loaded;
        // A text that does not parse leaves the access information in use.
        if (!loader.LoadXML(information, loaded, m_objSchemaCache)) {
            inform(m_objUserMessageService, loader.errorString());
            return;
        }
        m_objAccessInformation = loaded;
    });
    com::resumeNext([&] { FillFunctionList(); });
    com::resumeNext([&] { rootNodeOf(*Explorer).setText(IdentityText()); });
    com::resumeNext([&] { MarkUnavailableItems(); });
}

Designer::FileIdentity Designer::fileIdentity() const {
    const auto& bar = *LoadSaveControl;
    return {bar.xmlMajorversion(), bar.xMLMinorVersion(), bar.MfrId(),     bar.deviceTypeCode(),
            m_lManufacturerId,     m_lDeviceTypeId,       m_sFileManufacturer, m_sFileDeviceType};
}

void Designer::restoreFileIdentity(const FileIdentity& identity) {
    auto& bar = *LoadSaveControl;
    bar.setXmlMajorversion(identity.major);
    bar.setXMLMinorVersion(identity.minor);
    bar.setMfrId(identity.manufacturer);
    bar.setDeviceTypeCode(identity.deviceType);
    m_lManufacturerId = identity.manufacturerId;
    m_lDeviceTypeId = identity.deviceTypeId;
    m_sFileManufacturer = identity.fileManufacturer;
    m_sFileDeviceType = identity.fileDeviceType;
}

bool Designer::LoadDesignDocument(const std::string& fileName, const std::string& xmlText, bool importMode,
                                  const std::string& rootName, bool& designKept) {
    const BusyPointer busy;
    bool taken = false;
    designKept = true;
    com::resumeNext([&] {
        // 91 before Init and after the release, as every operation of the page.
        explorer();
        layouts();
        const std::string error = LayoutDocument::LoadLayoutDocument(xmlText, m_objSchemaCache, m_objExplorerManager,
                                                                     m_objLayoutManager, importMode, rootName);
        taken = error.empty();
        // An application with controls and tabs at once is built all the same.
        designKept = !taken && error != LayoutDocument::kSyntaxErrorText;
        if (taken)
            return;
        inform(m_objUserMessageService, DataSetPorter::LoadSaveControl::RefusalText(fileName, error));
        if (Explorer->Nodes()->Count() == 0)
            explorer().NewRoot(IdentityText());
    });
    com::resumeNext([&] { Properties->ListItems()->Clear(); });
    // The root row names the file last loaded or imported; one that was refused is neither.
    if (taken)
        m_sSourceFile = fileName;
    const bool modified = m_bModified;
    com::resumeNext([&] { MarkUnavailableItems(); });
    // Marking the tree anew after a refused document changed nothing the user made.
    if (!taken)
        m_bModified = modified;
    return taken;
}

bool Designer::SaveDesign(const std::string& fileName) {
    auto& bar = *LoadSaveControl;
    // The minor version rises with a written save of a changed design, not with a refused one.
    const int16_t minor = m_bModified ? com::CInt(com::Variant(bar.xMLMinorVersion() + 1)) : bar.xMLMinorVersion();
    const std::string version = std::to_string(bar.xmlMajorversion()) + "." + std::to_string(minor);
    // 91 before Init and after the release, as every operation of the page.
    explorer();
    layouts();
    std::string error;
    std::string document = LayoutDocument::SaveLayoutDocument(Explorer->Nodes()->find(ExplorerDefs::kRootKey),
                                                               m_objExplorerManager, m_objLayoutManager, error, version);
    m_bExportRefused = !error.empty();
    if (m_bExportRefused) {
        inform(m_objUserMessageService, error);
        return false;
    }
    bar.SetSaveXmlFileName(fileName);
    // The bar reported the failed write; the design stays unsaved and the DTM keeps its functions.
    if (!bar.SaveXmlFile(document))
        return false;
    bar.setXMLMinorVersion(minor);
    m_bModified = false;
    com::resumeNext([&] { guiSupport()->ResetFunctions(); });
    return true;
}

bool Designer::SaveDesignWhereSaveSaves() {
    // The device type's file in the project folder, as the bar's Save names it. The file last
    // loaded may lie outside the project (a shipped template): it is written only when the
    // user saves there.
    LoadSaveControl->SaveAs();
    return !m_bModified;
}

bool Designer::AskToSave() { return askToSave() == SaveAnswer::GoOn; }

Designer::SaveAnswer Designer::askToSave() {
    if (!m_bModified)
        return SaveAnswer::GoOn;
    const auto messages = com::required(m_objUserMessageService, kDesignerFilesSource, "The page has no user-message service");
    const long answer = messages->Question(text(kSaveQuestionText), "", kQuestionButtons);
    if (answer == kYes) {
        // A design that was not written is still unsaved: whatever asked must not replace it.
        bool saved = false;
        m_bExportRefused = false;
        com::resumeNext([&] { saved = SaveDesignWhereSaveSaves(); });
        if (saved)
            return SaveAnswer::GoOn;
        // An incomplete design was told as such by the export; any other save was refused on the
        // way to its file (the name check, a file in use or replaced, a failed write).
        return m_bExportRefused ? SaveAnswer::Incomplete : SaveAnswer::NotWritten;
    }
    return answer == kCancel ? SaveAnswer::Cancelled : SaveAnswer::GoOn;
}

} // namespace ScreenForge
