// Designer: typed values: the adjustment of an argument value, the text box's commit and the
// binding of an element or argument to a parameter.
#include "ScreenForge/Designer.h"

#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/ParameterAccess.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "PandevTables/Server.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "common/ValueTexts.h"
#include "plinth/UserMessageService.h"
#include "ui/CheckBox.h"
#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/MonthView.h"
#include "ui/Node.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/Tab.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ScreenForge {

namespace {

namespace defs = StandardVisualizationDefs;
namespace access = ParameterAccess;

// The character code that TextBox_KeyPress compares with, so that Enter commits the text without
// leaving the box.
constexpr int16_t kEnter = 13;
constexpr long kDefaultLabelText = 1119;
// The row of the first argument's name. Names are in rows 4, 6, 8 and values in rows 5, 7, 9, as
// BuildNodeProperties lays them out; both have to change together.
constexpr long kDesignerValuesFirstArgumentRow = 4;

// Clears the flag when the commit ends, however it ends.
class CommitGuard {
public:
    explicit CommitGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CommitGuard() { m_flag = false; }
    // A copy's destructor would clear the flag while the commit is still running.
    CommitGuard(const CommitGuard&) = delete;
    CommitGuard& operator=(const CommitGuard&) = delete;

private:
    // Refers to the designer's own flag, which must outlive the guard.
    bool& m_flag;
};

} // namespace

// Checks a typed argument value and replaces it with the form to be stored. On success the design
// is marked changed and the result is true. On failure the user sees the message, the result is
// false and valueText keeps what was passed in.
bool Designer::AdjustValueText(std::string& valueText, const std::string& parameterName) {
    const auto failure = com::trap([&] {
        auto& info = *com::required(m_objAccessInformation, "Designer", "No access information");
        const auto parameter = com::required(controls::FindParameterByName(parameterName, *info.Parameter()),
                                             "Designer", "The device has no parameter " + parameterName);
        // A parameter with a code table takes a text of that table and nothing else. An empty
        // value becomes the text of code 0. The type conversions below are skipped.
        if (parameter->tableCode() != 0) {
            if (valueText.empty())
                valueText = m_objTablesServer->GetText(parameter->tableCode(), 0);
            else if (!isTableText(parameter->tableCode(), valueText))
                com::raise(com::err::InvalidProcedureCall, "Designer",
                           parameterName + ": \"" + valueText + "\" is no text of the parameter's code table.");
            return;
        }
        // A typed value is the one the user means or refused naming the parameter: "7,5" is no 75,
        // nor is 1e39 a number a three-byte field holds. An empty text takes the type's own below.
        if (!valueText.empty())
            if (const auto typed = controls::ValueOfTypedText(parameter->dataType(), valueText, parameter->byteLength());
                !typed)
                com::raise(com::err::InvalidProcedureCall, "Designer", parameterName + ": " + typed.refusal);
        // Brings the accepted text into the notation of its type. An empty text comes here
        // unchecked, and for a date it becomes the day set in the calendar. Types without a case
        // keep the text as typed.
        switch (parameter->dataType()) {
        case fdt::fdt_byte: valueText = access::ByteValueText(valueText); break;
        case fdt::fdt_float: valueText = controls::FloatValueText(com::Variant(valueText)); break;
        case fdt::fdt_unsigned: valueText = access::UnsignedText(valueText); break;
        case fdt::fdt_packedAscii: valueText = access::PackedAsciiText(valueText); break;
        case fdt::fdt_hexString: valueText = access::HexDigitText(valueText); break;
        case fdt::fdt_date:
            if (valueText.empty())
                valueText = com::CStr(com::Variant(MonthView->value()));
            break;
        default: break;
        }
    });
    if (!failure) {
        m_bModified = true;
        return true;
    }
    m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
    return false;
}

// Without the table no text counts as known, so AdjustValueText then refuses any value that is not
// empty.
bool Designer::isTableText(int16_t tableCode, const std::string& text) const {
    const auto table = m_objTablesServer->GetTable(tableCode);
    return table && controls::CodeOfText(*table, text, std::nullopt).has_value();
}

void Designer::TextBox_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kEnter)
        CommitTextBox();
}

// The cancel argument is left alone, so the focus may leave the box even when the text is refused;
// CommitTextBox then shows the stored value again.
void Designer::TextBox_Validate(bool&) { CommitTextBox(); }

// Finds the control behind the displayed rows: for a command by the key of its parent, for other
// kinds by the key in the column header. The result is null when no screen is shown or a command
// has no parent.
std::shared_ptr<ScreenPlayer::ControlWrapper> Designer::wrapperOfShownNode(const std::shared_ptr<ui::Node>& node) const {
    const auto screen = Layout->Visualization();
    if (!screen)
        return nullptr;
    // A command's control is its sequence's button.
    if (node && ExplorerDefs::NodeTypeOfKey(node->key()) == ObjectType::aCommand)
        return node->parent() ? screen->MyWrapper(node->parent()->key()) : nullptr;
    return screen->MyWrapper(Properties->ColumnHeaders()->Item(1)->key());
}

// Writes the text box to the selected row's property. StoreText checks and stores it, then the
// row, the tree text and the selection follow, and the list is rebuilt. Errors raised on the way
// are shown to the user as one message.
void Designer::CommitTextBox() {
    // Hiding the focused box validates it again: that inner commit has nothing to add.
    if (m_bCommitting)
        return;
    // Must be set before HideEditors, whose hiding of the box calls this method again.
    CommitGuard guard(m_bCommitting);
    const auto failure = com::trap([&] {
        HideEditors();
        const std::string newText = TextBox->text();
        const auto node = com::required(Explorer->selectedItem(), "Designer", "No node is selected");
        std::shared_ptr<ScreenPlayer::ControlWrapper> wrapper;
        // A failed lookup leaves the wrapper empty and does not end the commit; StoreText raises
        // its own error if the row needs a control.
        com::trap([&] { wrapper = wrapperOfShownNode(node); });
        if (const auto row = Properties->selectedItem()) {
            // An unchanged text ends the commit here, so merely passing through the box does not
            // mark the design as changed.
            if (row->subItem(1) == newText)
                return;
            // StoreText may alter its argument, so it gets a copy and the row later shows the
            // stored form, not the typed one.
            std::string stored = newText;
            // A refused text (no screen shown, a value out of range) changes nothing.
            if (!StoreText(node, wrapper, row->index(), stored))
                return ShowNodeProperties(node);
            m_bModified = true;
            row->setSubItem(1, stored);
            // The first row is the element's name, which the tree shows as well.
            if (row->index() == 1)
                node->setText(stored);
            if (wrapper) {
                // The selection is dropped before it is set again, now that the control has its
                // new contents.
                wrapper->ResetSelection();
                wrapper->SetSelection(node->key());
            }
        }
        ShowNodeProperties(node);
    });
    if (failure)
        m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(),
                                                 "");
}

// Stores the text according to the kind of the shown node and the row number. False means refused,
// and the caller puts the old values back on display. Rows with nothing to store here, such as
// those edited in a combo box, return true. The text may come back in another form, which is then
// the one to show.
bool Designer::StoreText(const std::shared_ptr<ui::Node>& node,
                         const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper, long row, std::string& text) {
    const auto kind = ExplorerDefs::NodeTypeOfKey(Properties->ColumnHeaders()->Item(1)->key());
    // The control is asked for where it is used, so a command's argument can be stored without
    // one. A missing control raises an error that CommitTextBox reports.
    const auto need = [&]() -> ScreenPlayer::ControlWrapper& {
        return *com::required(wrapper, "Designer", "The element has no control");
    };
    switch (kind) {
    case ObjectType::anApplication: {
        // The rows belong to the shown screen; with none shown there is nothing to store them in.
        const auto screen = Layout->Visualization();
        if (!screen)
            return false;
        if (row == 1) {
            // A commit on a shown screen marks the design changed before it looks at the title;
            // a title another application has is then refused and stored nowhere.
            if (const auto parent = node->parent(); parent && ExplorerDefs::HasChildWithText(*parent, text)) {
                m_bModified = true;
                return false;
            }
            // Rows 1 and 3 are the title and the help path; rows 2 and 4 have combo boxes and do
            // not come through the text box.
            screen->setTitle(text);
        } else if (row == 3) {
            screen->setHelpPath(text);
        }
        return true;
    }
    case ObjectType::aFrame:
        if (row == 1)
            need().frame()->setCaption(text);
        return true;
    case ObjectType::aParameter: return StoreParameterText(need(), row, text);
    case ObjectType::aSequence:
        if (row == 1)
            need().SetButtonDefaults(text, need().CommandButton()->left(), need().CommandButton()->top());
        return true;
    case ObjectType::aCommand:
        // Picks the value rows: row 5 gives (5 - 4) % 2 = 1 and is stored, row 6 gives 0 and is a
        // name row, and row 4 fails the first test.
        if (row > kDesignerValuesFirstArgumentRow && (row - kDesignerValuesFirstArgumentRow) % 2 == 1) {
            const auto stored = StoreArgumentValue(node, row, text);
            if (!stored)
                return false;
            // Hands the adjusted value back, so that the row shows what the tag holds.
            text = *stored;
        }
        return true;
    case ObjectType::aCyclicOption:
        // The name row names the check box too, so row, tree and file agree.
        if (row == 1)
            need().CheckBox()->setToolTipText(text);
        return true;
    case ObjectType::aSlider: return StoreSliderText(need(), row, text);
    case ObjectType::aPictureBox:
        if (row == 1) {
            // Renaming passes the present file, position and image back, so the picture need not
            // be loaded again.
            auto& box = *need().PictureBox();
            need().SetPictureBoxDefaults(box.tag(), text, box.left(), box.top(), com::Variant(need().ImageBuffer()));
        } else if (row == 2) {
            ApplyPictureFile(wrapper, text);
        }
        return true;
    case ObjectType::aTabStrip:
        // The node's key picks its tab out of the strip that the wrapper stands for.
        if (row == 1)
            need().tabStrip()->Tabs()->Item(node->key())->setText(text);
        return true;
    case ObjectType::aLabel:
        if (row == 1)
            need().SetLabelDefaults(text, need().Label()->left(), need().Label()->top());
        return true;
    default: return true;
    }
}

// Row 1 is the name, row 3 the label and row 4 the comment. SetTextBoxDefaults takes all parts
// together, so the ones not edited are read from the controls and passed back.
bool Designer::StoreParameterText(ScreenPlayer::ControlWrapper& wrapper, long row, std::string& text) {
    const auto& label = *wrapper.Label();
    const auto& comment = *wrapper.Comment();
    const auto& valueBox = *wrapper.TextBox();
    if (row == 1) {
        wrapper.SetTextBoxDefaults(text, label.text(), comment.text(), valueBox.tag(), label.left(), label.top(),
                                   label.height(), defs::ParameterWidth(label.text(), comment.text(), valueBox.width()));
        return true;
    }
    if (row != 3 && row != 4)
        return true;
    // The fitted text goes back to the caller through the reference, so the row and the control
    // show the same.
    text = defs::FitLabelText(text);
    // The edited row replaces one of the two texts and the other comes from its control. The width
    // is then worked out from the new pair.
    const std::string labelText = row == 3 ? text : label.text();
    const std::string commentText = row == 4 ? text : comment.text();
    // The element's name is read back from the label's tool tip, since the edited text is not the
    // name here.
    wrapper.SetTextBoxDefaults(label.toolTipText(), labelText, commentText, valueBox.tag(), label.left(), label.top(),
                               label.height(), defs::ParameterWidth(labelText, commentText, valueBox.width()));
    return true;
}

// Row 1 renames the slider, row 3 sets its maximum and row 4 its minimum.
bool Designer::StoreSliderText(ScreenPlayer::ControlWrapper& wrapper, long row, std::string& text) {
    auto& slider = *wrapper.Slider();
    if (row == 1) {
        wrapper.SetSliderDefaults(slider.tag(), text, static_cast<int16_t>(slider.max()),
                                  static_cast<int16_t>(slider.min()), slider.left(), slider.top());
        return true;
    }
    if (row != 3 && row != 4)
        return true;
    // Both bounds are kept within 16 bits, the size SetSliderDefaults takes. A text that cannot be
    // converted raises an error before the slider is touched.
    const int16_t bound = com::CInt(com::Variant(text));
    const int32_t maximum = row == 3 ? bound : slider.max();
    const int32_t minimum = row == 4 ? bound : slider.min();
    // The range must not be empty or reversed. With a range of 0 to 100, typing 0 as the maximum
    // compares 0 >= 0 and leaves the slider as it is; the result is still true, so the user gets
    // no message.
    if (minimum >= maximum)
        return true;
    slider.setMax(maximum);
    slider.setMin(minimum);
    return true;
}

// Rebuilds the whole argument list from the displayed rows, with the new text in place of the
// edited value. With two arguments and row 7 edited, rows 4 and 5 are copied, row 6 gives the name
// for the new value, and the blank row 8 ends the loop. The result is the value as stored, or
// nothing when it was refused.
std::optional<std::string> Designer::StoreArgumentValue(const std::shared_ptr<ui::Node>& node, long row,
                                                        const std::string& text) {
    auto& rows = *Properties->ListItems();
    CommandArguments arguments;
    std::string stored = text;
    for (long i = kDesignerValuesFirstArgumentRow; i <= rows.Count(); i += 2) {
        const std::string name = rows.Item(i)->subItem(1);
        // The blank parameter row at the end has no name and closes the list.
        if (name.empty())
            break;
        std::string value = i + 1 <= rows.Count() ? rows.Item(i + 1)->subItem(1) : std::string();
        // Only the edited value is checked and adjusted; the others are taken over as displayed.
        if (row == i + 1) {
            std::string adjusted = text;
            // A refused value leaves the arguments as they were.
            if (!AdjustValueText(adjusted, name))
                return std::nullopt;
            value = adjusted;
            stored = value;
        }
        arguments.append(name, std::move(value));
    }
    // Reached only when the edited value was accepted, so the tag is replaced as a whole or not at
    // all.
    node->setTag(arguments.tag());
    return stored;
}

// Binds the shown element or argument to the chosen parameter. The type of the control decides
// how: a value box and a slider keep the parameter's name in their tag, a button means that a
// command's argument is being edited.
void Designer::ParameterComboBox_Validate(bool&) {
    com::resumeNext([&] { HideEditors(); });
    const std::string chosen = ParameterComboBox->text();
    // Leaving the combo box without a new choice must not mark the design as changed.
    if (chosen == selectedRowValue())
        return;
    m_bModified = true;
    const auto node = Explorer->selectedItem();
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapper;
    com::resumeNext([&] { wrapper = wrapperOfShownNode(node); });
    std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> parameter;
    // An unknown name leaves the parameter empty. The binding still goes ahead, and BindValueBox
    // then makes the box read-only.
    com::resumeNext([&] { parameter = controls::FindParameterByName(chosen, *m_objAccessInformation->Parameter()); });
    if (!node || !wrapper)
        return;
    switch (wrapper->ControlType()) {
    case ScreenPlayer::ControlType::aTextBoxControl:
        // False means the binding was removed. The row has already been updated by then, so the
        // list is not rebuilt.
        if (!BindValueBox(node, *wrapper, parameter, chosen))
            return;
        break;
    case ScreenPlayer::ControlType::aSliderControl:
        if (!BindSlider(node, *wrapper, chosen))
            return;
        break;
    // For a command the wrapper is the button of its sequence, which is why the argument case is
    // found under the button type.
    case ScreenPlayer::ControlType::aButtonControl: com::resumeNext([&] { BindArgument(node, chosen); }); break;
    default: break;
    }
    com::resumeNext([&] { ShowNodeProperties(node); });
}

// Ties the value box to a parameter, and replaces its label and name only where they are still the
// defaults. The steps are trapped one by one, so a failing one does not hold up the rest.
bool Designer::BindValueBox(const std::shared_ptr<ui::Node>& node, ScreenPlayer::ControlWrapper& wrapper,
                            const std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>& parameter,
                            const std::string& chosen) {
    const std::string key = Properties->ColumnHeaders()->Item(1)->key();
    com::resumeNext([&] { m_objLayoutManager->TextBoxes().Item(key)->setTag(chosen); });
    // Written straight to the row, because an empty choice returns before any rebuild of the list.
    com::resumeNext([&] { Properties->ListItems()->Item(2)->setSubItem(1, chosen); });
    // An element without a parameter is unbound; it keeps its looks and names.
    if (chosen.empty())
        return false;
    // The box can be edited only if the parameter is known and has write access.
    com::resumeNext([&] {
        if (parameter && parameter->writeAccess())
            defs::SetTextBoxEditable(*wrapper.TextBox());
        else
            defs::SetTextBoxReadOnly(*wrapper.TextBox());
    });
    com::resumeNext([&] { defs::SetNodeNormal(*node); });
    com::resumeNext([&] {
        const auto& label = *wrapper.Label();
        const auto& comment = *wrapper.Comment();
        // The default label carries a colon behind its text; without it in the comparison a new
        // element would count as labelled.
        const bool defaultLabel = label.text() == text(kDefaultLabelText) + ":";
        const bool standardName =
            node->text() == m_objExplorerManager->StandardNodeText(ObjectType::aParameter, node->key());
        // An element the engineer named and labelled keeps both, and its place.
        if (!defaultLabel && !standardName)
            return;
        // Label and name are decided separately. An element that was named but still has the
        // default label gets the parameter's name as label and keeps its own name, and the other
        // way round.
        std::string labelText = label.text();
        std::string name = node->text();
        if (defaultLabel)
            labelText = defs::FitLabelText(chosen);
        if (standardName) {
            name = chosen;
            // The tree node takes the new name together with the control, so that both agree.
            node->setText(chosen);
        }
        const auto& valueBox = *wrapper.TextBox();
        wrapper.SetTextBoxDefaults(name, labelText, comment.text(), valueBox.tag(), label.left(), label.top(),
                                   label.height(), defs::ParameterWidth(labelText, comment.text(), valueBox.width()));
    });
    return true;
}

// Works like BindValueBox, but a slider has no label or access setting to adapt, so only a
// standard name is replaced.
bool Designer::BindSlider(const std::shared_ptr<ui::Node>& node, ScreenPlayer::ControlWrapper& wrapper,
                          const std::string& chosen) {
    const std::string key = Properties->ColumnHeaders()->Item(1)->key();
    com::resumeNext([&] { m_objLayoutManager->Sliders().Item(key)->setTag(chosen); });
    com::resumeNext([&] { Properties->ListItems()->Item(2)->setSubItem(1, chosen); });
    if (chosen.empty())
        return false;
    com::resumeNext([&] {
        // Leaves just this step: a slider the engineer named keeps its name, and the method still
        // returns true, so the list is rebuilt.
        if (node->text() != m_objExplorerManager->StandardNodeText(ObjectType::aSlider, node->key()))
            return;
        node->setText(chosen);
        const auto& slider = *wrapper.Slider();
        wrapper.SetSliderDefaults(slider.tag(), chosen, static_cast<int16_t>(slider.max()),
                                  static_cast<int16_t>(slider.min()), slider.left(), slider.top());
    });
    return true;
}

// Rebuilds the command's arguments from the rows, with the chosen name in the selected row.
// Choosing a parameter in the blank last row appends an argument; choosing an empty name drops the
// one in that row. With arguments in rows 4 and 6, clearing row 4 leaves the second alone, and
// after the rebuild it stands in row 4.
void Designer::BindArgument(const std::shared_ptr<ui::Node>& node, const std::string& chosen) {
    auto& rows = *Properties->ListItems();
    const auto selected = Properties->selectedItem();
    // Without a selection this is 0, which matches no row, as the loop starts at 4.
    const long selectedRow = selected ? selected->index() : 0;
    CommandArguments arguments;
    for (long i = kDesignerValuesFirstArgumentRow; i <= rows.Count(); i += 2) {
        const std::string name = i == selectedRow ? chosen : rows.Item(i)->subItem(1);
        // Goes on where StoreArgumentValue stops, because a name cleared in the middle must not
        // cut off the arguments below it.
        if (name.empty())
            continue;
        std::string value;
        // The old value belonged to another parameter and is not carried over. AdjustValueText
        // fills the empty text with a starting value, such as the text of code 0 for a parameter
        // with a table. If that fails, the argument is still added, with an empty value.
        if (i == selectedRow)
            AdjustValueText(value, name);
        else if (i + 1 <= rows.Count())
            value = rows.Item(i + 1)->subItem(1);
        arguments.append(name, std::move(value));
    }
    node->setTag(arguments.tag());
}

} // namespace ScreenForge
