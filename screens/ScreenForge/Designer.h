#pragma once
// The screen designer (DTM function 121): designs the screens (applications) of one manufacturer
// id and device type. Five panes above the file bar: the palette, the layout of the current
// screen, the explorer tree, the device's functions and the property rows of the selected node.
// The page connects to the DTM's data access only to read the access information (parameters and
// device functions); it takes no data-set lock and sends no command.
//
// The frame owns the page and the DTM; the page refers to the DTM weakly and holds the kernel's
// services from Init until PrepareToRelease drops them. It owns its explorer and layout managers;
// they, the layout pane and the palette reach the page back only through the object they are
// placed on. Its handlers hold the page weakly and return at once once the release began.

#include "ScreenForge/ILayoutHost.h"

#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/IDtmActiveXControl.h"
#include "ui/UserControl.h"

#include "com/Date.h"
#include "com/Collection.h"
#include "com/Event.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DataSetPorter {
class LoadSaveControl;
}
namespace PandevTables {
class Server;
}
namespace ZEBPDAccessInformation {
class CXML_Information;
}
namespace dataaccess {
class IZEBDataAccess;
class IZEBDataAccessExtentA;
} // namespace dataaccess
namespace plinth {
class DtmControlSupport;
class IGUISupport;
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace ScreenPlayer {
class ControlWrapper;
}
namespace ZEBPDAccessInformation {
class CXML_Parameter;
}
namespace ui {
class ComboBox;
class DataObject;
class ListItem;
class CommandButton;
class CommonDialog;
class Frame;
class ImageList;
class ListBox;
class ListView;
class Menu;
class MonthView;
class Node;
class PictureBox;
class TextBox;
class Timer;
class TreeView;
} // namespace ui
namespace xml {
class SchemaCache;
}

namespace ScreenForge {

class ExplorerManager;
class Layout;
class LayoutManager;
class ToolBox;

class Designer : public ui::UserControl,
                 public fdt::IDtmActiveXControl,
                 public dataaccess::IZEBDataAccessCallback,
                 public ILayoutHost {
public:
    static constexpr const char* kProgId = "ScreenForge.Designer";
    static constexpr const char* kClassId = "{5F2C9B14-7A3E-4D81-B6F0-2E8A4C17D93B}";
    static constexpr float kDesignWidth = 15090;
    static constexpr float kDesignHeight = 10005;
    static constexpr float kFileBarHeight = 1215;
    // Raised when the access information does not load.
    static constexpr long kNoAccessInformation = static_cast<int32_t>(0x80040605);
    static constexpr long kLoadedText = 1300;
    static constexpr long kIdentityBeyondText = 1321;
    static constexpr long kSaveQuestionText = 1148;

    static std::shared_ptr<Designer> create();
    ~Designer() override;
    std::string typeName() const override { return "Designer"; }

    // --- IDtmActiveXControl ---
    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    // False, the page staying as it is, only when the design the user asked to be saved could not
    // be written to its file; an incomplete design, told by the export, does not stop the release.
    bool PrepareToRelease() override;

    // --- _Designer (the layout pane's calls are those of ILayoutHost) ---
    int32_t hwnd() const { return hWnd(); }
    std::string ResourceBase() override { return m_sResourceBase; }
    std::shared_ptr<plinth::ResourceServer> ResourceServer() override { return m_objResourceServer; }
    void NewNode(ObjectType p_eNodeType, const std::string& p_strName, const std::string& p_strParentKey, float X,
                 float Y) override;
    void MoveNode(const std::string& p_strNodeType, const std::string& p_strParentKey) override;
    void ClickControl(const std::string& SourceName) override;
    void DisplayText(std::string p_strText) override;
    // Measures the text and keeps nothing; nothing in the system calls it.
    com::Variant TextWidth(const std::string& p_strText);
    void ResizeControl() override;

    // --- IZEBDataAccessCallback: the page reads no data, so it takes every answer and ignores it ---
    bool Put(const std::string& parameterAccess, const std::string& invokeId) override;
    std::string Get(const std::string& accessInformation) override;
    void OnAccessFinished(const std::string& invokeId, bool result) override;
    void OnAbort(const std::string& reference) override;
    void OnError(long errorType, const std::string& description) override;
    void DTMStatus(long status) override;
    void OnGUIParameterChanged(const std::string& parameterAccess) override;

    // --- the page (Designer.cpp) ---
    void InitFileBar();
    // The file bar's manufacturer and device type, "<mfr>_<type>": the root's text.
    std::string IdentityText() const;
    void LocalizeControls();
    // Marks designed fields whose parameter the device lacks and command nodes of functions it
    // lacks; sets the modified flag.
    void MarkUnavailableItems();
    // The width of the text in twips in the desktop's font, not rounded.
    static double MeasureText(const std::string& text);
    // The manufacturer and device type parts of a definition file's name into m_sFileManufacturer
    // and m_sFileDeviceType ("0" and "0" for a name of another shape).
    void IdentityFromFileName(const std::string& fileName);
    void HideEditors();
    void ShowNodeProperties(const std::shared_ptr<ui::Node>& node);
    void SelectNode(const std::shared_ptr<ui::Node>& node);

    // --- drag and drop and the tree's popup menu (Designer_DragDrop.cpp) ---
    // The items that fit the selected node's kind, then the menu pops up.
    void ShowPopupMenu();
    void mnuPopupAddApplication_Click();
    void mnuPopupAddTab_Click();
    void mnuPopupAddFrame_Click();
    void mnuPopupAddSequence_Click();
    void mnuPopupAddPictureBox_Click();
    void mnuPopupAddParameter_Click();
    void mnuPopupAddLabel_Click();
    void mnuPopupDeleteObject_Click();
    void Explorer_OLEStartDrag(const std::shared_ptr<ui::DataObject>& Data, int32_t& AllowedEffects);
    void Explorer_OLEDragOver(const std::shared_ptr<ui::DataObject>& Data, int32_t& Effect, int16_t Button,
                              int16_t Shift, float X, float Y, int16_t State);
    void Explorer_OLEDragDrop(const std::shared_ptr<ui::DataObject>& Data, int32_t& Effect, int16_t Button,
                              int16_t Shift, float X, float Y);
    void Commands_OLEStartDrag(const std::shared_ptr<ui::DataObject>& Data, int32_t& AllowedEffects);
    void Commands_OLEDragOver(const std::shared_ptr<ui::DataObject>& Data, int32_t& Effect, int16_t Button,
                              int16_t Shift, float X, float Y, int16_t State);

    // --- keys, timers and small handlers (Designer_Keys.cpp) ---
    void KeyCatcher_KeyDown(int16_t& KeyCode, int16_t Shift);
    void KeyCatcher_KeyUp(int16_t& KeyCode, int16_t Shift);
    void KeyCatcher_LostFocus();
    void KeyCatcher_Validate(bool& Cancel);
    void KeyCatcherTimer_Timer();
    void TimerAutoExpand_Timer();
    void MonthView_DateClick(com::Date DateClicked);
    void CodeTableComboBox_Validate(bool& Cancel);
    void Explorer_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void Properties_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void Commands_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    // --- panes and Functions list (Designer_Panes.cpp) ---
    void InitPanes();
    void ArrangePanes(float left, float top);
    void UserControl_Resize();
    void FitPropertyList();
    void FillFunctionList();
    void ToolBox_GotFocus();

    // --- file handling (Designer_Files.cpp) ---
    void LoadSaveControl_LoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void LoadSaveControl_ImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void LoadSaveControl_SaveButtonClick(std::string& p_str_XMLFilename);
    void LoadSaveControl_SaveAsButtonClick(std::string& p_str_XMLFilename);
    void LoadSaveControl_MfrIdChanged(int16_t& p_i_NewMfr);
    void LoadSaveControl_DeviceTypeChanged(int16_t& p_i_NewDevType);
    void LoadSaveControl_MFRAndDeviceTypeChanged(int16_t& iMfr, int16_t& iDTC);
    // True: go on; False: the user cancelled, or the design asked to be saved was not written.
    bool AskToSave();
    // The save question's outcome, telling a cancel and a design the export found incomplete from
    // a save that could not be made.
    enum class SaveAnswer { GoOn, Cancelled, Incomplete, NotWritten };
    SaveAnswer askToSave();
    // True when the file was written; only then the design counts as saved.
    bool SaveDesign(const std::string& fileName);
    // The answer Yes to the save question: saves as the bar's Save does; true when written.
    bool SaveDesignWhereSaveSaves();
    // False when the document was refused or came with an error (shown); designKept tells whether
    // the design is then as it was.
    bool LoadDesignDocument(const std::string& fileName, const std::string& xmlText, bool importMode,
                            const std::string& rootName, bool& designKept);
    // The Functions list and the marks follow another manufacturer or device type; the design stays.
    void ChangeDeviceIdentity(int32_t manufacturerId, int32_t deviceTypeId);

    // --- the property list (Designer_Properties.cpp) ---
    std::shared_ptr<com::Collection<com::Variant>> BuildNodeProperties(const std::shared_ptr<ui::Node>& node);
    void PlaceComboEditor(const std::shared_ptr<ui::ComboBox>& combo, long row);
    void Properties_ItemClick(std::shared_ptr<ui::ListItem> item);
    void Explorer_BeforeLabelEdit(int16_t& cancel);
    void Explorer_AfterLabelEdit(int16_t& cancel, std::string& newString);
    void Commands_Click();
    void UserControl_Click();

    // --- the choice editors (Designer_Editors.cpp) ---
    void UserLevelComboBox_Validate(bool& cancel);
    void OperatingModeComboBox_Validate(bool& cancel);
    void FrameBorderComboBox_Validate(bool& cancel);
    void PathCmd_Click();
    void ApplyPictureFile(const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper, const std::string& path);

    // --- typed values (Designer_Values.cpp) ---
    // True when the value text was adjusted to what the parameter holds; False after a message.
    bool AdjustValueText(std::string& valueText, const std::string& parameterName);
    // Whether the text is one of the code table's texts.
    bool isTableText(int16_t tableCode, const std::string& text) const;
    void TextBox_KeyPress(int16_t& keyAscii);
    void TextBox_Validate(bool& cancel);
    void ParameterComboBox_Validate(bool& cancel);

    // --- the band between the columns (Designer_Panes.cpp) ---
    void ZoomPicture_Paint();

    // --- state, for hosts and tests ---
    bool modified() const { return m_bModified; }
    void setModified(bool modified) { m_bModified = modified; }
    bool releasing() const { return m_bReleasing; }
    const std::shared_ptr<ExplorerManager>& explorerManager() const { return m_objExplorerManager; }
    const std::shared_ptr<LayoutManager>& layoutManager() const { return m_objLayoutManager; }
    const std::shared_ptr<ZEBPDAccessInformation::CXML_Information>& accessInformation() const {
        return m_objAccessInformation;
    }
    float toolboxShare() const { return m_sngToolboxShare; }
    float layoutShare() const { return m_sngLayoutShare; }
    float explorerShare() const { return m_sngExplorerShare; }
    const std::string& fileManufacturer() const { return m_sFileManufacturer; }
    const std::string& fileDeviceType() const { return m_sFileDeviceType; }
    const std::string& fileName() const { return m_sFileName; }
    // The file last loaded or imported, as the root row shows it.
    const std::string& sourceFile() const { return m_sSourceFile; }

    // --- the form ---
    std::shared_ptr<ui::Frame> MainFrame;
    std::shared_ptr<ui::Frame> ToolboxFrame;
    std::shared_ptr<ScreenForge::ToolBox> ToolBox;
    std::shared_ptr<ui::Frame> CommandFrame;
    std::shared_ptr<ui::ListView> Commands;
    std::shared_ptr<ui::PictureBox> ZoomPicture;
    std::shared_ptr<ui::Frame> LayoutFrame;
    std::shared_ptr<ScreenForge::Layout> Layout;
    std::shared_ptr<ui::Frame> ExplorerFrame;
    std::shared_ptr<ui::ImageList> ImageList;
    std::shared_ptr<ui::TreeView> Explorer;
    std::shared_ptr<ui::Frame> PropertiesFrame;
    std::shared_ptr<ui::ListView> Properties;
    std::shared_ptr<ui::TextBox> TextBox;
    std::shared_ptr<ui::ComboBox> UserLevelComboBox;
    std::shared_ptr<ui::ComboBox> OperatingModeComboBox;
    std::shared_ptr<ui::ComboBox> FrameBorderComboBox;
    std::shared_ptr<ui::ComboBox> ParameterComboBox;
    std::shared_ptr<ui::ComboBox> CodeTableComboBox;
    std::shared_ptr<ui::MonthView> MonthView;
    std::shared_ptr<ui::CommandButton> PathCmd;
    std::shared_ptr<ui::CommonDialog> CommonDialog;
    std::shared_ptr<ui::PictureBox> TempPictureBox;
    std::shared_ptr<ui::ListBox> KeyCatcher;
    std::shared_ptr<ui::Timer> KeyCatcherTimer;
    std::shared_ptr<ui::Timer> TimerAutoExpand;
    std::shared_ptr<ui::Timer> TimerAutoScroll;
    std::shared_ptr<DataSetPorter::LoadSaveControl> LoadSaveControl;
    std::shared_ptr<ui::Menu> mnuPopup;
    std::shared_ptr<ui::Menu> mnuPopupAddApplication;
    std::shared_ptr<ui::Menu> mnuPopupAddTab;
    std::shared_ptr<ui::Menu> mnuPopupAddFrame;
    std::shared_ptr<ui::Menu> mnuPopupAddSequence;
    std::shared_ptr<ui::Menu> mnuPopupAddPictureBox;
    std::shared_ptr<ui::Menu> mnuPopupAddParameter;
    std::shared_ptr<ui::Menu> mnuPopupAddLabel;
    std::shared_ptr<ui::Menu> mnuPopupDeleteSep;
    std::shared_ptr<ui::Menu> mnuPopupDeleteObject;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    Designer();
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (Designer::*handler)(Params...));

    std::string text(long id) const;
    std::shared_ptr<plinth::IGUISupport> guiSupport() const;
    // What a load takes from a file before it builds the design: the bar's versions and identity
    // and the page's. A load that keeps the design puts them back.
    struct FileIdentity {
        int16_t major = 0;
        int16_t minor = 0;
        int16_t manufacturer = 0;
        int16_t deviceType = 0;
        int32_t manufacturerId = 0;
        int32_t deviceTypeId = 0;
        std::string fileManufacturer;
        std::string fileDeviceType;
    };
    FileIdentity fileIdentity() const;
    void restoreFileIdentity(const FileIdentity& identity);
    // A menu add: a child of the selected node of that kind, selected.
    void addNodeByMenu(ObjectType type);
    // A command node's parameters from its property rows: the value row below the selected row
    // takes the value given; a name row without a name ends the walk, or is passed over.
    std::string parameterText(const std::string& selectedValue, bool stopAtEmptyName) const;
    // The managers Init made; 91 before Init and after the release.
    ExplorerManager& explorer() const;
    LayoutManager& layouts() const;
    // Init's steps 2 to 15; raises on the first failure.
    void initialize(const std::string& invokeId);
    // What a failed Init took from the DTM goes back: the connection and the opened control.
    void undoFailedInit();
    void ZoomPicture_Resize();

    // The property list's editor of a row, and what the rows and commits share.
    enum class RowEditor { None, Text, Path, UserLevel, OperatingMode, FrameBorder, Parameter, CodeTable };
    ObjectType shownNodeType() const;
    std::string rowValue(long row) const;
    std::string selectedRowValue() const;
    void setSelectedRowValue(const std::string& value);
    std::string FunctionComment(const std::string& number, const std::string& subCommand) const;
    RowEditor EditorOfRow(ObjectType kind, long row);
    RowEditor ArgumentValueEditor(long row);
    std::shared_ptr<ui::ComboBox> ComboOf(RowEditor editor) const;
    // False when the name is refused.
    bool RenameElement(const std::shared_ptr<ui::Node>& node,
                       const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper, const std::string& name);
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapperOfShownNode(const std::shared_ptr<ui::Node>& node) const;
    void CommitTextBox();
    // False when the text is refused; the text becomes what was stored.
    bool StoreText(const std::shared_ptr<ui::Node>& node, const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper,
                   long row, std::string& text);
    bool StoreParameterText(ScreenPlayer::ControlWrapper& wrapper, long row, std::string& text);
    bool StoreSliderText(ScreenPlayer::ControlWrapper& wrapper, long row, std::string& text);
    // The value stored in the argument row; nothing when the value was refused (the arguments stay).
    std::optional<std::string> StoreArgumentValue(const std::shared_ptr<ui::Node>& node, long row,
                                                  const std::string& text);
    // False when the element was unbound (nothing more to show).
    bool BindValueBox(const std::shared_ptr<ui::Node>& node, ScreenPlayer::ControlWrapper& wrapper,
                      const std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>& parameter, const std::string& chosen);
    bool BindSlider(const std::shared_ptr<ui::Node>& node, ScreenPlayer::ControlWrapper& wrapper,
                    const std::string& chosen);
    void BindArgument(const std::shared_ptr<ui::Node>& node, const std::string& chosen);

    bool m_bCommitting = false;
    bool m_bResizingBand = false;

    // Taken in Init, dropped by PrepareToRelease.
    std::weak_ptr<plinth::IGUISupport> m_objGUISupport;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::DtmControlSupport> m_objDtmControlSupport;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::string m_sInvokeId;
    std::string m_sResourceBase;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::weak_ptr<dataaccess::IZEBDataAccess> m_objDataAccess;
    std::weak_ptr<dataaccess::IZEBDataAccessExtentA> m_objDataAccessExtentA;
    std::string m_sDataAccessReference;
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> m_objAccessInformation;
    std::shared_ptr<PandevTables::Server> m_objTablesServer;
    int32_t m_lManufacturerId = 0;
    int32_t m_lDeviceTypeId = 0;
    std::shared_ptr<ExplorerManager> m_objExplorerManager;
    std::shared_ptr<LayoutManager> m_objLayoutManager;

    // The design.
    bool m_bModified = false;
    std::string m_sSourceFile;
    std::string m_sFileName;
    std::string m_sFileManufacturer;
    std::string m_sFileDeviceType;
    std::weak_ptr<ui::Node> m_objAutoExpandNode;
    int16_t m_iMoveKeyCode = 0;

    // The panes.
    bool m_bArrangingPanes = false;
    float m_sngExplorerShare = 0;
    float m_sngLayoutShare = 0;
    float m_sngToolboxShare = 0;

    bool m_bReleasing = false;
    // Whether the last save found the design incomplete (the export's error was shown).
    bool m_bExportRefused = false;
    std::vector<com::Connection> m_connections;
};

// The connection holds the page weakly; once the release began a handler returns at once.
template <class... Args, class... Params>
void Designer::connectHandler(com::Event<Args...>& event, void (Designer::*handler)(Params...)) {
    m_connections.push_back(com::connectWeakly(event, std::static_pointer_cast<Designer>(shared_from_this()), handler,
                                               [](const Designer& page) { return page.releasing(); }));
}

} // namespace ScreenForge
