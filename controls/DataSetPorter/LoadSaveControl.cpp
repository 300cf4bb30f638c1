/*
 * Runs a bar on which the user chooses manufacturer, device type, version and language of a
 * definition file and loads, imports or saves it. build creates the child controls and connects
 * their events; LoadSave_Initialize then takes the host's services, fills the lists and looks for
 * a first file, and LoadSave_Release lets go of them. An accepted entry goes from its control into
 * a field, and EditorFileName makes a name from the fields and checks it against the disk, leaving
 * what it saw in m_nameCheck. dispatchTable offers the same members to callers that work by name.
 */
#include "DataSetPorter/LoadSaveControl.h"

#include "common/Help.h"
#include "common/Localization.h"
#include "PandevTables/Server.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/Picture.h"
#include "xml/SchemaCache.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/LanguageNames.h"
#include "os/Paths.h"

#include <algorithm>
#include <cmath>

namespace DataSetPorter {

namespace {

constexpr int32_t kManufacturerTable = 8;
constexpr int32_t kHartCommunicationFoundation = 22;
// Limits what the user types; the property setters take the full 16 bits.
constexpr int16_t kHighestByte = 255;
constexpr int16_t kEnterKey = 13;
// The low ten bits of a Windows language id give the primary language: 1031 & 0x3FF is 7.
constexpr long kPrimaryLanguageMask = 0x3FF;
constexpr const char* kNoManufacturer = "-/-";
constexpr float kFrameMargin = 100;

// One control's line in kForm. The name has to equal the one given to add in build, because the
// control is looked up by it. The caption becomes the caption of a captioned control or the first
// text of a text box.
struct Row {
    const char* name;
    float left, top, width, height;
    const char* tag;
    const char* caption;
    const char* toolTipText;
};

} // namespace

// Needs a shared pointer to the bar, so it cannot serve the constructor. Event and handler
// parameters are deduced separately and need not be spelled alike. The connection is kept in
// m_connections.
template <class... Args, class... Params>
void LoadSaveControl::connectHandler(com::Event<Args...>& event, void (LoadSaveControl::*handler)(Params...)) {
    m_connections.push_back(com::connectWeakly(event, std::static_pointer_cast<LoadSaveControl>(self()), handler));
}

LoadSaveControl::LoadSaveControl() = default;

// Closes the kept file even when the host never called LoadSave_Release.
LoadSaveControl::~LoadSaveControl() { closeKeptFile(); }

// The only complete way to get a bar: the constructor makes no child controls, and build can
// connect handlers only once a shared pointer owns the object.
std::shared_ptr<LoadSaveControl> LoadSaveControl::create() {
    auto bar = std::make_shared<LoadSaveControl>();
    bar->build();
    return bar;
}

// Each frame is added before the controls that name it as their parent, and all controls exist
// before the table below looks them up.
void LoadSaveControl::build() {
    Frame2 = add<ui::Frame>("Frame2");
    MfrIdComboBox = add<ui::ComboBox>("MfrIdComboBox", Frame2);
    DeviceTypeCodeTextBox = add<ui::TextBox>("DeviceTypeCodeTextBox", Frame2);
    txtMajorVersion = add<ui::TextBox>("txtMajorVersion", Frame2);
    txtMinorVersion = add<ui::TextBox>("txtMinorVersion", Frame2);
    LanguageComboBox = add<ui::ComboBox>("LanguageComboBox", Frame2);
    add<ui::Label>("MfrText", Frame2);
    add<ui::Label>("DevText", Frame2);
    add<ui::Label>("lblVersion", Frame2);
    add<ui::Label>("LangText", Frame2);
    Frame1 = add<ui::Frame>("Frame1");
    ImportButton = add<ui::CommandButton>("ImportButton", Frame1);
    LoadButton = add<ui::CommandButton>("LoadButton", Frame1);
    SaveButton = add<ui::CommandButton>("SaveButton", Frame1);
    HelpButton = add<ui::CommandButton>("HelpButton", Frame1);
    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    CommonDialog1 = add<ui::CommonDialog>("CommonDialog1");

    // Place, size, Tag (caption text), design caption or text, tool tip text.
    static const Row kForm[] = {
        {"Frame2", 0, 0, 6612, 855, "", "", ""},
        {"MfrIdComboBox", 0, 120, 3135, 288, "", "", "1101"},
        {"DeviceTypeCodeTextBox", 3240, 120, 372, 300, "", "255", "1103"},
        {"txtMajorVersion", 3840, 120, 372, 300, "", "1", "1149"},
        {"txtMinorVersion", 4200, 120, 372, 300, "", "0", "1150"},
        {"LanguageComboBox", 4800, 120, 1572, 288, "", "", "1252"},
        {"MfrText", 0, 480, 1812, 252, "1100", "Manufacturer", "1101"},
        {"DevText", 2760, 480, 1152, 204, "1102", "DeviceType", "1103"},
        {"lblVersion", 3840, 480, 672, 204, "1306", "Version", "1307"},
        {"LangText", 5040, 480, 1092, 204, "1251", "Language", "1252"},
        {"Frame1", 6720, 0, 4692, 615, "", "", ""},
        {"ImportButton", 0, 120, 1050, 375, "1104", "&Import", "1105"},
        {"LoadButton", 1080, 120, 1050, 375, "1106", "&Load", "1107"},
        {"SaveButton", 2160, 120, 1050, 375, "1108", "&Save", "1109"},
        {"HelpButton", 3480, 120, 1095, 375, "1256", "&Help", "1257"},
        {"StatusBar1", 0, 696, 11340, 372, "", "", ""},
    };
    for (const Row& row : kForm) {
        const auto control = Controls().Item(row.name);
        control->Move(row.left, row.top, row.width, row.height);
        control->setTag(row.tag);
        control->setToolTipText(row.toolTipText);
        // The first cast that fits decides where the caption goes; a control that is neither kind
        // gets none.
        if (const auto captioned = std::dynamic_pointer_cast<ui::CaptionedControl>(control))
            captioned->setCaption(row.caption);
        else if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(control))
            box->setText(row.caption);
    }
    for (const auto& frame : {Frame1, Frame2})
        frame->setBorderStyle(0);
    MfrIdComboBox->setStyle(ui::ComboBox::kDropdownList);
    MfrIdComboBox->setSorted(true);
    LanguageComboBox->setStyle(ui::ComboBox::kDropdownList);
    LanguageComboBox->setSorted(true);
    for (const auto& box : {DeviceTypeCodeTextBox, txtMajorVersion, txtMinorVersion})
        box->setAlignment(2);
    // The user cannot type here; the number comes from setXMLMinorVersion, which also returns it
    // to 0 for a new major version.
    txtMinorVersion->setLocked(true);
    // Stays disabled until LockUnlockSaveSaveAsButton is called with true.
    SaveButton->setEnabled(false);
    StatusBar1->setAlign(ui::StatusBar::kAlignBottom);
    // The order of adding fixes the panel numbers used elsewhere: 1 for the message, 2 for the
    // user role, 3 for the picture.
    StatusBar1->Panels()->Add(0, "", "Message");
    StatusBar1->Panels()->Add(0, "", "User Role");
    const auto picture = StatusBar1->Panels()->Add();
    picture->setPicture(ui::Picture::embedded("FileBarLogo", 71, 28));
    // The panel is made for the picture's 71 columns at 15 units each, 1065 in all;
    // UserControl_Resize leaves this width alone.
    picture->setWidth(71 * 15);
    CommonDialog1->setDialogTitle(kDialogTitle);
    // Connected after the design texts are set, so that no handler takes them for user input, and
    // before the Move, so that Resize already has its handler.
    connectHandlers();
    Move(0, 0, kDesignWidth, kDesignHeight);
}

// The text boxes are checked on Validate and on Enter, the device type also on LostFocus. The list
// handlers run for selections made in code too, which is why the setters store their value before
// selecting.
void LoadSaveControl::connectHandlers() {
    connectHandler(MfrIdComboBox->Click, &LoadSaveControl::MfrIdComboBox_Click);
    connectHandler(LanguageComboBox->Click, &LoadSaveControl::LanguageComboBox_Click);
    connectHandler(DeviceTypeCodeTextBox->Validate, &LoadSaveControl::DeviceTypeCodeTextBox_Validate);
    connectHandler(DeviceTypeCodeTextBox->KeyPress, &LoadSaveControl::DeviceTypeCodeTextBox_KeyPress);
    connectHandler(DeviceTypeCodeTextBox->LostFocus, &LoadSaveControl::DeviceTypeCodeTextBox_LostFocus);
    connectHandler(txtMajorVersion->Validate, &LoadSaveControl::txtMajorVersion_Validate);
    connectHandler(txtMajorVersion->KeyPress, &LoadSaveControl::txtMajorVersion_KeyPress);
    connectHandler(txtMinorVersion->Validate, &LoadSaveControl::txtMinorVersion_Validate);
    connectHandler(txtMinorVersion->KeyPress, &LoadSaveControl::txtMinorVersion_KeyPress);
    connectHandler(LoadButton->Click, &LoadSaveControl::LoadButton_Click);
    connectHandler(ImportButton->Click, &LoadSaveControl::ImportButton_Click);
    connectHandler(SaveButton->Click, &LoadSaveControl::SaveButton_Click);
    connectHandler(HelpButton->Click, &LoadSaveControl::HelpButton_Click);
    connectHandler(Resize, &LoadSaveControl::UserControl_Resize);
}

// Gives an empty text before LoadSave_Initialize and after LoadSave_Release, so callers need not
// test for the server.
std::string LoadSaveControl::text(long number) const {
    return m_objResourceServer ? m_objResourceServer->GetText(number, m_strResourceBase) : std::string();
}

EditorFileIdentity LoadSaveControl::identity() const {
    // The values follow the member order of EditorFileIdentity. Four of them have the same type,
    // so a changed order would still compile and give wrong file names.
    return {m_iMfrId, m_iDeviceTypeCode, m_iMajorVersion, m_iLanguageCode, m_strEditSuffix};
}

// --- properties ---

void LoadSaveControl::setMfrId(int16_t iMfrID) {
    // Stored first: the selection's Click then finds the value unchanged and does nothing.
    m_iMfrId = iMfrID;
    // The trap is true only when setting the text raised an error, so the selection is cleared
    // just in that case.
    if (iMfrID == 0 && com::trap([&] { MfrIdComboBox->setText(kNoManufacturer); }))
        MfrIdComboBox->setListIndex(-1); // a list without "-/-" shows nothing
    // A code the list does not hold leaves the selection as it is, though m_iMfrId already has the
    // new value.
    for (int32_t i = 0; i < MfrIdComboBox->listCount(); ++i) {
        if (MfrIdComboBox->itemData(i) == iMfrID) {
            MfrIdComboBox->setListIndex(i);
            return;
        }
    }
}

void LoadSaveControl::setDeviceTypeCode(int16_t iDeviceTypeCode) {
    // Field and text change together, so a later check of the box finds the same value and raises
    // no DeviceTypeChanged.
    m_iDeviceTypeCode = iDeviceTypeCode;
    DeviceTypeCodeTextBox->setText(std::to_string(iDeviceTypeCode));
}

void LoadSaveControl::setLanguageCode(int16_t iLanguageCode) {
    // A language missing from the list is still kept and used in file names.
    m_iLanguageCode = iLanguageCode;
    for (int32_t i = 0; i < LanguageComboBox->listCount(); ++i) {
        if (LanguageComboBox->itemData(i) == iLanguageCode) {
            LanguageComboBox->setListIndex(i);
            return;
        }
    }
}

void LoadSaveControl::setXmlMajorversion(int16_t iVal) {
    // Leaves the minor version alone, unlike checkMajorVersion. A 0 set before LoadSave_Initialize
    // means that the host gives no version.
    m_iMajorVersion = iVal;
    txtMajorVersion->setText(std::to_string(iVal));
}

void LoadSaveControl::setXMLMinorVersion(int16_t iVal) {
    m_iMinorVersion = iVal;
    txtMinorVersion->setText(std::to_string(iVal));
}

// --- initialisation and release ---

bool LoadSaveControl::LoadSave_Initialize(std::shared_ptr<plinth::ResourceServer> resourceManager,
                                          std::shared_ptr<plinth::UserMessageService> messageHandler,
                                          const std::string& defaultPath, std::shared_ptr<xml::SchemaCache> schemaCache,
                                          int16_t iMfrID, int16_t iDTC) {
    // Stored first, because the tables and every call of text below depend on it.
    m_objResourceServer = std::move(resourceManager);
    m_strResourceBase = os::programFolder() + "\\EditorResources";
    m_objTables = std::make_shared<PandevTables::Server>();
    m_objTables->Initialize(m_objResourceServer);
    m_objMessageHandler = std::move(messageHandler);
    // A version of 0 is remembered as a missing one: a warning may then add text 1264 for an old
    // name. The number itself becomes 1, so that names built from now on contain "_1_".
    m_bLegacyName = m_iMajorVersion == 0;
    if (m_bLegacyName)
        m_iMajorVersion = 1;
    // A folder that is already set wins over the host's default.
    if (m_strFolder.empty())
        m_strFolder = defaultPath;
    m_objSchemaCache = std::move(schemaCache);
    if (m_objSchemaCache)
        m_objSchemaCache->AddSchema(os::programFolder() + "\\..\\XML\\PandevCommandSchema.xml");
    // The host is not told of changes made while the bar is being set up; without this, selecting
    // entries could raise MfrIdChanged.
    m_bEventsEnabled = false;
    setDeviceTypeCode(iDTC);
    if (iMfrID != 0)
        setMfrId(iMfrID);
    fillManufacturerList();
    fillLanguageList();
    // Set a second time because setMfrId can select an entry only when the list is filled; the
    // first round just put the codes into the fields.
    setDeviceTypeCode(iDTC);
    setMfrId(iMfrID);
    // Comes after fillLanguageList, whose selection may have put another language into the field
    // through LanguageComboBox_Click. Without a server the code is 0.
    m_iLanguageCode = static_cast<int16_t>(m_objResourceServer ? m_objResourceServer->LanguageId() : 0);
    SaveButton->setEnabled(false);
    // Lifts an earlier lock, which would otherwise make LockUnlockSaveSaveAsButton keep the button
    // disabled.
    m_bSaveLocked = false;
    controls::LocalizeControls(*this, m_objResourceServer, m_strResourceBase);
    m_strSaveFileName.clear();
    // A file held from an earlier initialisation must not pass for this session's own file in
    // EditorFileName.
    closeKeptFile();
    m_knownFile.reset();
    // The search ignores every error, those of the host's LoadButtonClick handler too.
    if (m_iMfrId != 0 && m_iDeviceTypeCode != 0)
        com::resumeNext([&] { FindEditorFile(); });
    // Changes reach the host from here on. The result is true even when the search failed or found
    // nothing.
    m_bEventsEnabled = true;
    return true;
}

bool LoadSaveControl::LoadSave_Release() {
    m_objResourceServer.reset();
    m_objTables.reset();
    m_objMessageHandler.reset();
    closeKeptFile();
    m_knownFile.reset();
    // Help is closed only if HelpButton_Click got a window.
    if (m_lHelpWindow != 0)
        controls::CloseAllHelp(hWnd());
    return true;
}

// Needs m_objTables, so it can run only between LoadSave_Initialize and LoadSave_Release.
void LoadSaveControl::fillManufacturerList() {
    MfrIdComboBox->Clear();
    const auto entries = m_objTables->GetTable(kManufacturerTable);
    for (const auto& entry : *entries) {
        // MfrId holds 16 bits; a code beyond them could never be the bar's manufacturer.
        if (entry->ID() > INT16_MAX || entry->ID() < INT16_MIN)
            continue;
        MfrIdComboBox->AddItem(entry->ID() == kHartCommunicationFoundation ? text(1303) : entry->Text());
        // The list is sorted, so a new entry may land anywhere; newIndex tells where the code
        // belongs.
        MfrIdComboBox->setItemData(MfrIdComboBox->newIndex(), entry->ID());
    }
}

void LoadSaveControl::fillLanguageList() {
    LanguageComboBox->Clear();
    const std::vector<long> ids =
        m_objResourceServer ? m_objResourceServer->LanguageIds({m_strResourceBase}) : std::vector<long>{};
    for (const long id : ids) {
        LanguageComboBox->AddItem(os::nativeLanguageName(id & kPrimaryLanguageMask));
        // The full id is kept beside the name, because the name comes from the primary language
        // alone: 1031 and 2055 both give 7 under the mask.
        LanguageComboBox->setItemData(LanguageComboBox->newIndex(), static_cast<int32_t>(id));
    }
    const long current = m_objResourceServer ? m_objResourceServer->LanguageId() : 0;
    // The entry is found by its name, since sorting has separated the list's order from that of
    // ids.
    if (std::find(ids.begin(), ids.end(), current) != ids.end()) {
        const std::string name = os::nativeLanguageName(current & kPrimaryLanguageMask);
        for (int32_t i = 0; i < LanguageComboBox->listCount(); ++i) {
            if (LanguageComboBox->list(i) == name) {
                LanguageComboBox->setListIndex(i);
                return;
            }
        }
        return;
    }
    // With at most one language offered, and that not the current one, the current id is added as
    // a plain number and selected, so the bar still shows the language in use.
    if (ids.size() <= 1) {
        LanguageComboBox->AddItem(std::to_string(current));
        LanguageComboBox->setItemData(LanguageComboBox->newIndex(), static_cast<int32_t>(current));
        LanguageComboBox->setListIndex(LanguageComboBox->newIndex());
        return;
    }
    // Several languages without the current one: the first in sorted order is selected.
    LanguageComboBox->setListIndex(0);
}

// --- members of the status bar and the buttons ---

void LoadSaveControl::StatusBarMessage(const std::string& msg) { StatusBar1->Panels()->Item(1)->setText(msg); }

void LoadSaveControl::StatusBarUserRole(const std::string& msg) { StatusBar1->Panels()->Item(2)->setText(msg); }

// True enables the button and false disables it; the same holds for the save button below.
void LoadSaveControl::LockUnlockLoadButton(bool Locked) { LoadButton->setEnabled(Locked); }

void LoadSaveControl::LockUnlockSaveSaveAsButton(bool Locked) {
    // While m_bSaveLocked is set, the host cannot enable the button.
    SaveButton->setEnabled(m_bSaveLocked ? false : Locked);
}

// Reading this runs the whole name check: it may show a warning, and it gives an empty text when
// another file already has the name.
std::string LoadSaveControl::actXmlFileName() { return EditorFileName(); }

std::string LoadSaveControl::FitStringToMessageStatusBar(const std::string& inputString, const std::string& preString) {
    // The width of one "a" is kept free as a margin.
    const float limit = StatusBar1->Panels()->Item(1)->width() - TextWidth("a");
    std::string head = preString;
    std::string tail = inputString;
    // Once nothing is left to cut, the text stays as it is however wide it is.
    while (TextWidth(head) + TextWidth(tail) > limit && !tail.empty()) {
        // The head is rebuilt from preString on each round, so the dots appear once. Cutting from
        // the front keeps the end of a path readable. With characters one unit wide and a limit of
        // 9, "P:" and "abcdefgh" become "P:...efgh".
        head = preString + "...";
        tail = com::Mid(tail, 2);
    }
    return head + tail;
}

// --- the name check ---

std::string LoadSaveControl::EditorFileName() {
    // A name is returned when the path is free or is the editor's own file. An empty result means
    // refusal, and m_nameCheck then keeps its earlier value.
    const std::string name = EditorFiles::Name(identity());
    const std::string path = m_strFolder + "\\" + name;
    // Only the editor's own file may be written over unasked. What the check saw is what the
    // save expects to find: a file another program puts there meanwhile is asked about.
    const std::filesystem::path file = os::nativePath(path);
    if (EditorFiles::SameFile(m_strCurrentFile, path)) {
        // The editor's own file as the bar took it; one whose identity it never took is expected
        // absent, so that the save asks about whatever is there.
        m_nameCheck = NameCheck{file, isKnownFile(file) ? std::optional(m_knownFile->identity) : std::nullopt};
        return name;
    }
    // Expecting no file here lets the save notice one that appears after this check.
    if (!os::fileExists(file)) {
        m_nameCheck = NameCheck{file, std::nullopt};
        return name;
    }
    // Text 1108 also labels SaveButton; the three suffixes below have titles of their own, chosen
    // without regard to case.
    long title = 1108;
    if (com::equalsNoCase(m_strEditSuffix, "cmd"))
        title = 1261;
    else if (com::equalsNoCase(m_strEditSuffix, "app"))
        title = 1262;
    else if (com::equalsNoCase(m_strEditSuffix, "dgn"))
        title = 1263;
    std::string warning = text(1260);
    // Only a file the bar took under a name without a version is saved as version 1.
    if (m_bLegacyName && EditorFiles::IsOldName(m_strCurrentFile))
        warning += "\r\n" + text(1264);
    // A save refused again for the same name (the close's save after the user's) tells the user
    // nothing new: it is told once, as every refused save.
    std::string refusal;
    // Outside a save the refusal stays empty, so the warning is shown each time and m_lastRefusal
    // is not touched.
    if (m_bSaving) {
        refusal = file.string();
        // A path cannot contain a null character, so it separates path and warning without doubt.
        // A changed warning for the same path counts as new.
        refusal.append(1, '\0').append(warning);
    }
    if (m_objMessageHandler && (refusal.empty() || refusal != m_lastRefusal))
        m_objMessageHandler->ShowWarning(warning, text(title));
    if (!refusal.empty())
        m_lastRefusal = std::move(refusal);
    return {};
}

// --- user changes ---

std::optional<int16_t> LoadSaveControl::acceptedByte(const std::string& text) {
    // Tested first so that the conversion below gets only text that is a number.
    if (!com::IsNumeric(com::Variant(text)))
        return std::nullopt;
    // Rounding comes before the range test: "2.5" gives 2, "255.4" gives 255, and "255.5" becomes
    // 256 and is refused.
    const double value = com::roundHalfEven(com::CDbl(com::Variant(text)));
    if (value < 0 || value > kHighestByte)
        return std::nullopt;
    return static_cast<int16_t>(value);
}

void LoadSaveControl::MfrIdComboBox_Click() {
    if (MfrIdComboBox->listIndex() < 0)
        return;
    const int32_t picked = MfrIdComboBox->itemData(MfrIdComboBox->listIndex());
    // Also ends the Click caused by setMfrId, which has stored the code already.
    if (picked == m_iMfrId)
        return;
    // The cast loses nothing, because fillManufacturerList skips codes beyond 16 bits.
    m_iMfrId = static_cast<int16_t>(picked);
    // The host hears of the change before the name is built, so a property it sets in its handler
    // still enters the name.
    if (m_bEventsEnabled)
        MfrIdChanged.raise(m_iMfrId);
    m_strWorkingName = EditorFileName();
}

// Raises no event and checks no name; the new language takes effect when a name is next built.
void LoadSaveControl::LanguageComboBox_Click() {
    if (LanguageComboBox->listIndex() >= 0)
        m_iLanguageCode = static_cast<int16_t>(LanguageComboBox->itemData(LanguageComboBox->listIndex()));
}

bool LoadSaveControl::checkDeviceTypeCode() {
    const auto value = acceptedByte(DeviceTypeCodeTextBox->text());
    if (!value) {
        // The box is emptied, but the field keeps the last accepted code, so names still use that
        // one.
        DeviceTypeCodeTextBox->setText("");
        if (m_objMessageHandler)
            m_objMessageHandler->ShowWarning(text(1304), "");
        return false;
    }
    // Enter, Validate and LostFocus may all check the same entry; comparing with the field means
    // that the change is reported once.
    if (*value != m_iDeviceTypeCode) {
        m_iDeviceTypeCode = *value;
        if (m_bEventsEnabled)
            DeviceTypeChanged.raise(m_iDeviceTypeCode);
        m_strWorkingName = EditorFileName();
    }
    return true;
}

bool LoadSaveControl::checkMajorVersion() {
    const auto value = acceptedByte(txtMajorVersion->text());
    if (!value) {
        // A refused version is cleared without a warning, unlike a refused device type.
        txtMajorVersion->setText("");
        return false;
    }
    if (*value != m_iMajorVersion) {
        m_iMajorVersion = *value;
        // A new major version starts at minor 0: going from 1.4 to 2 gives 2.0.
        setXMLMinorVersion(0);
        m_strWorkingName = EditorFileName();
    }
    return true;
}

bool LoadSaveControl::checkMinorVersion() {
    const auto value = acceptedByte(txtMinorVersion->text());
    if (!value) {
        txtMinorVersion->setText("");
        return false;
    }
    if (*value != m_iMinorVersion) {
        m_iMinorVersion = *value;
        // The minor version is no part of the name; the call repeats the check against the disk.
        m_strWorkingName = EditorFileName();
    }
    return true;
}

// Cancelling keeps the focus in the box until the entry is accepted.
void LoadSaveControl::DeviceTypeCodeTextBox_Validate(bool& cancel) { cancel = !checkDeviceTypeCode(); }

void LoadSaveControl::DeviceTypeCodeTextBox_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kEnterKey)
        checkDeviceTypeCode();
}

// Nothing can be cancelled here, so the result is dropped. After an accepted Validate the value is
// unchanged and nothing more happens.
void LoadSaveControl::DeviceTypeCodeTextBox_LostFocus() { checkDeviceTypeCode(); }

void LoadSaveControl::txtMajorVersion_Validate(bool& cancel) { cancel = !checkMajorVersion(); }

void LoadSaveControl::txtMajorVersion_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kEnterKey)
        checkMajorVersion();
}

void LoadSaveControl::txtMinorVersion_Validate(bool& cancel) { cancel = !checkMinorVersion(); }

void LoadSaveControl::txtMinorVersion_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kEnterKey)
        checkMinorVersion();
}

void LoadSaveControl::HelpButton_Click() {
    // Stays 0 for a suffix other than the three below.
    int32_t contextId = 0;
    if (com::equalsNoCase(m_strEditSuffix, "cmd"))
        contextId = 3200;
    else if (com::equalsNoCase(m_strEditSuffix, "app"))
        contextId = 3300;
    else if (com::equalsNoCase(m_strEditSuffix, "dgn"))
        contextId = 3400;
    const std::string file =
        os::programFolder() + "\\..\\Help\\HARTKitwright" + std::to_string(m_iLanguageCode) + ".chm";
    // The window is remembered so that LoadSave_Release knows there is help to close.
    m_lHelpWindow = controls::ShowHelp(file, contextId, hWnd());
}

void LoadSaveControl::UserControl_Resize() {
    const float w = width();
    // Each step has its own resumeNext, so an error in one does not keep the others from running.
    // At a width of 12000 and a Frame1 of 4692, its left edge is 7208, and Frame2 below gets the
    // same number as its width, so the two meet.
    com::resumeNext([&] { Frame1->setLeft(w - Frame1->width() - kFrameMargin); });
    com::resumeNext([&] { Frame2->setWidth(w - Frame1->width() - kFrameMargin); });
    com::resumeNext([&] {
        const auto panels = StatusBar1->Panels();
        // The picture panel keeps its width and the rest is shared two to one: 10065 less 1065
        // leaves 9000, so the message gets 6000 and the role 3000. A bar no wider than the picture
        // leaves both as they are.
        const float b = static_cast<float>(std::round((w - panels->Item(3)->width()) / 3));
        if (b > 0) {
            panels->Item(1)->setWidth(2 * b);
            panels->Item(2)->setWidth(b);
        }
    });
    com::resumeNext([&] { StatusBar1->setWidth(w - kFrameMargin); });
    // Aligned to the bottom.
    com::resumeNext([&] { StatusBar1->setTop(std::max(0.0f, height() - StatusBar1->height())); });
}

// --- by DISPID ---

const com::DispIdTable& LoadSaveControl::dispIds() {
    // Numbers lead to the same names that dispatchTable registers, so a renamed member has to
    // change in both tables.
    static const com::DispIdTable table = {
        {kEditSuffix, "EditSuffix"},
        {kDeviceTypeCode, "deviceTypeCode"},
        {kMfrId, "MfrId"},
        {kLoadSaveInitialize, "LoadSave_Initialize"},
        {kLoadSaveRelease, "LoadSave_Release"},
        {kSaveXmlFile, "SaveXmlFile"},
        {kStatusBarMessage, "StatusBarMessage"},
        {kStatusBarUserRole, "StatusBarUserRole"},
        {kLockUnlockLoadButton, "LockUnlockLoadButton"},
        {kLockUnlockSaveSaveAsButton, "LockUnlockSaveSaveAsButton"},
        {kSaveAs, "SaveAs"},
        {kLanguageCode, "languageCode"},
        {kXmlMinorVersion, "xMLMinorVersion"},
        {kXmlMajorVersion, "xmlMajorversion"},
        {kSetSaveXmlFileName, "SetSaveXmlFileName"},
        {kActXmlFileName, "actXmlFileName"},
        {kFitStringToMessageStatusBar, "FitStringToMessageStatusBar"},
    };
    return table;
}

const com::DispatchTable& LoadSaveControl::dispatchTable() const {
    // Built on the first call and shared by all bars, which is why the entries receive the bar as
    // a parameter and capture nothing of this one.
    static const auto table = [] {
        using C = LoadSaveControl;
        using V = com::Variant;
        using Args = std::vector<V>;
        com::DispatchTableFor<C> t;
        // Captured by copy below, because the entries outlive the function that builds the table.
        const auto i16 = [](const V& v) { return com::CInt(v); };
        t.property("MfrId", [](C& c) { return V(c.MfrId()); }, [i16](C& c, const V& v) { c.setMfrId(i16(v)); });
        t.property("deviceTypeCode", [](C& c) { return V(c.deviceTypeCode()); },
                   [i16](C& c, const V& v) { c.setDeviceTypeCode(i16(v)); });
        t.property("EditSuffix", [](C& c) { return V(c.EditSuffix()); },
                   [](C& c, const V& v) { c.setEditSuffix(com::CStr(v)); });
        t.property("languageCode", [](C& c) { return V(c.languageCode()); },
                   [i16](C& c, const V& v) { c.setLanguageCode(i16(v)); });
        t.property("xmlMajorversion", [](C& c) { return V(c.xmlMajorversion()); },
                   [i16](C& c, const V& v) { c.setXmlMajorversion(i16(v)); });
        t.property("xMLMinorVersion", [](C& c) { return V(c.xMLMinorVersion()); },
                   [i16](C& c, const V& v) { c.setXMLMinorVersion(i16(v)); });
        // Has no setter, so it is read-only; a read runs the name check with its possible warning.
        t.property("actXmlFileName", [](C& c) { return V(c.actXmlFileName()); });
        t.method("LoadSave_Initialize", [](C& c, Args& a) {
            // All six arguments are required, the schema cache standing before the two codes.
            com::DispatchTable::checkArgs(a, 6, 6);
            return V(c.LoadSave_Initialize(a[0].objectAs<plinth::ResourceServer>(),
                                           a[1].objectAs<plinth::UserMessageService>(), com::CStr(a[2]),
                                           a[3].objectAs<xml::SchemaCache>(), com::CInt(a[4]), com::CInt(a[5])));
        });
        t.method("LoadSave_Release", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 0, 0);
            return V(c.LoadSave_Release());
        });
        t.method("SaveXmlFile", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            std::string xmlText = com::CStr(a[0]);
            const bool saved = c.SaveXmlFile(xmlText);
            // The text goes back into the caller's argument, so a change made by SaveXmlFile is
            // visible there. If the call raises an error, the argument stays as it was.
            a[0] = V(xmlText);
            return V(saved);
        });
        t.method("StatusBarMessage", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            c.StatusBarMessage(com::CStr(a[0]));
            return V();
        });
        t.method("StatusBarUserRole", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            c.StatusBarUserRole(com::CStr(a[0]));
            return V();
        });
        t.method("LockUnlockLoadButton", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            c.LockUnlockLoadButton(com::CBool(a[0]));
            return V();
        });
        t.method("LockUnlockSaveSaveAsButton", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            c.LockUnlockSaveSaveAsButton(com::CBool(a[0]));
            return V();
        });
        t.method("SaveAs", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 0, 0);
            c.SaveAs();
            return V();
        });
        t.method("SetSaveXmlFileName", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 1, 1);
            c.SetSaveXmlFileName(com::CStr(a[0]));
            return V();
        });
        t.method("FitStringToMessageStatusBar", [](C& c, Args& a) {
            com::DispatchTable::checkArgs(a, 2, 2);
            return V(c.FitStringToMessageStatusBar(com::CStr(a[0]), com::CStr(a[1])));
        });
        // Adds the general control members to the bar's own.
        t.inherit(UserControl::memberTable());
        return t;
    }();
    return table;
}

} // namespace DataSetPorter
