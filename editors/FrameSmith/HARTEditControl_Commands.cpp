// HARTEditControl: the command view on the Command Definition tab: choosing a command by number
// and extension, showing it, storing the view back into the document, stepping and removing.
#include "FrameSmith/HARTEditControl.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "FrameSmith/KeywordMaps.h"
#include "FrameSmith/ParameterVocabulary.h"
#include "PandevCommand/CXML_CmdResponseCode.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "plinth/UserMessageService.h"
#include "common/ValueTexts.h"
#include "ui/Colors.h"

#include "com/Conversions.h"
#include "com/Dispatchable.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <cmath>

namespace FrameSmith {

namespace {

constexpr const char* kHARTEditControlCommandsSource = "FrameSmith.HARTEditControl";
constexpr int32_t kMaxCommandNumber = 1024;
constexpr int32_t kMaxByteValue = 255;
constexpr int16_t kHARTEditControlCommandsEnterKey = 13;
// A new command's priority, also what a blank priority field stores.
constexpr int16_t kNewPriority = 100;

bool isBlank(const std::string& text) { return com::Trim(text).empty(); }

// Extensions compare trimmed and without regard to case.
std::string extensionKey(const std::string& extension) { return com::UCase(com::Trim(extension)); }

} // namespace

// Gives nothing when the text is refused and drops the reason. A caller that has to tell the user
// why, such as IsCommandNumberAccepted or refusePriority, asks controls::ValueOfTypedWholeNumber
// itself with the same limits.
std::optional<int32_t> HARTEditControl::TypedWholeNumber(const std::string& text, int32_t least, int32_t largest) {
    const auto typed = controls::ValueOfTypedWholeNumber(text, least, largest);
    if (!typed)
        return std::nullopt;
    return static_cast<int32_t>(com::CDbl(typed.value));
}

const com::DispatchTable& HARTEditControl::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<HARTEditControl> t;
        t.method("Validatesubcmd", [](HARTEditControl& page, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(page.Validatesubcmd(args[0]));
        });
        t.inherit(ui::UserControl::memberTable());
        return t;
    }();
    return table;
}

// GotFocus on the number and extension fields stores pending edits before another command can be
// chosen, because showing a command clears the view. Click and LostFocus lead to the same handler,
// so leaving a field acts like a choice in its list.
void HARTEditControl::connectCommandHandlers() {
    connectHandler(CommandNumberComboBox->GotFocus, &HARTEditControl::CommandField_GotFocus);
    connectHandler(CommandNumberComboBox->KeyPress, &HARTEditControl::CommandNumberComboBox_KeyPress);
    connectHandler(CommandNumberComboBox->Click, &HARTEditControl::SelectCommandNumber);
    connectHandler(CommandNumberComboBox->LostFocus, &HARTEditControl::SelectCommandNumber);
    connectHandler(CommandNumberComboBox->Validate, &HARTEditControl::CommandNumberComboBox_Validate);
    connectHandler(CommandExtensionComboBox->GotFocus, &HARTEditControl::CommandField_GotFocus);
    connectHandler(CommandExtensionComboBox->KeyPress, &HARTEditControl::CommandExtensionComboBox_KeyPress);
    connectHandler(CommandExtensionComboBox->Click, &HARTEditControl::SelectCommandExtension);
    connectHandler(CommandExtensionComboBox->LostFocus, &HARTEditControl::SelectCommandExtension);
    connectHandler(CommandCommentTextBox->Change, &HARTEditControl::CommandCommentTextBox_Change);
    connectHandler(CommandCommentTextBox->GotFocus, &HARTEditControl::HideCellEditors);
    connectHandler(CommandPriorityTextBox->GotFocus, &HARTEditControl::HideCellEditors);
    connectHandler(CommandTypeComboBox->GotFocus, &HARTEditControl::HideCellEditors);
    connectHandler(CommandPriorityTextBox->Validate, &HARTEditControl::CommandPriorityTextBox_Validate);
    connectHandler(CommandTypeComboBox->Validate, &HARTEditControl::CommandTypeComboBox_Validate);
    connectHandler(NextCommand->Click, &HARTEditControl::NextCommand_Click);
    connectHandler(PreviousCommand->Click, &HARTEditControl::PreviousCommand_Click);
    connectHandler(ClearButton->Click, &HARTEditControl::ClearButton_Click);
}

// --- choosing and showing ---

std::string HARTEditControl::Validatesubcmd(com::Variant& p_strsubcmd) {
    std::string answer;
    com::trap([&] {
        // A numeric value goes through CLng, other text through Val, which reads the leading
        // number. "300" becomes 300 and is clamped to 255, "-4" becomes 0, "12X" is read as 12 and
        // "X" as 0. If a conversion raises an error, the answer stays empty.
        double value =
            com::IsNumeric(p_strsubcmd) ? static_cast<double>(com::CLng(p_strsubcmd)) : com::Val(com::CStr(p_strsubcmd));
        value = std::clamp(value, 0.0, static_cast<double>(kMaxByteValue));
        answer = std::to_string(static_cast<int32_t>(std::trunc(value)));
    });
    return answer;
}

// Tells the user why a number is refused, then empties the field and puts the focus back. Callers
// only have to stop: Validate cancels, StoreCommand returns with the edits still pending. A blank
// field passes, so StoreCommand tests for that on its own.
bool HARTEditControl::IsCommandNumberAccepted() {
    const std::string numberText = CommandNumberComboBox->text();
    if (isBlank(numberText))
        return true;
    const auto typed = controls::ValueOfTypedWholeNumber(numberText, 0, kMaxCommandNumber);
    if (typed)
        return true;
    m_objUserMessageService->ShowError(text(kCommandNumberText) + " Command number: " + typed.refusal, "");
    CommandNumberComboBox->setText("");
    com::trap([&] { CommandNumberComboBox->SetFocus(); });
    return false;
}

void HARTEditControl::SelectCommandNumber() {
    const auto typed = TypedWholeNumber(CommandNumberComboBox->text(), 0, kMaxCommandNumber);
    // The same number again must not reach ShowCommand: that would clear the view, discard
    // unstored edits and jump back to extension "0". One choice can arrive here twice, by Click
    // and then by LostFocus.
    if (!typed || *typed == m_iCurrentCommandNumber)
        return;
    const auto number = static_cast<int16_t>(*typed);
    ShowCommand(number, "0", true);
    m_iCurrentCommandNumber = number;
}

// Brings the typed extension into its stored form first: "007" is written back as "7". An
// extension the list already holds is only shown, without refilling the list it was found in.
void HARTEditControl::SelectCommandExtension() {
    if (isBlank(CommandNumberComboBox->text()))
        return;
    com::Variant typed(extensionKey(CommandExtensionComboBox->text()));
    if (com::CStr(typed).empty())
        return;
    const std::string extension = Validatesubcmd(typed);
    CommandExtensionComboBox->setText(extension);
    auto& list = *CommandExtensionComboBox;
    for (int32_t i = 0; i < list.listCount(); ++i)
        if (com::equalsNoCase(list.list(i), extension)) {
            ShowCommand(shownCommandNumber(), extension, false);
            return;
        }
    // A new extension of the number begins here; the next store adds it to the document.
    list.AddItem(extension);
    ShowCommand(shownCommandNumber(), extension, true);
    // Set after ShowCommand, which clears the command flag. Without it the new, still empty
    // extension would not be stored at the next focus change.
    m_bDocumentModified = true;
    m_bCommandModified = true;
}

// The grids are not switched here. HandleGridClick refuses to open a cell editor when the command
// may not be changed, so the grids can stay enabled for reading.
void HARTEditControl::enableCommandControls(bool enabled) {
    const std::shared_ptr<ui::Control> controls[] = {ClearButton,         RequestToResponseButton, ResponseToRequestButton,
                                                     CommandCommentTextBox, CommandTypeComboBox,   CommandPriorityTextBox};
    for (const auto& control : controls)
        control->setEnabled(enabled);
}

// Clears the view, then fills it from the first command in the document that has the number and
// extension; an empty extension takes the first command of that number. With refill the extension
// list and field are rebuilt too. Returns true only when the whole command was shown. If there is
// no such command, the view stays at its defaults, ready for a new one; if an error stops the
// filling, the command is locked.
bool HARTEditControl::ShowCommand(int16_t number, const std::string& extension, bool refill) {
    ClearCommandView();
    LoadSaveControl1->StatusBarMessage("");
    const std::string wanted = extensionKey(extension);
    std::shared_ptr<PandevCommand::CXML_HARTCommand> command;
    for (const auto& candidate : *m_objFDT->HARTCommand())
        if (candidate->commandNumber() == number &&
            (extension.empty() || com::equalsNoCase(extensionKey(candidate->commandExtension()), wanted))) {
            command = candidate;
            break;
        }
    bool shown = false;
    m_bCommandLocked = false;
    if (command) {
        // An error anywhere in the filling ends it at that point, with the view half written;
        // lockCommand then keeps StoreCommand from writing that half back.
        const auto failure = com::trap([&] {
            const std::string type = CommandTypeKeyword(command->commandType());
            if (type.empty())
                CommandTypeComboBox->setListIndex(-1);
            else
                CommandTypeComboBox->setText(type);
            CommandTypeComboBox->setEnabled(IsCommandEditable(command->commandNumber(), command->commandExtension()));
            if (refill) {
                // A blank extension is changed to "0" in the document's own command, not just in
                // the view. This comes before FillExtensionList, which reads the extensions from
                // the document, so the list and the field agree.
                if (extensionKey(command->commandExtension()).empty())
                    command->commandExtension("0");
                FillExtensionList(command->commandNumber());
                CommandExtensionComboBox->setText(extensionKey(command->commandExtension()));
                CommandExtensionComboBox->setEnabled(true);
            }
            const bool editable = IsCommandEditable(command->commandNumber(), command->commandExtension());
            // ClearCommandView coloured the grids from the number and extension fields, which may
            // still name the command shown before. The colour is set again for the command itself.
            for (const auto& grid : {MSFlexGridRequest, MSFlexGridResponse, MSFlexGridResponseCodes})
                grid->setForeColor(editable ? ui::kColorWindowText : ui::kColorGrayText);
            CommandCommentTextBox->setText(command->commandComment());
            CommandCommentTextBox->setEnabled(editable);
            // What the field shows is what a save writes: an absent priority is written as 100.
            CommandPriorityTextBox->setText(
                std::to_string(command->commandPriorityDefined() ? command->commandPriority() : kNewPriority));
            CommandPriorityTextBox->setEnabled(editable);

            // The byte lists stay hidden while their rows are written.
            const auto fill = [&](ui::FlexGrid& grid, int32_t& rowCount, const auto& references) {
                grid.setVisible(false);
                rowCount = 0;
                for (const auto& reference : *references) {
                    // Row 0 holds the headers, so the list may have at most kByteListRows - 1
                    // entries. One more raises an error and locks the command instead of leaving
                    // the entry out unnoticed.
                    if (rowCount + 1 >= kByteListRows)
                        com::raise(com::err::SubscriptOutOfRange, kHARTEditControlCommandsSource, "The list has more entries than the grid has rows");
                    ++rowCount;
                    ShowParameterRow(grid, reference, rowCount);
                }
                grid.setVisible(true);
            };
            // A command without bytes may leave its Request or Response out: it is shown empty.
            // Several of them are more than the view can show.
            const auto request = command->Request();
            // A null request alone does not say whether there is none or more than one;
            // RequestAbsent tells the two apart.
            if (!request && !command->RequestAbsent())
                com::raise(com::err::InvalidProcedureCall, kHARTEditControlCommandsSource, "The command holds more than one request");
            const auto response = command->Response();
            if (!response && !command->ResponseAbsent())
                com::raise(com::err::InvalidProcedureCall, kHARTEditControlCommandsSource, "The command holds more than one response");
            if (request)
                fill(*MSFlexGridRequest, m_lRequestRowCount, request->ParameterName());
            if (response)
                fill(*MSFlexGridResponse, m_lResponseRowCount, response->ParameterName());

            // Set up once more, now from the command's own number and extension and not from the
            // fields. This also empties the grid before the codes are written.
            SetUpResponseCodeGrid(command->commandNumber(), command->commandExtension());
            auto& codes = *MSFlexGridResponseCodes;
            m_lResponseCodeRowCount = 0;
            // Without a response the codes come from an empty one, so the loop below runs zero
            // times and needs no null test.
            const auto responseCodes =
                response ? response->CmdResponseCode() : std::make_shared<PandevCommand::CXML_Response>()->CmdResponseCode();
            for (const auto& code : *responseCodes) {
                if (m_lResponseCodeRowCount + 1 >= kResponseCodeRows)
                    com::raise(com::err::SubscriptOutOfRange, kHARTEditControlCommandsSource, "The list has more codes than the grid has rows");
                const int32_t row = ++m_lResponseCodeRowCount;
                codes.setTextMatrix(row, 0, std::to_string(code->responseCodeNumber()));
                codes.setTextMatrix(row, 1, code->responseCodeMessage());
                codes.setTextMatrix(row, 2, ResponseCodeTypeKeyword(code->responseCodeType()));
            }
            enableCommandControls(editable);
            shown = true;
        });
        if (failure)
            lockCommand(*command, *failure);
    }
    // Filling the comment field may raise Change, whose handler marks the command modified. What
    // was just loaded is no edit.
    m_bCommandModified = false;
    if (shown)
        return true;
    if (m_bCommandLocked)
        return false;
    // Nothing shown, or only part of it: the grids must not stay hidden.
    MSFlexGridRequest->setVisible(true);
    MSFlexGridResponse->setVisible(true);
    // With no command found, the number and extension asked for decide: a standard number with
    // extension "0" stays closed unless the service flag is set, others can be filled in as a new
    // command.
    enableCommandControls(IsCommandEditable(number, extension));
    CommandExtensionComboBox->setEnabled(IsCommandEditable(number, extension));
    return false;
}

// Makes the view read-only for a command that could be shown only in part. The flag stops
// StoreCommand and the cell editors; the disabled controls stop removing the command and copying
// between its byte lists. The grids are made visible because the error may have struck while one
// was hidden.
void HARTEditControl::lockCommand(const PandevCommand::CXML_HARTCommand& command, const com::Error& failure) {
    // Stored from the view, the parts it could not show would be written as nothing.
    m_bCommandLocked = true;
    enableCommandControls(false);
    CommandTypeComboBox->setEnabled(false);
    for (const auto& grid : {MSFlexGridRequest, MSFlexGridResponse, MSFlexGridResponseCodes}) {
        grid->setForeColor(ui::kColorGrayText);
        grid->setVisible(true);
    }
    m_objUserMessageService->ShowWarning("Command " + std::to_string(command.commandNumber()) + " (" +
                                             extensionKey(command.commandExtension()) +
                                             ") cannot be shown whole and is kept as the file holds it: " +
                                             failure.description(),
                                         "");
}

// Leaves the number and extension fields alone and puts everything else at the values a new
// command starts with: type "read", priority kNewPriority, no comment and empty grids. The row
// counts go to 0 with the grids, so no rows of the former command are stored.
void HARTEditControl::ClearCommandView() {
    CommandCommentTextBox->setEnabled(true);
    CommandTypeComboBox->setEnabled(true);
    CommandPriorityTextBox->setEnabled(true);
    SetUpRequestGrid();
    SetUpResponseGrid();
    SetUpResponseCodeGrid(shownCommandNumber(), CommandExtensionComboBox->text());
    CommandCommentTextBox->setText("");
    CommandTypeComboBox->setText("read");
    CommandPriorityTextBox->setText(std::to_string(kNewPriority));
    m_bCommandModified = false;
}

// Lists the number's extensions in document order, in the trimmed upper-case form that the
// comparisons use. If an error interrupts the walk, the list is emptied, not left half filled.
void HARTEditControl::FillExtensionList(int16_t number) {
    auto& list = *CommandExtensionComboBox;
    list.Clear();
    const auto failure = com::trap([&] {
        for (const auto& command : *m_objFDT->HARTCommand())
            if (command->commandNumber() == number)
                list.AddItem(extensionKey(command->commandExtension()));
    });
    if (failure)
        list.Clear();
}

void HARTEditControl::AddCommandNumber(int16_t number) {
    auto& list = *CommandNumberComboBox;
    // The list is kept in ascending order, so the place is found by halving.
    int32_t low = 0;
    int32_t high = list.listCount();
    // All entries before low are at most number and all from high on are greater. With 1, 3, 5 in
    // the list, 4 gives low = 2 and goes in before 5; 3 also gives low = 2, and the test after the
    // loop finds it at index 1.
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (com::Val(list.list(middle)) > number)
            high = middle;
        else
            low = middle + 1;
    }
    // An equal entry lies just before low, so one look at the neighbour keeps the number from
    // being listed twice.
    if (low > 0 && com::Val(list.list(low - 1)) == number)
        return;
    list.AddItem(std::to_string(number), low);
}

// Only the name comes from the command. Type and size are looked up by name, for display and for
// the size check in CommitByteListEntry; StoreCommand writes back the name alone.
void HARTEditControl::ShowParameterRow(ui::FlexGrid& grid,
                                       const std::shared_ptr<PandevCommand::CXML_ParameterName>& reference, int32_t row) {
    const ParameterVocabulary vocabulary(m_objFDT);
    const std::string& name = reference->name();
    grid.setTextMatrix(row, 0, name);
    grid.setTextMatrix(row, 1, vocabulary.ParameterTypeText(name));
    grid.setTextMatrix(row, 2, vocabulary.ParameterSizeText(name));
}

// --- storing ---

bool HARTEditControl::IsPriorityAccepted() {
    const std::string priority = CommandPriorityTextBox->text();
    if (isBlank(priority))
        return true;
    return TypedWholeNumber(priority, 0, kMaxByteValue).has_value();
}

// To be called only after IsPriorityAccepted has said no, since it reports the reason for the
// refusal. The text is checked again before the field is emptied, as the reason comes from it.
void HARTEditControl::refusePriority() {
    const auto typed = controls::ValueOfTypedWholeNumber(CommandPriorityTextBox->text(), 0, kMaxByteValue);
    CommandPriorityTextBox->setText("");
    m_objUserMessageService->ShowWarning(text(kCommandNumberText) + " Priority: " + typed.refusal, "");
}

// Fills the code from the row even when it returns false, so the caller must drop the object in
// that case. A number outside 0 to 255, such as 300, is taken as 0; 0 itself, a blank message or
// the type fdt_responseCodeType_Ndef make the row unusable.
bool HARTEditControl::ReadResponseCodeRow(PandevCommand::CXML_CmdResponseCode& code, int32_t row) {
    const auto& grid = *MSFlexGridResponseCodes;
    int16_t number = 0;
    const auto typed = TypedWholeNumber(grid.textMatrix(row, 0), 0, kMaxByteValue);
    if (typed)
        number = static_cast<int16_t>(*typed);
    code.responseCodeNumber(number);
    code.responseCodeMessage(com::Trim(grid.textMatrix(row, 1)));
    code.responseCodeType(ResponseCodeTypeFromKeyword(com::Trim(grid.textMatrix(row, 2))));
    return typed && !code.responseCodeMessage().empty() &&
           code.responseCodeType() != PandevCommand::fdt_responseCodeType_Ndef && number != 0;
}

// Checks the fields, builds the byte lists and codes from the complete rows, then exchanges the
// command in the document and shows the stored result. When a field is refused it returns before
// the document is touched and leaves m_bCommandModified set, so a later focus change tries again.
void HARTEditControl::StoreCommand() {
    // A command the view could not show whole is kept as it was loaded.
    if (m_bCommandLocked) {
        m_bCommandModified = false;
        return;
    }
    // A blank number would store the view as command 0.
    if (isBlank(CommandNumberComboBox->text())) {
        m_objUserMessageService->ShowError(text(kCommandNumberText), "");
        com::trap([&] { CommandNumberComboBox->SetFocus(); });
        return;
    }
    if (!IsCommandNumberAccepted())
        return;
    if (!IsPriorityAccepted()) {
        refusePriority();
        com::trap([&] { CommandPriorityTextBox->SetFocus(); });
        return;
    }
    // The optional holds a value here: blank and refused texts have left the method above, checked
    // against the same limits.
    const auto number = static_cast<int16_t>(*TypedWholeNumber(CommandNumberComboBox->text(), 0, kMaxCommandNumber));
    std::string extension = extensionKey(CommandExtensionComboBox->text());
    if (extension.empty()) {
        extension = "0";
        CommandExtensionComboBox->setText(extension);
    }
    const auto type = CommandTypeFromKeyword(com::Trim(CommandTypeComboBox->text()));
    const std::string comment = CommandCommentTextBox->text();
    // Filled in before the next line, which takes the number out of the field without testing for
    // a refusal.
    if (isBlank(CommandPriorityTextBox->text()))
        CommandPriorityTextBox->setText(std::to_string(kNewPriority));
    const auto priority = static_cast<int16_t>(*TypedWholeNumber(CommandPriorityTextBox->text(), 0, kMaxByteValue));

    // Row 0 is the header. In a byte list a row counts as complete once it has a name, because
    // type and size follow from it.
    const auto byteList = [&](const ui::FlexGrid& grid, int32_t rowCount, const auto& references) {
        for (int32_t row = 1; row <= rowCount; ++row)
            if (IsRowComplete(grid, row)) {
                auto reference = std::make_shared<PandevCommand::CXML_ParameterName>();
                reference->name(com::Trim(grid.textMatrix(row, 0)));
                references->Add(reference);
            }
    };
    auto request = std::make_shared<PandevCommand::CXML_Request>();
    byteList(*MSFlexGridRequest, m_lRequestRowCount, request->ParameterName());
    auto response = std::make_shared<PandevCommand::CXML_Response>();
    byteList(*MSFlexGridResponse, m_lResponseRowCount, response->ParameterName());
    // A row that gives no complete code is passed over; the rows after it still count.
    for (int32_t row = 1; row <= m_lResponseCodeRowCount; ++row) {
        if (!IsRowComplete(*MSFlexGridResponseCodes, row))
            continue;
        auto code = std::make_shared<PandevCommand::CXML_CmdResponseCode>();
        if (ReadResponseCodeRow(*code, row))
            response->CmdResponseCode()->Add(code);
    }

    com::trap([&] {
        auto& commands = *m_objFDT->HARTCommand();
        bool present = false;
        // Collection positions start at 1, so Count + 1 stands for "no such command" until a match
        // is found.
        long position = commands.Count() + 1;
        for (long i = 1; i <= commands.Count(); ++i) {
            const auto& old = commands.Item(i);
            if (old->commandNumber() != number)
                continue;
            present = true;
            if (extensionKey(old->commandExtension()) == extension) {
                position = i;
                break;
            }
        }
        // The stored command starts as the one it replaces, so what the view does not show, and
        // what it shows unchanged, is saved as it was loaded.
        std::shared_ptr<PandevCommand::CXML_HARTCommand> replaced;
        if (position <= commands.Count())
            replaced = commands.Item(position);
        const auto command =
            replaced ? replaced->CopyWithSharedData() : std::make_shared<PandevCommand::CXML_HARTCommand>();
        if (!replaced || command->commandNumber() != number)
            command->commandNumber(number);
        if (!replaced || command->commandExtension() != extension)
            command->commandExtension(extension);
        if (!replaced || command->commandType() != type)
            command->commandType(type);
        if (!replaced || command->commandComment() != comment)
            command->commandComment(comment);
        // Put whatever it is: an absent priority reads back as 0 but is written as 100, so a
        // typed 0 compared equal and was saved as 100.
        command->commandPriority(priority);
        // The position holds only while the collection is unchanged, so the old command is removed
        // before the new one is added.
        if (replaced)
            commands.Remove(position);
        command->Request(request);
        command->Response(response);
        commands.Add(command);
        if (!present)
            AddCommandNumber(number);
        m_bCommandModified = false;
        LoadSaveControl1->LockUnlockSaveSaveAsButton(true);
        // Shown again from the document, so rows that were not complete disappear from the view.
        // The status text follows afterwards because ShowCommand empties the status bar.
        ShowCommand(number, extension, false);
        LoadSaveControl1->StatusBarMessage(text(kStoredText) + " " + std::to_string(number) + " " +
                                           text(kStoredAfterText));
    });
}

// --- the fields' events ---

void HARTEditControl::CommandField_GotFocus() {
    HideCellEditors();
    // StoreCommand takes number and extension from the fields, so this must run before the user
    // changes them; afterwards the edits would go to another command.
    if (m_bCommandModified)
        StoreCommand();
}

void HARTEditControl::CommandNumberComboBox_KeyPress(int16_t& keyAscii) {
    if (keyAscii != kHARTEditControlCommandsEnterKey)
        return;
    SelectCommandNumber();
    m_bDocumentModified = true;
}

void HARTEditControl::CommandNumberComboBox_Validate(bool& cancel) {
    if (!IsCommandNumberAccepted())
        cancel = true;
}

void HARTEditControl::CommandExtensionComboBox_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kHARTEditControlCommandsEnterKey)
        SelectCommandExtension();
}

void HARTEditControl::CommandCommentTextBox_Change() { m_bCommandModified = true; }

void HARTEditControl::CommandPriorityTextBox_Validate(bool& cancel) {
    if (!IsPriorityAccepted()) {
        refusePriority();
        cancel = true;
        return;
    }
    // Leaving the field counts as an edit even when its text is unchanged, and a blank text counts
    // too.
    m_bDocumentModified = true;
    m_bCommandModified = true;
}

void HARTEditControl::CommandTypeComboBox_Validate(bool&) {
    m_bCommandModified = true;
    m_bDocumentModified = true;
}

// --- stepping and removing ---

void HARTEditControl::NextCommand_Click() { StepCommand(true); }

void HARTEditControl::PreviousCommand_Click() { StepCommand(false); }

// Goes through the extensions of the shown number first and then to the neighbouring number. Edits
// are stored before the view moves on. With no number in the field, both directions start at the
// first one listed; at either end of the number list nothing moves.
void HARTEditControl::StepCommand(bool forward) {
    HideCellEditors();
    auto& numbers = *CommandNumberComboBox;
    const auto shown = controls::TypedNumber(numbers.text());
    if (!shown) {
        if (numbers.listCount() > 0) {
            numbers.setText(numbers.list(0));
            SelectCommandNumber();
        }
        return;
    }
    LoadSaveControl1->StatusBarMessage("");
    if (m_bCommandModified)
        StoreCommand();
    // Read after the store, which may have put "0" into a blank field.
    const std::string extension = extensionKey(CommandExtensionComboBox->text());
    const auto& extensions = *CommandExtensionComboBox;
    for (int32_t i = 0; i < extensions.listCount(); ++i) {
        if (!com::equalsNoCase(extensions.list(i), extension))
            continue;
        const int32_t next = forward ? i + 1 : i - 1;
        // With the extensions "0" and "1", Next shows "1" from "0". From "1" the index 2 is
        // outside the list, and the search goes on to the next number below.
        if (next >= 0 && next < extensions.listCount()) {
            ShowCommand(shownCommandNumber(), extensions.list(next), true);
            return;
        }
        break;
    }
    if (numbers.listCount() == 0)
        return;
    const double value = *shown;
    int32_t index = 0;
    // The shown number need not be in the list. With 1, 3, 7 listed and 4 shown, forward stops at
    // index 2 and gives 7; backward also stops at index 2 and steps down to index 1, which is 3.
    if (forward) {
        while (index < numbers.listCount() && com::Val(numbers.list(index)) <= value)
            ++index;
        if (index == numbers.listCount())
            return;
    } else {
        while (index < numbers.listCount() && com::Val(numbers.list(index)) < value)
            ++index;
        if (index == 0)
            return;
        --index;
    }
    numbers.setText(numbers.list(index));
    SelectCommandNumber();
}

void HARTEditControl::ClearButton_Click() {
    HideCellEditors();
    auto& numbers = *CommandNumberComboBox;
    if (isBlank(numbers.text()))
        return;
    // The whole 16-bit number: the field takes numbers up to 1024.
    const int16_t number = shownCommandNumber();
    auto& commands = *m_objFDT->HARTCommand();
    // Leaves the loop right after the removal, because the later commands have moved up by one and
    // the positions no longer fit.
    const auto removeFirst = [&](const auto& matches) {
        for (long i = 1; i <= commands.Count(); ++i)
            if (matches(*commands.Item(i))) {
                commands.Remove(i);
                return;
            }
    };
    // While the number has further extensions, only the one shown is removed and the number stays
    // in its list. Otherwise the number leaves the list as well.
    if (!ParameterVocabulary(m_objFDT).IsSingleCommandNumber(number)) {
        const std::string extension = extensionKey(CommandExtensionComboBox->text());
        auto& extensions = *CommandExtensionComboBox;
        for (int32_t i = extensions.listCount() - 1; i >= 0; --i)
            if (com::equalsNoCase(extensions.list(i), extension))
                extensions.RemoveItem(i);
        removeFirst([&](const PandevCommand::CXML_HARTCommand& c) {
            return c.commandNumber() == number && com::equalsNoCase(extensionKey(c.commandExtension()), extension);
        });
        ShowCommand(number, "0", true);
    } else {
        removeFirst([&](const PandevCommand::CXML_HARTCommand& c) { return c.commandNumber() == number; });
        const std::string shown = com::Trim(numbers.text());
        int32_t index = 0;
        while (index < numbers.listCount() && com::Trim(numbers.list(index)) != shown)
            ++index;
        if (index < numbers.listCount())
            numbers.RemoveItem(index);
        if (commands.Count() == 0) {
            numbers.setText("");
            numbers.Clear();
            ClearCommandView();
            // Nothing is shown, so nothing waits to be stored.
            m_bDocumentModified = true;
            return;
        }
        // The number before the removed one is shown next. With 1, 3, 7 and 3 removed, index is 1
        // and two entries are left: min(1, 2) - 1 = 0, which is 1. Removing the first gives index
        // 0 and shows the new first. A number that was not listed has index equal to the list
        // count, which leads to the last entry.
        const int32_t before = index == 0 ? 0 : std::min(index, numbers.listCount()) - 1;
        numbers.setText(numbers.list(before));
        ShowCommand(com::CInt(com::Variant(numbers.list(before))), "0", true);
    }
    m_bCommandModified = true;
    m_bDocumentModified = true;
}

} // namespace FrameSmith
