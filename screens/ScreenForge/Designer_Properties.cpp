// Designer: the property list of the selected node, its in-place editors and renaming in the tree.
#include "ScreenForge/Designer.h"

#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "common/ValueTexts.h"
#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Metrics.h"
#include "ui/MonthView.h"
#include "ui/Node.h"
#include "ui/PictureBox.h"
#include "ui/Tab.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Paths.h"

namespace ScreenForge {

namespace {

// Numbers handed to text(). kParameterText and kValueText do double duty: BuildNodeProperties
// writes them as row captions and EditorOfRow compares captions with them to tell an argument's
// name row from its value row, so the two texts have to differ.
constexpr long kRootHeaderText = 1147;
constexpr long kFileText = 1140;
constexpr long kCommandHeaderText = 1145;
constexpr long kCommandText = 1144;
constexpr long kCommentText = 1123;
constexpr long kParameterText = 1121;
constexpr long kValueText = 1146;
constexpr const char* kIndexCaption = "Index";
// The first argument row of a command: after its number, index and comment.
constexpr long kDesignerPropertiesFirstArgumentRow = 4;

// Positions count from 1. A position past the end gives an empty text, so a list with an odd
// number of entries ends in a row with a caption and no value.
std::string elementText(const com::Collection<com::Variant>& properties, long position) {
    return position <= properties.Count() ? com::CStr(properties.Item(position)) : std::string();
}

// The list reports its scroll position in pixels, while left, width and the column measures are in
// twips; the product can be subtracted from those directly.
float scrolledTwips(const ui::ListView& list) {
    return static_cast<float>(list.horizontalScrollPosition() * ui::Metrics::kTwipsPerPixel);
}

} // namespace

// Reads the node key that ShowNodeProperties stored in the first column header. The answer thus
// belongs to the rows on display and does not depend on the tree's selection.
ObjectType Designer::shownNodeType() const {
    return ExplorerDefs::NodeTypeOfKey(Properties->ColumnHeaders()->Item(1)->key());
}

std::string Designer::rowValue(long row) const { return Properties->ListItems()->Item(row)->subItem(1); }

// Rebuilds the list from a flat collection of texts: entries 1 and 2 are the column headers, and
// from entry 3 on captions and values alternate. The editors are closed at the end, since the row
// they covered may have moved or gone.
void Designer::ShowNodeProperties(const std::shared_ptr<ui::Node>& node) {
    auto& headers = *Properties->ColumnHeaders();
    // The selected row survives only a rebuild for the same node, such as after a commit; 0 stands
    // for no selection. It has to be read before the rows are cleared and the header key is
    // overwritten.
    long remembered = 0;
    if (const auto selected = Properties->selectedItem(); selected && headers.Item(1)->key() == node->key())
        remembered = selected->index();
    Properties->setVisible(false);
    if (ExplorerDefs::NodeTypeOfKey(node->key()) == ObjectType::anApplication)
        Layout->setVisible(false);
    auto& rows = *Properties->ListItems();
    rows.Clear();
    // The root and the commands have their entries built here, the other nodes get theirs from the
    // layout manager. Both sources must keep the same order: the header pair first, then caption
    // and value pairs.
    const auto properties = ExplorerDefs::IsRootOrCommand(node->key()) ? BuildNodeProperties(node)
                                                                       : m_objLayoutManager->ControlProperties(node);
    headers.Item(1)->setText(elementText(*properties, 1));
    // This key ties the rows to their node. shownNodeType, wrapperOfShownNode, StoreText and the
    // Bind methods read it back, so it must change together with the rows.
    headers.Item(1)->setKey(node->key());
    headers.Item(2)->setText(elementText(*properties, 2));
    // Steps over pairs: entries 3 and 4 become row 1, entries 5 and 6 row 2. A collection of 18
    // entries therefore gives 8 rows.
    for (long i = 3; i <= properties->Count(); i += 2) {
        const auto row = rows.Add(0, {}, elementText(*properties, i));
        const std::string value = elementText(*properties, i + 1);
        row->setSubItem(1, value);
        row->ListSubItems()->Item(1)->setToolTipText(value);
    }
    // A remembered row past the rebuilt list (arguments removed) selects none.
    Properties->setSelectedItem(remembered >= 1 && remembered <= rows.Count() ? rows.Item(remembered) : nullptr);
    FitPropertyList();
    HideEditors();
    Layout->setVisible(true);
    Properties->setVisible(true);
}

// For a command, rows 1 to 3 are number, index and comment, and the arguments follow as name and
// value rows. With two arguments the names are in rows 4 and 6, the values in rows 5 and 7, and
// row 8 is the blank parameter row. StoreArgumentValue and BindArgument rely on this layout.
std::shared_ptr<com::Collection<com::Variant>> Designer::BuildNodeProperties(const std::shared_ptr<ui::Node>& node) {
    auto properties = std::make_shared<com::Collection<com::Variant>>();
    // Adds a caption and its value together, which keeps the pairing that ShowNodeProperties steps
    // through.
    const auto add = [&](std::string caption, std::string value) {
        properties->Add(com::Variant(std::move(caption)));
        properties->Add(com::Variant(std::move(value)));
    };
    switch (ExplorerDefs::NodeTypeOfKey(node->key())) {
    case ObjectType::aRoot:
        add(text(kRootHeaderText), "");
        // The user reads the path native, as the system prints paths.
        add(text(kFileText), m_sSourceFile.empty() ? std::string() : os::nativePath(m_sSourceFile).string());
        break;
    case ObjectType::aCommand: {
        add("(" + text(kCommandHeaderText) + ")", "");
        // Number and index are taken out of the node's text, so that text is their source and must
        // keep its form. Explorer_BeforeLabelEdit stops the user from editing it.
        const std::string number = StandardVisualizationDefs::FirstWord(node->text());
        const std::string subCommand = StandardVisualizationDefs::NumberInParentheses(node->text());
        add(text(kCommandText), number);
        add(kIndexCaption, subCommand);
        add(text(kCommentText), FunctionComment(number, subCommand));
        // The arguments live in the node's tag. StoreArgumentValue and BindArgument write it with
        // CommandArguments::tag(), the counterpart of fromTag.
        const auto arguments = CommandArguments::fromTag(node->tag());
        for (const auto& argument : arguments.arguments()) {
            add(text(kParameterText), argument.name);
            add(text(kValueText), argument.value);
        }
        // The blank last row is where a further argument is added: choosing a parameter there
        // makes BindArgument append it. It has no value row, which the loops over the rows have to
        // allow for.
        add(text(kParameterText), "");
        break;
    }
    default: break;
    }
    return properties;
}

// Both number and index must match, because one number can stand in the list with several indexes.
// The first match wins; without one the comment is empty.
std::string Designer::FunctionComment(const std::string& number, const std::string& subCommand) const {
    for (const auto& entry : *Commands->ListItems())
        if (entry->text() == number && entry->tag() == subCommand)
            return entry->subItem(2);
    return {};
}

// Hiding the text box while it has the focus sets off its validation and so CommitTextBox. Callers
// must expect that; m_bCommitting keeps a commit that is already running from starting again.
void Designer::HideEditors() {
    for (const auto& editor : {std::static_pointer_cast<ui::Control>(TextBox),
                               std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox),
                               std::static_pointer_cast<ui::Control>(PathCmd)})
        if (editor->visible())
            editor->setVisible(false);
}

// Lays the combo box over the value cell, up to the list's right edge. With the list at 100 and
// 6000 wide, a first column of 2000 and 500 scrolled away, it starts at 100 + 2000 - 500 = 1600
// and is 500 + 6000 - 2000 = 4500 wide, ending at 6100.
void Designer::PlaceComboEditor(const std::shared_ptr<ui::ComboBox>& combo, long row) {
    const float s = scrolledTwips(*Properties);
    // Scrolling the row into view may move it, so this has to come before itemTop is read.
    if (const auto selected = Properties->selectedItem())
        Properties->EnsureVisible(*selected);
    const auto& item = Properties->ListItems()->Item(row);
    combo->setTop(Properties->top() + Properties->itemTop(*item));
    const auto& columns = *Properties->ColumnHeaders();
    // Once the first column is scrolled out of view, the combo box takes the whole width of the
    // list.
    if (columns.Item(1)->width() > s)
        combo->Move(Properties->left() + columns.Item(2)->left() - s, {},
                    s + Properties->width() - columns.Item(1)->width());
    else
        combo->Move(Properties->left(), {}, Properties->width());
    combo->setVisible(true);
    combo->ZOrder(0);
    combo->setTabIndex(0);
}

// Chooses by the parameter named in the row above the value. A date opens the calendar right here
// and returns None, so that Properties_ItemClick places no further editor; a parameter without a
// code table gets the text box, and one whose table cannot be found gets no editor.
Designer::RowEditor Designer::ArgumentValueEditor(long row) {
    const std::string name = rowValue(row - 1);
    auto& info = *com::required(m_objAccessInformation, "Designer", "No access information");
    const auto parameter = controls::FindParameterByName(name, *info.Parameter());
    // A name the device does not know still takes a typed value.
    if (!parameter)
        return RowEditor::Text;
    if (parameter->dataType() == fdt::fdt_date) {
        MonthView->setVisible(true);
        MonthView->ZOrder(0);
        return RowEditor::None;
    }
    if (parameter->tableCode() == 0)
        return RowEditor::Text;
    const auto table = m_objTablesServer->GetTable(parameter->tableCode());
    if (!table)
        return RowEditor::None;
    // The one combo box serves all code tables, so it is refilled for the parameter at hand. This
    // happens before Properties_ItemClick sets the current value as its text.
    CodeTableComboBox->Clear();
    for (const auto& entry : *table)
        CodeTableComboBox->AddItem(m_objTablesServer->GetText(parameter->tableCode(), entry->ID()));
    return RowEditor::CodeTable;
}

// Maps a node kind and row to an editor; None leaves the row read-only. The row numbers repeat the
// order in which the properties are listed, so a row inserted there shifts the cases here and in
// StoreText.
Designer::RowEditor Designer::EditorOfRow(ObjectType kind, long row) {
    RowEditor editor = RowEditor::None;
    // The first row is the element's name, except for the root and a command, where it is the file
    // path or the command number. Kinds without a case below, such as a label, can be edited in
    // this row alone.
    if (row == 1 && kind != ObjectType::aRoot && kind != ObjectType::aCommand)
        editor = RowEditor::Text;
    switch (kind) {
    case ObjectType::anApplication:
        if (row == 2)
            editor = RowEditor::UserLevel;
        else if (row == 3)
            editor = RowEditor::Path;
        else if (row == 4)
            editor = RowEditor::OperatingMode;
        break;
    case ObjectType::aFrame:
        if (row == 2)
            editor = RowEditor::FrameBorder;
        break;
    case ObjectType::aParameter:
    case ObjectType::aSlider:
        if (row == 2)
            editor = RowEditor::Parameter;
        else if (row == 3 || row == 4)
            editor = RowEditor::Text;
        break;
    case ObjectType::aPictureBox:
        if (row == 2)
            editor = RowEditor::Path;
        break;
    case ObjectType::aCommand: {
        // Number, index and comment of a command are shown but not edited.
        if (row < kDesignerPropertiesFirstArgumentRow)
            break;
        // The caption tells a name row from a value row, so the blank last row gets the parameter
        // combo box as well.
        const std::string& caption = Properties->ListItems()->Item(row)->text();
        if (caption == text(kParameterText))
            editor = RowEditor::Parameter;
        else if (caption == text(kValueText))
            editor = ArgumentValueEditor(row);
        break;
    }
    default: break;
    }
    return editor;
}

// A null result covers None, Text and Path alike; Properties_ItemClick then goes on to the text
// box or stops.
std::shared_ptr<ui::ComboBox> Designer::ComboOf(RowEditor editor) const {
    switch (editor) {
    case RowEditor::UserLevel: return UserLevelComboBox;
    case RowEditor::OperatingMode: return OperatingModeComboBox;
    case RowEditor::FrameBorder: return FrameBorderComboBox;
    case RowEditor::Parameter: return ParameterComboBox;
    case RowEditor::CodeTable: return CodeTableComboBox;
    default: return nullptr;
    }
}

void Designer::Properties_ItemClick(std::shared_ptr<ui::ListItem> item) {
    // Statement by statement: a step that fails is left out.
    com::resumeNext([&] { HideEditors(); });
    const long row = item->index();
    // If choosing the editor fails, None stays and the click opens nothing.
    RowEditor editor = RowEditor::None;
    com::resumeNext([&] { editor = EditorOfRow(shownNodeType(), row); });
    if (const auto combo = ComboOf(editor)) {
        com::resumeNext([&] { combo->setText(item->subItem(1)); });
        com::resumeNext([&] { PlaceComboEditor(combo, row); });
        return;
    }
    if (editor != RowEditor::Text && editor != RowEditor::Path)
        return;
    const float s = scrolledTwips(*Properties);
    const float listLeft = Properties->left();
    const float listWidth = Properties->width();
    // Should the headers not be readable, the zero width makes the text box cover the whole row
    // instead of the value cell.
    float firstWidth = 0;
    float secondLeft = 0;
    com::resumeNext([&] {
        firstWidth = Properties->ColumnHeaders()->Item(1)->width();
        secondLeft = Properties->ColumnHeaders()->Item(2)->left();
    });
    // The same placement as in PlaceComboEditor: beside the first column while that is in view,
    // otherwise at the list's left edge.
    const float left = firstWidth > s ? listLeft + secondLeft - s : listLeft;
    const float top = Properties->top() + Properties->itemTop(*item);
    const float height = Properties->itemHeight();
    if (editor == RowEditor::Text) {
        com::resumeNext([&] { TextBox->Move(left, {}, firstWidth > s ? listWidth - firstWidth + s : listWidth); });
    } else {
        // A path row shares the cell between the text box and a square button as wide as the row
        // is high. With a list 6000 wide, a first column of 2000, a row height of 300 and no
        // scrolling, the box is 3700 wide and the button fills the last 300.
        com::resumeNext([&] {
            PathCmd->Move(PathCmd->left(), top, height, height);
            PathCmd->ZOrder(0);
            const float width = firstWidth > s ? listWidth - firstWidth - height + s : listWidth - height;
            TextBox->Move(left, {}, width);
            PathCmd->setLeft(left + width);
            PathCmd->setVisible(true);
        });
    }
    com::resumeNext([&] {
        // Top and height are set here for both kinds of row; the moves above settled left and
        // width.
        TextBox->Move(TextBox->left(), top, TextBox->width(), height);
        TextBox->setText(item->subItem(1));
        // The caret goes behind the last character, so typing adds to the present value.
        TextBox->setSelStart(static_cast<int32_t>(TextBox->text().size()));
        TextBox->setVisible(true);
        TextBox->ZOrder(0);
    });
}

// A nonzero cancel keeps the tree from opening its label editor. The texts of the root and of
// commands are not names, and RenameElement has no case for them.
void Designer::Explorer_BeforeLabelEdit(int16_t& cancel) {
    const auto node = Explorer->selectedItem();
    if (node && ExplorerDefs::IsRootOrCommand(node->key()))
        cancel = 1;
}

// The tree takes over the new label by itself unless cancel is set, so this method only has to
// carry the name to the control and refresh the list.
void Designer::Explorer_AfterLabelEdit(int16_t& cancel, std::string& newString) {
    if (newString.empty()) {
        cancel = 1;
        return;
    }
    m_bModified = true;
    const auto node = Explorer->selectedItem();
    if (!node)
        return;
    const auto screen = Layout->Visualization();
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapper;
    com::resumeNext([&] { wrapper = screen->MyWrapper(node->key()); });
    bool refused = false;
    com::resumeNext([&] { refused = !RenameElement(node, wrapper, newString); });
    if (refused) {
        cancel = 1;
        // A refused application title still goes on to rebuild the property list; for other kinds
        // nothing was changed and the method ends.
        if (ExplorerDefs::NodeTypeOfKey(node->key()) != ObjectType::anApplication)
            return;
    }
    if (wrapper) {
        com::resumeNext([&] { wrapper->ResetSelection(); });
        com::resumeNext([&] { wrapper->SetSelection(node->key()); });
    }
    com::resumeNext([&] { ShowNodeProperties(node); });
    com::resumeNext([&] { HideEditors(); });
}

// Gives the name to the control, not to the tree node, and returns false to have the label
// refused. Except for an application, the kinds handled here need a wrapper.
bool Designer::RenameElement(const std::shared_ptr<ui::Node>& node,
                             const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper, const std::string& name) {
    switch (ExplorerDefs::NodeTypeOfKey(node->key())) {
    case ObjectType::anApplication:
        // Any application's title, this one's included, is taken; the case counts.
        if (const auto parent = node->parent(); parent && ExplorerDefs::HasChildWithText(*parent, name))
            return false;
        if (const auto screen = Layout->Visualization()) {
            screen->setTitle(name);
            return true;
        }
        return false;
    case ObjectType::aFrame: wrapper->frame()->setCaption(name); return true;
    case ObjectType::aParameter: {
        // SetTextBoxDefaults sets all parts of the element at once, so its present texts, binding
        // and position are passed back along with the new name. The width is worked out again from
        // label, comment and value box.
        const auto& label = *wrapper->Label();
        const auto& comment = *wrapper->Comment();
        wrapper->SetTextBoxDefaults(name, label.text(), comment.text(), wrapper->TextBox()->tag(), label.left(),
                                    label.top(), label.height(),
                                    StandardVisualizationDefs::ParameterWidth(label.text(), comment.text(),
                                                                              wrapper->TextBox()->width()));
        return true;
    }
    case ObjectType::aSequence:
        wrapper->SetButtonDefaults(name, wrapper->CommandButton()->left(), wrapper->CommandButton()->top());
        return true;
    case ObjectType::aPictureBox: {
        // File and image are handed back unchanged, so only the name differs.
        const auto& box = *wrapper->PictureBox();
        wrapper->SetPictureBoxDefaults(box.tag(), name, box.left(), box.top(), com::Variant(wrapper->ImageBuffer()));
        return true;
    }
    // The wrapper stands for the whole strip; the node's key picks the tab to rename.
    case ObjectType::aTabStrip: wrapper->tabStrip()->Tabs()->Item(node->key())->setText(name); return true;
    case ObjectType::aLabel:
        wrapper->SetLabelDefaults(name, wrapper->Label()->left(), wrapper->Label()->top());
        return true;
    // Sliders and cyclic options end up here too; they are renamed in the first property row,
    // through StoreText.
    default: return false;
    }
}

void Designer::Commands_Click() { HideEditors(); }
void Designer::UserControl_Click() { HideEditors(); }

} // namespace ScreenForge
