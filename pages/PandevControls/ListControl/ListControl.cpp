/*
 * Builds the parameter list page, connects it to the DTM, and takes edited grid values through a
 * check into the data set. A page is created first, then Init takes the DTM's services, locks the
 * data set, fills the grid and marks the page ready; PrepareToRelease undoes this and may refuse.
 * Apply and a release with changes follow the same path: check the marked cells, build a document
 * of the changes, ask the parameter manager whether it accepts it, then hand it over. Code that
 * moves the current cell in bulk sets m_bSuppressCellEvents first, and m_bClosing tells the
 * release that the user has already decided about the changes.
 */
#include "PandevControls/ListControl/ListControl.h"

#include "PandevControls/common/KeyFilters.h"
#include "controls/common/ValueTexts.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/MonthView.h"
#include "ui/Picture.h"
#include "ui/Screen.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Debugger.h"

namespace PandevControls {

namespace {

// The DTM state in which Init offers the Read and Write buttons.
constexpr long kListControlCommunicationSetState = 6;
// This and the next number are the Windows message box values for a Yes/No question and for the
// answer No.
constexpr int32_t kQuestionYesNo = 4;
constexpr int32_t kAnswerNo = 7;


} // namespace

std::shared_ptr<ListControl> ListControl::create() {
    auto page = std::make_shared<ListControl>();
    page->build();
    return page;
}

// Lays out the controls but connects no events; that waits for Init. The editors, button bar and
// box pictures start hidden, so that at first only the frame with its grid can be seen.
void ListControl::build() {
    Move(0, 0, 8805, 4980);
    Frame1 = add<ui::Frame>("Frame1");
    Frame1->Move(0, 0, 8652, 3972);
    Frame1->setBorderStyle(0);
    VariableTable = add<ui::FlexGrid>("VariableTable", Frame1);
    VariableTable->Move(120, 120, 8508, 3252);
    VariableTable->setCausesValidation(false);
    TextInput = add<ui::TextBox>("TextInput");
    TextInput->Move(3600, 2040, 2535, 285);
    CodeTableInput = add<ui::ComboBox>("CodeTableInput");
    CodeTableInput->Move(3960, 600, 2055, 315);
    DateInput = add<ui::MonthView>("DateInput");
    DateInput->Move(720, 720, 2700, 2370);
    addButtonBar();
    buttonBar()->Move(120, 4080, 8652, 852);
    CheckedImage = add<ui::Image>("CheckedImage");
    CheckedImage->setPicture(ui::Picture::embedded("Checked", 11, 11));
    CheckedImage->Move(4320, 150, 165, 165);
    UncheckedImage = add<ui::Image>("UncheckedImage");
    UncheckedImage->setPicture(ui::Picture::embedded("Unchecked", 11, 11));
    UncheckedImage->Move(4530, 150, 165, 165);
    DisabledImage = add<ui::Image>("DisabledImage");
    DisabledImage->setPicture(ui::Picture::embedded("Disabled", 11, 11));
    DisabledImage->Move(4770, 150, 165, 165);
    for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{
             TextInput, CodeTableInput, DateInput, buttonBar(), CheckedImage, UncheckedImage, DisabledImage})
        control->setVisible(false);
}

void ListControl::connectHandlers() {
    connectHandler(buttonBar()->Apply, &ListControl::ButtonControl_Apply);
    connectHandler(buttonBar()->Cancel, &ListControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->OK, &ListControl::ButtonControl_OK);
    connectHandler(buttonBar()->Help, &ListControl::ButtonControl_Help);
    connectHandler(buttonBar()->Read, &ListControl::ButtonControl_Read);
    connectHandler(buttonBar()->Write, &ListControl::ButtonControl_Write);
    connectHandler(VariableTable->KeyDown, &ListControl::VariableTable_KeyDown);
    connectHandler(VariableTable->KeyPress, &ListControl::VariableTable_KeyPress);
    connectHandler(VariableTable->MouseUp, &ListControl::VariableTable_MouseUp);
    connectHandler(VariableTable->LeaveCell, &ListControl::VariableTable_LeaveCell);
    connectHandler(CodeTableInput->KeyPress, &ListControl::CodeTableInput_KeyPress);
    connectHandler(CodeTableInput->Validate, &ListControl::CodeTableInput_Validate);
    connectHandler(CodeTableInput->KeyDown, &ListControl::CodeTableInput_KeyDown);
    connectHandler(DateInput->KeyPress, &ListControl::DateInput_KeyPress);
    connectHandler(DateInput->KeyDown, &ListControl::DateInput_KeyDown);
    connectHandler(DateInput->DateClick, &ListControl::DateInput_DateClick);
    connectHandler(TextInput->KeyPress, &ListControl::TextInput_KeyPress);
    connectHandler(TextInput->LostFocus, &ListControl::TextInput_LostFocus);
    connectHandler(TextInput->Validate, &ListControl::TextInput_Validate);
}

// Runs the whole start-up inside one trap: the first raised error ends it, is written to the
// debugger output and makes the answer false. The steps done before the error are not undone here.
bool ListControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        os::Debugger::output("ListControl --> IDtmActiveXControl_Init --> Step 1 --> Start");
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        // The cast gives null when the DTM is gone or does not offer this interface. The page then
        // still opens, without a connection.
        m_objDataAccess = std::dynamic_pointer_cast<dataaccess::IZEBDataAccess>(dtm.lock());
        // Held on while the grid is filled, and let go near the end of a successful start.
        m_bSuppressCellEvents = true;
        createSchemaCache({"\\..\\XML\\ZEBParameterAccessSchema.xml", "\\..\\XML\\ZEBAccessInformationSchema.xml"});
        takeManagers();
        createTableServer();
        m_iMousePointer = ui::Screen::MousePointer();
        // Connected before lockDataSet, so that a lock event raised by that call already finds its
        // handler.
        connectLockHandlers();
        connectHandlers();
        connectCoreHandlers();
        lockDataSet();
        os::Debugger::output(std::string("ListControl --> IDtmActiveXControl_Init --> m_bDataSetIsLocked  2-->") +
                  (m_bDataSetIsLocked ? "True" : "False"));
        // The connection id is kept because PrepareToRelease needs it to disconnect.
        if (m_objDataAccess)
            m_sConnectionId = m_objDataAccess->Connect(
                std::dynamic_pointer_cast<dataaccess::IZEBDataAccessCallback>(shared_from_this()));
        setUpButtonBar(true, true, true, false, true);
        auto& bar = *buttonBar();
        if (m_objPlinthDtm->State() == kListControlCommunicationSetState) {
            bar.AddButton(text(kReadCaptionText), text(kReadStatusText), 0);
            bar.AddButton(text(kWriteCaptionText), text(kWriteStatusText), 1);
            // Both buttons start disabled, as no row has been ticked yet.
            bar.DisableRead();
            bar.DisableWrite();
        }
        bar.DisableOK();
        bar.DisableApply();
        bar.DisableCancel();
        localize();
        // Must come before the fill, which takes its rows from the list made here.
        ListParameters();
        showColouredParameters();
        // Set only after the fill has succeeded. After a failed start the release therefore skips
        // the question and the apply, and goes straight to giving things back.
        m_bPageReady = true;
        m_bSuppressCellEvents = false;
        m_bClosing = false;
        bar.EnableCancel();
        bar.setVisible(true);
        controlOpened();
    });
    if (failure)
        os::Debugger::output("ListControl --> IDtmActiveXControl_Init --> Error " + failure->description());
    return !failure;
}

// Answers false when the changes can't be applied, and the page then stays in use. The question
// and the apply are skipped when Cancel or OK has set m_bClosing, or when the page never became
// ready.
bool ListControl::PrepareToRelease() {
    closeHelp();
    m_bSuppressCellEvents = true;
    if (!m_bClosing && m_bPageReady) {
        auto& list = parameterList();
        bool apply = HasChangedValues();
        // Without a message service nobody can be asked, and the changes are applied as if the
        // answer were Yes.
        if (apply && m_objUserMessageService &&
            m_objUserMessageService->Question(text(kApplyQuestionText), text(kApplyCaptionText), kQuestionYesNo) ==
                kAnswerNo)
            apply = false;
        // Reached both when nothing was marked and when the user answered No. An error while
        // resetting the flags must not hold up the release.
        if (!apply) {
            com::resumeNext([&] { list.ResetDirtyFlags(); });
        } else {
            // A refused release keeps the page whole, connection included: disconnect only once
            // the release is sure.
            if (!ValidateAllValues()) {
                m_objUserMessageService->ShowMessage(text(kNotAppliedText), "");
                m_bSuppressCellEvents = false;
                return false;
            }
            const std::string document = ChangedVariablesDocument();
            if (!document.empty()) {
                std::optional<com::Error> refusal;
                bool accepted = false;
                // A refusal can come as a false answer or as a raised error. accepted starts as
                // false, so both end in the same branch, and refusal holds a description only in
                // the second case.
                refusal = com::trap([&] { accepted = m_objParameterManager->VariablesOK(document); });
                if (!accepted) {
                    const std::string description = refusal ? refusal->description() : std::string();
                    m_objUserMessageService->ShowWarning(text(kNotAppliedText) + " " + description,
                                                         text(kApplyCaptionText));
                    if (refusal)
                        m_objUserMessageService->ShowError(description, "");
                    m_bSuppressCellEvents = false;
                    return false;
                }
                com::resumeNext([&] { m_objParameterManager->ApplyConfigData(document); });
            }
        }
    }
    // Errors from disconnecting are ignored so that the rest of the release still runs. The
    // interface pointer is reset further down, after this last use.
    if (m_objDataAccess)
        com::resumeNext([&] { m_objDataAccess->Disconnect(m_sConnectionId); });
    // From here a repeated release no longer asks about or applies changes.
    m_bPageReady = false;
    beginRelease();
    disableControls();
    releaseButtons();
    controlReleased();
    giveBackLocks();
    m_objDataAccess.reset();
    // Cleared together with the row records, since without them the grid's rows have no flags to
    // refer to.
    m_bListed = false;
    m_rows.clear();
    dropReferences();
    m_bSuppressCellEvents = false;
    return true;
}

void ListControl::hideEditors() {
    TextInput->setVisible(false);
    CodeTableInput->setVisible(false);
    DateInput->setVisible(false);
}

// Applies the marked changes and reports through m_bApplyFailed, as a button handler returns
// nothing. The flag is only ever set here, so a caller that reads it must clear it first. Each way
// out, the raised error included, lets cell events through again.
void ListControl::ButtonControl_Apply() {
    os::Debugger::output("Listcontrol --> ButtonControl_Apply --> Start");
    const auto failure = com::trap([&] {
        hideEditors();
        m_bSuppressCellEvents = true;
        if (!ValidateAllValues()) {
            m_objUserMessageService->ShowMessage(text(kNotAppliedText), "");
            m_bApplyFailed = true;
            m_bSuppressCellEvents = false;
            return;
        }
        const std::string document = ChangedVariablesDocument();
        // An empty document means there is nothing to apply. That isn't a failure, so OK still
        // closes the page.
        if (!document.empty()) {
            if (!m_objParameterManager->VariablesOK(document)) {
                m_bApplyFailed = true;
                buttonBar()->StatusText(text(kNotAppliedText) + " ");
                m_bSuppressCellEvents = false;
                return;
            }
            m_objParameterManager->ApplyConfigData(document);
            buttonBar()->StatusText(text(kAppliedText));
        }
        m_bSuppressCellEvents = false;
        os::Debugger::output("Listcontrol --> ButtonControl_Apply --> End");
    });
    if (failure) {
        m_bApplyFailed = true;
        m_bSuppressCellEvents = false;
        buttonBar()->StatusText(text(kNotAppliedText) + " " + failure->description());
        if (m_objUserMessageService)
            m_objUserMessageService->ShowError(failure->description(), "");
    }
}

void ListControl::ButtonControl_OK() {
    // Clears what an earlier failed Apply may have left; otherwise OK could not close the page
    // after a later success.
    m_bApplyFailed = false;
    ButtonControl_Apply();
    if (!m_bApplyFailed)
        ButtonControl_Cancel();
}

void ListControl::ButtonControl_Cancel() {
    hideEditors();
    m_bSuppressCellEvents = true;
    // Set before closeRequest, so that a release started by that call finds it and does not ask
    // about changes again. After OK they have been applied; after Cancel they are dropped.
    m_bClosing = true;
    closeRequest();
}

void ListControl::ButtonControl_Help() { showHelp(kHelpContextId); }

// Visits every row instead of stopping at the first bad one, so that all wrong cells turn red in
// one go. A raised error ends the walk and counts as invalid.
bool ListControl::ValidateAllValues() {
    auto& grid = *VariableTable;
    bool all = true;
    // Apply calls this with cell events already suppressed, so the earlier state is put back
    // instead of a plain false.
    const bool wasSuppressed = m_bSuppressCellEvents;
    m_bSuppressCellEvents = true;
    grid.setVisible(false);
    const auto failure = com::trap([&] {
        // The cell colour and font calls work on the current cell, so the walk has to move it. It
        // is not moved back afterwards.
        grid.setCol(kValueCol);
        for (int32_t r = 1; r < grid.rows(); ++r) {
            grid.setRow(r);
            // Only a typed (marked) cell writes its text; another writes the data set's own value,
            // a special one (NaN, the largest single) included: nothing to check there.
            if (grid.cellForeColor() == ui::kColorGrayText || !grid.cellFontUnderline())
                continue;
            const std::string name = CoreParameterName(grid.textMatrix(r, kNameCol));
            const bool valid = validCell(name, grid.textMatrix(r, kValueCol));
            grid.setCellBackColor(valid ? kValidColor : kInvalidColor);
            all = all && valid;
        }
    });
    // Stands outside the trap so that the grid reappears even when a check raised an error.
    grid.setVisible(true);
    m_bSuppressCellEvents = wasSuppressed;
    return all && !failure;
}

bool ListControl::validCell(const std::string& name, const std::string& cellText) {
    auto& list = parameterList();
    const auto parameter = list.GetParameterByName(name);
    if (!parameter)
        com::raise(com::err::ObjectNotSet, "ListControl");
    // A table parameter is judged by the code its text stands for, whatever its data type. Codes 0
    // to 255 pass, 256 does not, and the text "-/-" is accepted as it is.
    if (parameter->tableCode() > 0) {
        const com::Variant value = ValueFromText(com::Variant(cellText), name);
        if (value.type() == com::VarType::String && com::CStr(value) == "-/-")
            return true;
        const double code = com::CDbl(value);
        return code >= 0 && code <= 255;
    }
    const auto type = list.GetTypeByName(name);
    switch (type) {
    // A number of the field's type and size, as the user means it: Apply takes what Write takes.
    case fdt::fdt_byte:
    case fdt::fdt_float:
    case fdt::fdt_unsigned: return static_cast<bool>(controls::ValueOfTypedText(type, cellText, parameter->size()));
    case fdt::fdt_ascii:
    case fdt::fdt_time: return true;
    case fdt::fdt_packedAscii: return IsPrintableUpperText(cellText);
    // Two characters stand for one byte. With a size of 4, up to 8 characters pass, while 3 (odd)
    // or 10 (too long) fail; empty text passes.
    case fdt::fdt_hexString:
        return cellText.size() % 2 == 0 && static_cast<size_t>(parameter->size()) * 2 >= cellText.size();
    // The text is valid if it converts; the converted date itself is not used.
    case fdt::fdt_date: return !com::trap([&] { com::CDate(com::Variant(cellText)); });
    default: return false;
    }
}

// Row 0 is the header and column 0 holds the names, so moves stay at row 1 and column 1 or beyond.
// The key is read but not changed.
void ListControl::MoveCellByKey(int16_t& key) {
    auto& grid = *VariableTable;
    const int32_t lastCol = grid.cols() - 1;
    const int32_t lastRow = grid.rows() - 1;
    com::resumeNext([&] {
        switch (key) {
        case 39:
            // Right in the last column wraps to the next row: with 7 columns, row 3 column 6 goes
            // to row 4 column 1. In the last row it stays put.
            if (grid.col() >= lastCol && grid.row() < lastRow) {
                grid.setRow(grid.row() + 1);
                grid.setCol(1);
            } else if (grid.col() < lastCol) {
                grid.setCol(grid.col() + 1);
            }
            break;
        case 38:
            if (grid.row() > 1)
                grid.setRow(grid.row() - 1);
            break;
        case 40:
        case 13:
            if (grid.row() < lastRow)
                grid.setRow(grid.row() + 1);
            break;
        case 37:
            // The reverse wrap: row 4 column 1 goes to row 3 column 6, and row 1 column 1 stays.
            if (grid.col() == 1 && grid.row() != 1) {
                grid.setRow(grid.row() - 1);
                grid.setCol(lastCol);
            } else if (grid.col() != 1) {
                grid.setCol(grid.col() - 1);
            }
            break;
        default: break;
        }
    });
    // Remembers the row by its name, because a sort can give the same parameter another row
    // number. This runs even if the move raised an error.
    if (grid.row() > 0) {
        m_iLastCol = static_cast<int16_t>(grid.col());
        m_strLastRowName = grid.textMatrix(grid.row(), kNameCol);
    }
}

} // namespace PandevControls
