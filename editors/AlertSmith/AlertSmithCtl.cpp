// AlertSmithCtl: the form, the life cycle, the document with the file bar's four handlers, the
// grid's set-up and the error report.
#include "AlertSmith/AlertSmithCtl.h"

#include "AlertLexicon/CXMLLoad.h"
#include "AlertLexicon/CXML_FDT.h"
#include "AlertLexicon/CXML_MessageEntry.h"
#include "DataSetPorter/EditorFiles.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "common/FormLayout.h"
#include "common/Localization.h"
#include "common/VersionNumbers.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/IFdtContainer.h"
#include "fdt/VersionInformation.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "xml/SchemaCache.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/Paths.h"

#include <cmath>

namespace AlertSmith {

namespace {

constexpr const char* kSource = "AlertSmithCtl";
constexpr const char* kSchema = "\\..\\XML\\AlertLexiconSchema.xml";
constexpr const char* kFileKind = "dgn";
constexpr const char* kAlertSmithCtlMarker = "->";
// Width the grid allows for one character, in the same unit as the control positions. The column
// widths are character counts times this figure.
constexpr int32_t kCharacterWidth = 120;
constexpr int16_t kRightCentre = 7;
constexpr int16_t kCentreCentre = 4;
constexpr int16_t kLeftCentre = 1;

// A header is its label's caption less the last character (the colon of the design captions).
std::string headerOf(const ui::Label& label) {
    // The label gives up its last character whatever it is: "Byte:" becomes "Byte". A localized
    // caption without a closing colon would lose a letter.
    const std::string& caption = label.caption();
    return caption.empty() ? caption : caption.substr(0, caption.size() - 1);
}

int32_t widthOf(const std::string& text) { return static_cast<int32_t>(text.size()) * kCharacterWidth; }

// Reads a non-negative number that fits an int16_t, or gives nullopt. Signs, blanks and letters
// are refused: "32767" passes, "32768" and "-1" do not. Leading zeros count towards the five
// characters, so "00017" is 17 and "000017" is refused.
std::optional<int16_t> shortNumber(const std::string& text) {
    // The length test has to come before std::stol: five digits give 99999 at most, which a long
    // holds, so the conversion cannot throw for range.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5)
        return std::nullopt;
    const long value = std::stol(text);
    if (value > 32767)
        return std::nullopt;
    return static_cast<int16_t>(value);
}

} // namespace

// Takes the manufacturer and the device type from the first two parts of a name split at
// underscores: "C:\defs\17_200_1_2.dgn" gives 17 and 200. The name must have four or five parts
// and both numbers must pass shortNumber; otherwise the result is a default
// DefinitionFileIdentity, not an error. The remaining parts are not checked.
DefinitionFileIdentity ParseDefinitionFileName(const std::string& fileName) {
    // Either kind of slash ends the folder part, so underscores in folder names do not add to the
    // count of parts.
    const auto slash = fileName.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto parts = com::Split(name, "_");
    if (parts.size() != 4 && parts.size() != 5)
        return {};
    const auto manufacturer = shortNumber(parts[0]);
    const auto deviceType = shortNumber(parts[1]);
    if (!manufacturer || !deviceType)
        return {};
    return {*manufacturer, *deviceType};
}

// The list order is the one FillPickLists sets up: 0 Error, 1 Warning, 2 Info. Any other index,
// such as -1 for no selection, counts as an error. ClassListIndex is the way back, so the three
// have to change together.
int16_t ClassFromListIndex(int32_t listIndex) {
    if (listIndex == 1)
        return AlertLexicon::fdt_warning;
    if (listIndex == 2)
        return AlertLexicon::fdt_info;
    return AlertLexicon::fdt_error;
}

int32_t ClassListIndex(int16_t classification) {
    if (classification == AlertLexicon::fdt_info)
        return 2;
    if (classification == AlertLexicon::fdt_warning)
        return 1;
    return 0;
}

// Compares with the fixed English captions that FillPickLists and ClassCaption also use. These
// captions do not go through the resources; translating them in one place alone would turn a
// warning or an info into an error here, because an unknown caption falls through to error.
int16_t ClassFromCaption(const std::string& caption) {
    if (caption == "Warning")
        return AlertLexicon::fdt_warning;
    if (caption == "Info")
        return AlertLexicon::fdt_info;
    return AlertLexicon::fdt_error;
}

std::string ClassCaption(int16_t classification) {
    if (classification == AlertLexicon::fdt_info)
        return "Info";
    if (classification == AlertLexicon::fdt_warning)
        return "Warning";
    return "Error";
}

// Building is a separate step because build() calls shared_from_this(), which works only once a
// shared_ptr owns the page. A page made without create() has no controls.
std::shared_ptr<AlertSmithCtl> AlertSmithCtl::create() {
    auto page = std::make_shared<AlertSmithCtl>();
    page->build();
    return page;
}

void AlertSmithCtl::build() {
    using controls::row;
    using P = AlertSmithCtl;
    // The layout tables are static and hold member pointers, not controls, so one table serves
    // every page; build(*this) makes the controls for this page. A row names its container by
    // text, and the container's own row stands before those of its children.
    static const controls::FormLayout<AlertSmithCtl> kForm = {
        row(&P::frmInsert, "frmInsert", {180, 240, 4695, 5325}, {.tag = "1000", .caption = "Enter new description"}),
        row(&P::lblByte, "lblByte", {240, 480, 1005, 255}, {.tag = "1001", .caption = "Byte:", .toolTipText = "1002", .container = "frmInsert"}),
        row(&P::cmbByte, "cmbByte", {1380, 450, 1035, 315}, {.toolTipText = "1002", .container = "frmInsert"}),
        row(&P::lblBit, "lblBit", {240, 1020, 1005, 255}, {.tag = "1003", .caption = "Value:", .toolTipText = "1004", .container = "frmInsert"}),
        row(&P::byteValue, "byteValue", {1380, 1005, 1035, 315}, {.toolTipText = "1004", .container = "frmInsert"}),
        row(&P::lblClass, "lblClass", {240, 1590, 1005, 255}, {.tag = "1046", .caption = "Classification:", .toolTipText = "1047", .container = "frmInsert"}),
        row(&P::cmbClass, "cmbClass", {1380, 1560, 1035, 315}, {.toolTipText = "1047", .container = "frmInsert"}),
        row(&P::Frame1, "Frame1", {240, 2370, 2175, 1455}, {.tag = "1005", .caption = "Byte Interpretation", .container = "frmInsert"}),
        row(&P::OptionBit, "OptionBit", {150, 240, 1605, 255}, {.tag = "1006", .caption = "Bit", .toolTipText = "1007", .container = "Frame1"}),
        row(&P::Option1ByteInteger, "Option1ByteInteger", {150, 520, 1605, 255}, {.tag = "1008", .caption = "1 Byte Integer", .toolTipText = "1009", .container = "Frame1"}),
        row(&P::Option2ByteInteger, "Option2ByteInteger", {150, 800, 1605, 255}, {.tag = "1010", .caption = "2 Byte Integer", .toolTipText = "1011", .container = "Frame1"}),
        row(&P::Option4ByteInteger, "Option4ByteInteger", {150, 1080, 1605, 255}, {.tag = "1012", .caption = "4 Byte Integer", .toolTipText = "1013", .container = "Frame1"}),
        row(&P::Frame3, "Frame3", {2580, 3000, 1755, 825}, {.tag = "1048", .caption = "Bit Evaluation Logic", .container = "frmInsert"}),
        row(&P::OptionPositive, "OptionPositive", {120, 240, 1305, 255}, {.tag = "1049", .caption = "Positive Logic", .toolTipText = "1051", .container = "Frame3"}),
        row(&P::OptionNegative, "OptionNegative", {120, 510, 1425, 285}, {.tag = "1050", .caption = "Negative Logic", .toolTipText = "1052", .container = "Frame3"}),
        row(&P::lblText, "lblText", {180, 4155, 735, 255}, {.tag = "1015", .caption = "Text:", .toolTipText = "1016", .container = "frmInsert"}),
        row(&P::txtText, "txtText", {900, 4140, 3495, 285}, {.toolTipText = "1016", .container = "frmInsert"}),
        row(&P::cmdInsert, "cmdInsert", {210, 4650, 1095, 375}, {.tag = "1019", .caption = "&Insert", .toolTipText = "1020", .container = "frmInsert"}),
        row(&P::cmdAccept, "cmdAccept", {1725, 4650, 1095, 375}, {.tag = "1017", .caption = "&Accept", .toolTipText = "1018", .container = "frmInsert"}),
        row(&P::cmdDeleteRow, "cmdDeleteRow", {3240, 4650, 1095, 375}, {.tag = "1021", .caption = "&Delete Row", .toolTipText = "1022", .container = "frmInsert"}),
        row(&P::Frame2, "Frame2", {2760, 480, 1785, 2625}, {.tag = "1014", .caption = "Bit Values"}),
    };
    // The bit boxes, a control array, lie in Frame2 between the frame and the grid.
    static const controls::FormLayout<AlertSmithCtl> kGridForm = {
        row(&P::FlexGridTexts, "FlexGridTexts", {5040, 300, 6465, 5295}, {.toolTipText = "1023"}),
        row(&P::cmbByteEdit, "cmbByteEdit", {5040, 0, 975, 315}, {.toolTipText = "1002"}),
        row(&P::txtBitEdit, "txtBitEdit", {6090, 0, 975, 315}),
        row(&P::cmbLogicEdit, "cmbLogicEdit", {9810, 0, 1395, 315}),
        row(&P::cmbClassEdit, "cmbClassEdit", {8220, 0, 1425, 315}),
        row(&P::txtTextEdit, "txtTextEdit", {7140, 30, 975, 255}),
        row(&P::LoadSaveControl1, "LoadSaveControl1", {120, 5640, 11415, 1305}),
    };
    // One top position for each bit box; the loop below pairs them by index, so bit 3 lies at 1185
    // and reads "Bit 3".
    static constexpr float kBitTops[] = {360, 630, 915, 1185, 1455, 1725, 2010, 2280};
    Move(0, 0, kDesignWidth, kDesignHeight);
    kForm.build(*this);
    for (int16_t i = 0; i < 8; ++i) {
        bit[i] = add<ui::CheckBox>("bit", Frame2, i);
        bit[i]->Move(240, kBitTops[i], 915, 195);
        bit[i]->setCaption("Bit " + std::to_string(i));
    }
    kGridForm.build(*this);
    OptionPositive->setValue(true);
    // Accept and Delete Row act on a chosen row, and none is chosen yet. ShowEntries disables them
    // again whenever the rows are replaced.
    cmdAccept->setEnabled(false);
    cmdDeleteRow->setEnabled(false);
    txtTextEdit->setBorderStyle(0);
    FlexGridTexts->setCols(kColumns);
    // Row 0 is the header and stays fixed. The rows of entries begin at 1, which ShowEntries and
    // AddTrailingRow rely on.
    FlexGridTexts->setRows(1);
    FlexGridTexts->setFixedRows(1);
    FlexGridTexts->setFixedCols(0);
    for (const auto& editor : std::initializer_list<std::shared_ptr<ui::Control>>{cmbByteEdit, txtBitEdit, cmbLogicEdit, cmbClassEdit, txtTextEdit})
        editor->setVisible(false);
    // The connection is kept in the page itself. A shared_ptr in the handler would make the page
    // own itself, and it would never be destroyed.
    std::weak_ptr<AlertSmithCtl> weak = std::static_pointer_cast<AlertSmithCtl>(shared_from_this());
    // The resize may come before Init: it holds the page weakly of its own.
    m_resize = Resize.connect([weak] {
        if (const auto page = weak.lock())
            page->Page_Resize();
    });
}

// Clearing first keeps a second Init from attaching the handlers twice. The resize connection is
// held apart in m_resize, so it outlasts both this clearing and the one in PrepareToRelease.
void AlertSmithCtl::connectHandlers() {
    m_connections.clear();
    connectHandler(LoadSaveControl1->LoadButtonClick, &AlertSmithCtl::OnLoadButtonClick);
    connectHandler(LoadSaveControl1->ImportButtonClick, &AlertSmithCtl::OnImportButtonClick);
    connectHandler(LoadSaveControl1->SaveButtonClick, &AlertSmithCtl::OnSaveButtonClick);
    connectHandler(LoadSaveControl1->SaveAsButtonClick, &AlertSmithCtl::OnSaveAsButtonClick);
    connectEntryHandlers();
    connectCellHandlers();
}

// Stays silent when there is no text or the message service has not been obtained. An Init that
// fails that early is told only by its false result.
void AlertSmithCtl::ReportError(const std::string& message) {
    if (message.empty() || !m_objUserMessageService)
        return;
    m_objUserMessageService->ShowError(message, m_strErrorTitleText);
}

// Gives two lines, split by CR LF: the error prefix with the number, then the description prefix
// with the description. The prefixes come from LocalizeControls; an error before the first
// localization shows the number and the description alone.
std::string AlertSmithCtl::errorText(const com::Error& error) const {
    return m_strErrorText + std::to_string(error.number()) + "\r\n" + m_strErrorDescriptionText + error.description();
}

// An error raised in any step ends the sequence, is reported and makes the result false; steps
// already done are not undone. The order matters: the kernel gives the services, the localized
// captions feed the grid's headers, and the handlers must be connected before the file bar starts.
bool AlertSmithCtl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    // Set by a former PrepareToRelease, so it has to be reset when the same page is opened again.
    m_bReleasing = false;
    const auto failure = com::trap([&] {
        takeKernel(std::move(dtm), invokeId);
        const auto gui = guiSupport();

        // An empty document from the start, so that an import or a save before the first load has
        // something to work on.
        m_objFDT = std::make_shared<AlertLexicon::CXML_FDT>();
        createSchemaCache(kSchema);

        // Must come before SetUpEditor, which takes the header texts and column widths from the
        // label captions.
        LocalizeControls();
        SetUpEditor();
        m_objDtmControlSupport->ControlOpened(m_strInvokeId);
        FlexGridTexts->setEnabled(false);
        cmdInsert->setEnabled(false);

        // The automatic load of the file bar's start reaches the page through these.
        connectHandlers();
        auto& bar = *LoadSaveControl1;
        bar.setEditSuffix(kFileKind);
        // SetUpEditor has just passed true here through AddTrailingRow, although no document is
        // open yet. This call sets it back, so it has to stay after SetUpEditor.
        bar.LockUnlockSaveSaveAsButton(false);
        bar.StatusBarUserRole(gui->TextForUserLevel(gui->userLevel()));
        const auto deviceType = com::required(gui->DeviceType(), kSource, "The DTM has no device type");
        const auto version = deviceType->VersionInformation();
        // A device type without version information is accepted and gives an empty version text,
        // whereas a missing device type ends Init with an error.
        const std::string versionText = version ? version->version() : std::string();
        bar.setXmlMajorversion(controls::MajorVersionNumber(versionText));
        bar.setXMLMinorVersion(controls::MinorVersionNumber(versionText));
        bar.LoadSave_Initialize(m_objResourceServer, m_objUserMessageService, gui->ProjectRelatedPath(), m_objSchemaCache,
                                com::CInt(com::Variant(deviceType->manufacturerId())),
                                com::CInt(com::Variant(deviceType->deviceTypeId())));
        // Comes after the bar's start because OnLoadButtonClick clears this option; set earlier,
        // an automatic load during that start would leave no interpretation chosen.
        OptionBit->setValue(true);
    });
    if (failure)
        ReportError(errorText(*failure));
    return !failure;
}

// True means the page may go. It is false both when the user wanted changes kept that could not be
// written and when a step raised an error. The question comes first, while the services and the
// handlers that saving needs are still in place.
bool AlertSmithCtl::PrepareToRelease() {
    bool released = false;
    const auto failure = com::trap([&] {
        // A changed document the user wants kept and that was not written keeps the page.
        if (!QuerySaveChanges())
            return;
        m_bReleasing = true;
        // The counterpart of ControlOpened in Init, with the same invoke id.
        m_objDtmControlSupport->ControlReleased(m_strInvokeId);
        m_objDtm.reset();
        m_objPlinthDtm.reset();
        m_objResourceServer.reset();
        LoadSaveControl1->LoadSave_Release();
        m_connections.clear();
        // Set as the last step, so an error in any step above leaves the result false.
        released = true;
    });
    if (failure)
        ReportError(errorText(*failure));
    return released;
}

void AlertSmithCtl::LocalizeControls() {
    controls::LocalizeControls(*this, m_objResourceServer, m_strResourceBase);
    const std::pair<int16_t, std::string*> kept[] = {
        {kErrorText, &m_strErrorText},
        {kErrorDescriptionText, &m_strErrorDescriptionText},
        {kErrorTitleText, &m_strErrorTitleText},
        {kAllowedColumnText, &m_strAllowedColumnText},
        {kAllowedValuesText, &m_strAllowedValuesText},
        {kTextRequiredText, &m_strTextRequiredText},
    };
    // Each text is cleared and fetched under its own trap, and the trap's result is dropped. A
    // text that cannot be fetched stays empty without holding back the others or failing Init, and
    // no text from an earlier language remains.
    for (const auto& item : kept) {
        item.second->clear();
        com::trap([&] { *item.second = text(item.first); });
    }
}

void AlertSmithCtl::SetUpEditor() {
    // -1 stands for no row or column. The grid must be set up before AddTrailingRow adds to it.
    m_lCurrentRow = -1;
    m_lEditRow = -1;
    m_lEditCol = -1;
    SetUpGrid();
    FillPickLists();
    ClearEntryFields();
    AddTrailingRow();
}

// The columns are 0 marker, 1 byte, 2 bit, 3 logic, 4 classification, 5 text and 6 the number of
// the interpretation. WriteEntryRow fills them in the same order.
void AlertSmithCtl::SetUpGrid() {
    auto& grid = *FlexGridTexts;
    grid.setRow(0);
    const std::string headers[] = {"", headerOf(*lblByte), headerOf(*lblBit), text(kLogicHeaderText),
                                   text(kClassHeaderText), headerOf(*lblText), ""};
    for (int32_t col = 0; col < kColumns; ++col)
        grid.setTextMatrix(0, col, headers[col]);
    grid.setColWidth(0, widthOf(kAlertSmithCtlMarker));
    // Measured from the whole caption, colon included, so the column is one character wider than
    // its header: "Byte:" gives 5 * 120 = 600.
    grid.setColWidth(1, widthOf(lblByte->caption()));
    grid.setColWidth(2, widthOf(lblBit->caption()));
    grid.setColWidth(3, widthOf(headers[3]));
    grid.setColWidth(4, widthOf(headers[4]));
    int32_t used = 0;
    for (int32_t col = 0; col < 5; ++col)
        used += grid.colWidth(col);
    // The text column takes what the first five leave, less one character. With a grid width of
    // 6465 and 3840 used, it gets 6465 - 3840 - 120 = 2505. The widths of columns 0 to 4 must
    // therefore be set first.
    grid.setColWidth(5, static_cast<int32_t>(grid.width()) - used - kCharacterWidth);
    // Width 0 hides the column, which carries data for the code and not for the user.
    grid.setColWidth(6, 0);
    for (int32_t col = 0; col < 6; ++col) {
        grid.setCol(col);
        // Applies to the current cell, so it depends on setRow(0) above and on setCol in this
        // loop. Columns 0 to 2 are aligned right, 3 centred, 4 and 5 left.
        grid.setCellAlignment(col == 3 ? kCentreCentre : col >= 4 ? kLeftCentre : kRightCentre);
    }
    grid.setCol(0);
}

void AlertSmithCtl::FillPickLists() {
    // The entry frame and the cell editor offer the same bytes, 0 to kLastByte inclusive. Clearing
    // first lets Init run again without doubling the items.
    for (const auto& box : {cmbByte, cmbByteEdit}) {
        box->Clear();
        for (int i = 0; i <= kLastByte; ++i)
            box->AddItem(std::to_string(i));
    }
    // The order of the captions is a rule: ClassFromListIndex and ClassListIndex translate by
    // position, ClassFromCaption by text.
    for (const auto& box : {cmbClass, cmbClassEdit}) {
        box->Clear();
        for (const char* caption : {"Error", "Warning", "Info"})
            box->AddItem(caption);
    }
    cmbLogicEdit->Clear();
    cmbLogicEdit->AddItem("+");
    cmbLogicEdit->AddItem("-");
}

void AlertSmithCtl::ClearEntryFields() {
    cmbByte->setText("");
    cmbClass->setText("");
    txtText->setText("");
}

// Adds an empty row behind the entries. With three entries ShowEntries sets four rows, header
// included, and this makes five.
void AlertSmithCtl::AddTrailingRow() {
    FlexGridTexts->setRows(FlexGridTexts->rows() + 1);
    if (FlexGridTexts->rows() > 1)
        LoadSaveControl1->LockUnlockSaveSaveAsButton(true);
}

// The row must already exist. A bit entry shows its bit number in column 2; an integer entry
// leaves that cell empty, so column 6 alone tells in the grid which integer size it has.
void AlertSmithCtl::WriteEntryRow(int32_t row, const AlertLexicon::CXML_MessageEntry& entry) {
    auto& grid = *FlexGridTexts;
    const bool bitEntry = entry.byteInterpretation() == AlertLexicon::fdt_bit;
    grid.setTextMatrix(row, 0, "");
    grid.setTextMatrix(row, 1, std::to_string(entry.byteIndex()));
    grid.setTextMatrix(row, 2, bitEntry ? std::to_string(entry.byteValue()) : std::string());
    grid.setTextMatrix(row, 3, entry.highIsAlarm() ? "+" : "-");
    grid.setTextMatrix(row, 4, ClassCaption(static_cast<int16_t>(entry.classification())));
    grid.setTextMatrix(row, 5, entry.messageText());
    grid.setTextMatrix(row, 6, std::to_string(static_cast<int>(entry.byteInterpretation())));
}

void AlertSmithCtl::ShowEntries() {
    // The editors are separate controls laid over the cells; one left open would stand over a row
    // that now belongs to another entry.
    HideCellEditors();
    auto& grid = *FlexGridTexts;
    const auto& entries = *m_objFDT->MessageEntry();
    grid.setRows(static_cast<int32_t>(entries.Count()) + 1);
    // The entry at position n, counted from 0, lands in row n + 1, because row 0 holds the
    // headers.
    int32_t row = 1;
    for (const auto& entry : entries)
        WriteEntryRow(row++, *entry);
    // The rows now show other entries: none is the frame's.
    m_lCurrentRow = 0;
    cmdAccept->setEnabled(false);
    cmdDeleteRow->setEnabled(false);
    AddTrailingRow();
    // Init left the grid disabled; a load or an import makes it usable here.
    grid.setEnabled(true);
}

// True means the caller may go on. That holds when nothing changed, when the user gives any answer
// but yes, which gives the changes up, and when yes led to a written file. The flag is not cleared
// on a no; the load does that itself once the new document is in place.
bool AlertSmithCtl::QuerySaveChanges() {
    if (!m_bDocumentModified)
        return true;
    if (m_objUserMessageService->Question(text(kSaveQuestionText), "", kYesNoButtons) != kYes)
        return true;
    return SaveOpenDocument();
}

// The version has to be in the document before the XML is generated, so it is set first and put
// back on either failure. Otherwise the open document would carry the number of a save that did
// not take place. True is returned, and the changed flag cleared, only after the bar has written
// the file.
bool AlertSmithCtl::writeDocument(const std::string& fileName, const std::string& versionText) {
    const std::string previous = m_objFDT->version();
    m_objFDT->version(versionText);
    std::string document;
    AlertLexicon::CXMLLoad loader;
    if (!loader.GenerateXML(document, m_objFDT)) {
        m_objFDT->version(previous);
        m_objUserMessageService->ShowError(loader.errorString(), "");
        return false;
    }
    auto& bar = *LoadSaveControl1;
    bar.SetSaveXmlFileName(fileName);
    // The bar reported a failed write itself; the changes stay unsaved.
    if (!bar.SaveXmlFile(document)) {
        m_objFDT->version(previous);
        return false;
    }
    m_bDocumentModified = false;
    return true;
}

bool AlertSmithCtl::SaveOpenDocument() {
    // Saved where Save saves: the device type's file in the project folder, after the bar's name
    // check. The file last loaded may be a shipped template outside the project; it is written
    // only when the user saves there.
    LoadSaveControl1->SaveAs();
    // SaveAs gives no result here, so the changed flag tells it: writeDocument clears the flag
    // after a written file. This needs the bar's handlers to be still connected.
    return !m_bDocumentModified;
}

// Works in three stages: read and check the new file, settle the changes of the open document,
// then replace it. The first two can end the load with RefuseLoadedFile and without touching the
// document or the grid.
void AlertSmithCtl::OnLoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    reported([&] {
        auto& bar = *LoadSaveControl1;
        // The file is read before the open document is given up: one that gives no status text
        // document leaves the document, the grid, the loaded name, the flag and the bar's file.
        std::shared_ptr<AlertLexicon::CXML_FDT> loaded;
        AlertLexicon::CXMLLoad loader;
        std::string refusal;
        if (!loader.LoadXML(XmlFile, loaded, m_objSchemaCache) || !loaded)
            refusal = loader.errorString();
        // The file's name gives the bar its identity: one the fields cannot hold would name the
        // next save for another device type.
        else if (const auto identity = DataSetPorter::EditorFiles::IdentityBeyondFields(p_str_XMLFilename))
            refusal = text(kIdentityBeyondText) + " " + *identity;
        if (!refusal.empty()) {
            bar.RefuseLoadedFile();
            m_objUserMessageService->ShowError(DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, refusal), "");
            return;
        }
        // The user wanted the changes kept and they were not written: the load does not happen.
        if (!QuerySaveChanges()) {
            bar.RefuseLoadedFile();
            return;
        }
        bar.StatusBarMessage(bar.FitStringToMessageStatusBar(p_str_XMLFilename, text(kLoadedText) + " "));
        // Both numbers are worked out before the first member is changed, so an error raised here
        // still finds the old document in place.
        const int16_t major = controls::MajorVersionNumber(loaded->version());
        const int16_t minor = controls::MinorVersionNumber(loaded->version());
        m_objFDT = loaded;
        m_strLoadedFileName = p_str_XMLFilename;
        bar.setXmlMajorversion(major);
        bar.setXMLMinorVersion(minor);
        // A name that does not follow the pattern gives the default identity here; it does not
        // stop the load.
        const auto identity = ParseDefinitionFileName(p_str_XMLFilename);
        m_iFileMfrId = identity.manufacturerId;
        m_iFileDeviceType = identity.deviceType;
        bar.setMfrId(m_iFileMfrId);
        bar.setDeviceTypeCode(m_iFileDeviceType);
        ShowEntries();
        byteValue->setText("");
        txtText->setText("");
        cmbByte->setText("");
        cmbClass->setText("");
        OptionBit->setValue(false);
        OptionPositive->setValue(false);
        for (const auto& box : bit)
            box->setValue(0);
        // Cleared last, so that nothing the resets above may set off leaves the fresh document
        // marked as changed.
        m_bDocumentModified = false;
    });
}

// Merges the file's entries into the open document, which keeps its name, identity and version. No
// question about unsaved changes is needed, because nothing is given up.
void AlertSmithCtl::OnImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    reported([&] {
        std::shared_ptr<AlertLexicon::CXML_FDT> imported;
        AlertLexicon::CXMLLoad loader;
        if (!loader.LoadXML(XmlFile, imported, m_objSchemaCache) || !imported) {
            LoadSaveControl1->RefuseLoadedFile();
            m_objUserMessageService->ShowError(
                DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, loader.errorString()), "");
            return;
        }
        const auto& entries = m_objFDT->MessageEntry();
        for (const auto& entry : *imported->MessageEntry()) {
            bool held = false;
            // Two entries are the same when byte, value, interpretation and logic agree; text and
            // classification are not compared, so the entry already present wins. Byte 0, bit 3,
            // "+" is skipped if present, while byte 0, bit 3, "-" is added. Entries added in this
            // loop are compared too, so a repeat within the imported file is dropped as well.
            for (const auto& present : *entries)
                if (present->byteIndex() == entry->byteIndex() && present->byteValue() == entry->byteValue() &&
                    present->byteInterpretation() == entry->byteInterpretation() &&
                    present->highIsAlarm() == entry->highIsAlarm()) {
                    held = true;
                    break;
                }
            if (!held)
                entries->Add(entry);
        }
        ShowEntries();
        // Set even when every imported entry was already present.
        m_bDocumentModified = true;
    });
}

void AlertSmithCtl::OnSaveButtonClick(std::string& p_str_XMLFilename) {
    reported([&] {
        auto& bar = *LoadSaveControl1;
        // A changed document gets the next minor number, an unchanged one keeps its own: 1.4 is
        // saved as 1.5 after a change. Minor 9 is followed by 10, with no carry into the major
        // number. After a failed write the bar still says 4, so the next try gives 1.5 again.
        const int16_t minor =
            m_bDocumentModified ? com::CInt(com::Variant(bar.xMLMinorVersion() + 1)) : bar.xMLMinorVersion();
        // The bar's minor number follows only a written save.
        if (writeDocument(p_str_XMLFilename, std::to_string(bar.xmlMajorversion()) + "." + std::to_string(minor)))
            bar.setXMLMinorVersion(minor);
    });
}

void AlertSmithCtl::OnSaveAsButtonClick(std::string& p_str_XMLFilename) { OnSaveButtonClick(p_str_XMLFilename); }

// Keeps the grid's left and top edges and gives the gained or lost width to the text column.
// Errors are dropped without a message, and the guard covers a resize that comes before the
// controls are built.
void AlertSmithCtl::Page_Resize() {
    com::trap([&] {
        if (!FlexGridTexts || !LoadSaveControl1)
            return;
        auto& grid = *FlexGridTexts;
        auto& bar = *LoadSaveControl1;
        // Read before the move, because the text column changes by the difference: a grid going
        // from 6465 to 7465 widens a column of 2505 to 3505.
        const float before = grid.width();
        grid.Move(grid.left(), grid.top(), width() - 100 - grid.left(), height() - 100 - bar.height());
        grid.setColWidth(5, static_cast<int32_t>(std::lround(grid.colWidth(5) + (grid.width() - before))));
        bar.Move(bar.left(), height() - bar.height() - 75, width() - 150, bar.height());
    });
}

} // namespace AlertSmith
