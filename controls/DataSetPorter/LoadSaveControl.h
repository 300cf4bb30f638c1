#pragma once
// The editors' file bar: the identity and version of the definition file an editor works on
// (manufacturer, device type, major and minor version, language), the buttons Import, Load, Save
// and Help, and a status bar. It finds, reads and writes the editor's files in the editor folder
// and hands the XML text to its host, which parses and builds the document; the bar never
// interprets it. The host places the bar on its form and owns it; the bar holds the framework's
// services the host gives it until LoadSave_Release, and keeps at most one file open (the kept
// file) while that file is the editor's.
//
// Hosts call the members late-bound by their DISPIDs and sink the events by DISPID; events are
// raised synchronously, inside the call that causes them.

#include "DataSetPorter/EditorFiles.h"

#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/StatusBar.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"

#include "com/DispIdTable.h"
#include "com/Error.h"
#include "com/Event.h"
#include "os/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {
class KeptFile;
}
namespace plinth {
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace PandevTables {
class Server;
}
namespace xml {
class SchemaCache;
}

namespace DataSetPorter {

class LoadSaveControl : public ui::UserControl {
public:
    static constexpr const char* kProgId = "DataSetPorter.LoadSaveControl";
    static constexpr const char* kClassId = "{21EE7007-5380-46E4-B2F7-C5C0212F3891}";
    static constexpr const char* kInterfaceId = "{631A4580-506A-4CD7-8766-CD6AFB25AA65}";
    static constexpr const char* kEventInterfaceId = "{B30739BC-C9BD-4214-8855-D47EAFF596D8}";
    static constexpr const char* kDialogTitle = "HART Device XML File Transfer";
    static constexpr float kDesignWidth = 11340;
    static constexpr float kDesignHeight = 1065;

    // The type library's layout constants for the hosts (twips).
    enum LayoutConstantsInTwips : int32_t { GRID_UNIT = 30, CTRL_DISTANCE = 180 };

    // The DISPIDs of the members and events.
    enum DispId : int32_t {
        kEditSuffix = 0x68030000,
        kDeviceTypeCode = 0x68030001,
        kMfrId = 0x68030002,
        kLoadSaveInitialize = 0x60030005,
        kLoadSaveRelease = 0x60030006,
        kSaveXmlFile = 0x60030007,
        kStatusBarMessage = 0x60030008,
        kStatusBarUserRole = 0x60030009,
        kLockUnlockLoadButton = 0x6003000A,
        kLockUnlockSaveSaveAsButton = 0x6003000B,
        kSaveAs = 0x60030012,
        kLanguageCode = 0x68030013,
        kXmlMinorVersion = 0x68030014,
        kXmlMajorVersion = 0x68030015,
        kSetSaveXmlFileName = 0x60030017,
        kActXmlFileName = 0x68030018,
        kFitStringToMessageStatusBar = 0x6003002A,
        // Events.
        kLoadButtonClickEvent = 1,
        kImportButtonClickEvent = 2,
        kSaveButtonClickEvent = 3,
        kSaveAsButtonClickEvent = 4,
        kMfrIdChangedEvent = 5,
        kDeviceTypeChangedEvent = 6,
        kMFRAndDeviceTypeChangedEvent = 7,
    };

    // The members by their DISPIDs, as the hosts call them.
    static const com::DispIdTable& dispIds();

    // Builds the form; a bar is made through create(), once a shared_ptr holds it.
    static std::shared_ptr<LoadSaveControl> create();
    LoadSaveControl();
    ~LoadSaveControl() override;
    std::string typeName() const override { return "LoadSaveControl"; }

    // --- _LoadSaveControl ---
    int16_t MfrId() const { return m_iMfrId; }
    void setMfrId(int16_t iMfrID);
    int16_t deviceTypeCode() const { return m_iDeviceTypeCode; }
    void setDeviceTypeCode(int16_t iDeviceTypeCode);
    const std::string& EditSuffix() const { return m_strEditSuffix; }
    void setEditSuffix(std::string strEditSuffix) { m_strEditSuffix = std::move(strEditSuffix); }
    int16_t languageCode() const { return m_iLanguageCode; }
    void setLanguageCode(int16_t iLanguageCode);
    int16_t xmlMajorversion() const { return m_iMajorVersion; }
    void setXmlMajorversion(int16_t iVal);
    int16_t xMLMinorVersion() const { return m_iMinorVersion; }
    void setXMLMinorVersion(int16_t iVal);

    bool LoadSave_Initialize(std::shared_ptr<plinth::ResourceServer> resourceManager,
                             std::shared_ptr<plinth::UserMessageService> messageHandler, const std::string& defaultPath,
                             std::shared_ptr<xml::SchemaCache> schemaCache, int16_t iMfrID, int16_t iDTC);
    bool LoadSave_Release();
    // Writes the host's document to the name SetSaveXmlFileName gave; the declaration replacement
    // is made in the caller's text too.
    bool SaveXmlFile(std::string& XmlFile);
    void StatusBarMessage(const std::string& msg);
    void StatusBarUserRole(const std::string& msg);
    void LockUnlockLoadButton(bool Locked);
    void LockUnlockSaveSaveAsButton(bool Locked);
    // The Save button's action, also while the button is disabled.
    void SaveAs();
    void SetSaveXmlFileName(const std::string& XmlFileName) { m_strSaveFileName = XmlFileName; }
    // Called by a host inside its LoadButtonClick or ImportButtonClick handler when the file gives
    // it no document: the bar then keeps the editor's earlier file as its own, and its status bar
    // says that the file was not loaded. No part of the control's interface.
    void RefuseLoadedFile();
    // The message of a file that gives no document: the cause, and below it the file's native
    // path. One wording for every editor's refusal.
    static std::string RefusalText(const std::string& path, const std::string& cause);
    // The editor file name of the current fields after the name check; "" when refused.
    std::string actXmlFileName();
    std::string FitStringToMessageStatusBar(const std::string& inputString, const std::string& preString);

    // --- __LoadSaveControl ---
    com::Event<std::string&, std::string&> LoadButtonClick;   // p_str_XMLFilename, XmlFile
    com::Event<std::string&, std::string&> ImportButtonClick; // p_str_XMLFilename, XmlFile
    com::Event<std::string&> SaveButtonClick;                 // p_str_XMLFilename
    com::Event<std::string&> SaveAsButtonClick;               // declared only
    com::Event<int16_t&> MfrIdChanged;                        // p_i_NewMfr
    com::Event<int16_t&> DeviceTypeChanged;                   // p_i_NewDevType
    com::Event<int16_t&, int16_t&> MFRAndDeviceTypeChanged;   // declared only

    // Raised with its path after SaveXmlFile wrote a file: for a program that shows what the bar
    // wrote. No part of the control's event interface.
    com::Event<const std::string&> FileWritten;

    // The form.
    std::shared_ptr<ui::Frame> Frame2;
    std::shared_ptr<ui::ComboBox> MfrIdComboBox;
    std::shared_ptr<ui::TextBox> DeviceTypeCodeTextBox;
    std::shared_ptr<ui::TextBox> txtMajorVersion;
    std::shared_ptr<ui::TextBox> txtMinorVersion;
    std::shared_ptr<ui::ComboBox> LanguageComboBox;
    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::CommandButton> ImportButton;
    std::shared_ptr<ui::CommandButton> LoadButton;
    std::shared_ptr<ui::CommandButton> SaveButton;
    std::shared_ptr<ui::CommandButton> HelpButton;
    std::shared_ptr<ui::StatusBar> StatusBar1;
    std::shared_ptr<ui::CommonDialog> CommonDialog1;

    // The state the file operations work on, for the host's page and its tests.
    const std::string& currentFile() const { return m_strCurrentFile; }
    const std::string& workingName() const { return m_strWorkingName; }
    const std::string& folder() const { return m_strFolder; }
    bool keepsFile() const { return m_keptFile != nullptr; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (LoadSaveControl::*handler)(Params...));

    // The status text of a file that the bar or its host refused.
    static constexpr long kNotLoadedText = 1320;
    // The warning that a file declared UTF-8 was read one byte a character.
    static constexpr long kReadAsLatin1Text = 1323;
    // The question before a save over a file the bar never read.
    static constexpr long kUnreadFileText = 1291;

    std::string text(long number) const;
    EditorFileIdentity identity() const;
    // The name check: the name of the fields, or "" after the refusal's warning.
    std::string EditorFileName();
    void fillManufacturerList();
    void fillLanguageList();
    // The text box's value when it is a number from 0 to 255 (rounded); nothing otherwise.
    static std::optional<int16_t> acceptedByte(const std::string& text);

    // The file operations.
    void FindEditorFile();
    // The native path of a file of the editor folder, as events, messages and panels show it.
    std::string inFolder(const std::string& name) const;
    // Whether the file lies in the editor folder itself.
    bool inEditorFolder(const std::string& path) const;
    // The status bar's word on a file that the bar or its host refused: a refused file was not
    // loaded, whatever the bar read or said before the host decided.
    void showNotLoaded(const std::string& path);
    std::optional<std::string> readEditorFile(const std::string& path);
    void showReadOnlyInformation(const std::string& path);
    // The path the dialog gave; nothing when cancelled.
    std::optional<std::string> chooseFile(bool offerDescriptions);
    void keep(const std::string& path);
    void closeKeptFile();
    // Other file bars of this frame that keep the file let it go before this one writes it: they
    // hold no other program's work, and their own next save finds the file changed and asks.
    void releaseKeptHere(const std::string& path);
    // The file's XML text; nothing after the refusal of a file that does not parse was shown.
    // read: which file was read, as it was opened.
    std::optional<std::string> plainXmlText(const std::string& path, os::FileIdentity& read);
    // The error message of a file that gives no document: the cause, and the file below it.
    void refuseFile(const std::string& path, const std::string& cause);
    // Warns when the file's bytes were read one byte a character against its declaration.
    void tellReadAsLatin1(const std::string& path, std::string_view bytes);
    // The cause of a failure to read the file, as the refusal shows it above the file.
    std::string causeOf(const com::Error& error, const std::string& path) const;
    // Whether the file may be written, asked with its exclusive lock held: yes when the name holds
    // what the bar expects (or nothing), else only when the user wants it overwritten.
    bool mayOverwrite(const std::string& path, const std::optional<os::FileIdentity>& expected,
                      const std::optional<os::FileIdentity>& now);
    // Whether the file is the one the bar last kept.
    bool isKnownFile(const std::filesystem::path& file) const;
    // Tells the refused save (once: the same refusal of the same text again is not told twice)
    // and shows it in the status bar.
    void reportWriteFailure(const std::string& path, const std::string& XmlFile, const com::Error& error);

    // Handlers.
    void MfrIdComboBox_Click();
    void LanguageComboBox_Click();
    void DeviceTypeCodeTextBox_Validate(bool& cancel);
    void DeviceTypeCodeTextBox_KeyPress(int16_t& keyAscii);
    void DeviceTypeCodeTextBox_LostFocus();
    void txtMajorVersion_Validate(bool& cancel);
    void txtMajorVersion_KeyPress(int16_t& keyAscii);
    void txtMinorVersion_Validate(bool& cancel);
    void txtMinorVersion_KeyPress(int16_t& keyAscii);
    void LoadButton_Click();
    void ImportButton_Click();
    void SaveButton_Click();
    void HelpButton_Click();
    void UserControl_Resize();
    // The checks behind the boxes' handlers: false when the text was refused.
    bool checkDeviceTypeCode();
    bool checkMajorVersion();
    bool checkMinorVersion();

    // Properties.
    int16_t m_iMfrId = 0;
    int16_t m_iDeviceTypeCode = 0;
    int16_t m_iLanguageCode = 0;
    int16_t m_iMajorVersion = 0;
    int16_t m_iMinorVersion = 0;
    std::string m_strEditSuffix;

    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::shared_ptr<PandevTables::Server> m_objTables;
    std::shared_ptr<plinth::UserMessageService> m_objMessageHandler;
    std::string m_strWorkingName;
    std::string m_strCurrentFile;
    std::string m_strSaveFileName;
    std::string m_strFolder;
    bool m_bSaveLocked = false;
    std::string m_strResourceBase;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::unique_ptr<os::KeptFile> m_keptFile;
    // The file the bar last kept, as it was then; it outlives a kept file closed by a failed save.
    struct KnownFile {
        std::filesystem::path path;
        os::FileIdentity identity;
    };
    std::optional<KnownFile> m_knownFile;
    // The file the last name check let the save write, as the check found it (nothing: no file).
    struct NameCheck {
        std::filesystem::path path;
        std::optional<os::FileIdentity> seen;
    };
    std::optional<NameCheck> m_nameCheck;
    int32_t m_lHelpWindow = 0;
    bool m_bEventsEnabled = false;
    bool m_bRenameOnSave = false;
    std::string m_strRenameSource;
    bool m_bLegacyName = false;
    // Whether the host refused the file of the LoadButtonClick or ImportButtonClick event being
    // raised.
    bool m_bLoadRefused = false;
    // Whether SaveXmlFile wrote the file during the Save action's event.
    bool m_bSavedDuringEvent = false;
    // The last refused save as told: the path, the text and the message (the path and the warning
    // of a name the Save action's check refused); empty once a save landed.
    std::string m_lastRefusal;
    // Whether the name check runs for the Save action.
    bool m_bSaving = false;

    std::vector<com::Connection> m_connections;
};

} // namespace DataSetPorter
