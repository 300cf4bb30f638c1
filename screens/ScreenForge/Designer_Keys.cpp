// Designer: the key catcher and its timer, the auto-expand timer, the month view and the
// code-table list that write a command node's parameters, and the mouse handlers of the tree, the
// property list and the Functions list.
#include "ScreenForge/Designer.h"

#include "ScreenForge/CommandArguments.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/Visualization.h"
#include "plinth/UserMessageService.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/MonthView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"

namespace ScreenForge {

namespace {

constexpr const char* kDesignerKeysSource = "Designer";
constexpr int16_t kKeyDelete = 46;
constexpr int16_t kRightButton = 2;
// A command node's property rows: its parameters' name rows start here, each with its value
// row right below; a row's value stands in its first sub-item.
constexpr long kFirstNameRow = 4;
constexpr long kValueColumn = 1;
// The Functions list's hidden column with the function's comment.
constexpr long kCommentColumn = 2;

} // namespace

void Designer::KeyCatcher_KeyDown(int16_t& KeyCode, int16_t) {
    if (KeyCode != kKeyDelete) {
        m_iMoveKeyCode = KeyCode;
        com::resumeNext([&] { KeyCatcherTimer->setEnabled(true); });
        m_bModified = true;
        return;
    }
    const auto selected = Explorer->selectedItem();
    if (!selected || selected->key().starts_with("R"))
        return;
    com::resumeNext([&] { m_objExplorerManager->DeleteNode(selected); });
    com::resumeNext([&] {
        if (const auto now = Explorer->selectedItem())
            SelectNode(now);
        else
            Properties->ListItems()->Clear();
    });
    // A deletion is a change like any other; unmarked, closing the page would lose it unasked.
    m_bModified = true;
}

void Designer::KeyCatcher_KeyUp(int16_t&, int16_t) { KeyCatcherTimer->setEnabled(false); }

void Designer::KeyCatcher_LostFocus() { KeyCatcherTimer->setEnabled(false); }

void Designer::KeyCatcher_Validate(bool&) { KeyCatcherTimer->setEnabled(false); }

void Designer::KeyCatcherTimer_Timer() {
    com::resumeNext([&] {
        if (const auto screen = Layout->Visualization())
            screen->MoveControl(m_iMoveKeyCode);
    });
}

void Designer::TimerAutoExpand_Timer() {
    com::resumeNext([&] {
        if (const auto node = m_objAutoExpandNode.lock())
            node->setExpanded(true);
    });
    com::resumeNext([&] { TimerAutoExpand->setEnabled(false); });
}

std::string Designer::parameterText(const std::string& selectedValue, bool stopAtEmptyName) const {
    const auto& rows = *Properties->ListItems();
    const auto selected = Properties->selectedItem();
    // The rows show the names and values as read from the Tag; written back through the list's
    // own writer, a "," inside one stays inside it.
    CommandArguments arguments;
    for (long nameRow = kFirstNameRow; nameRow <= rows.Count(); nameRow += 2) {
        std::string name = rows.Item(nameRow)->subItem(kValueColumn);
        if (name.empty()) {
            if (stopAtEmptyName)
                break;
            continue;
        }
        const auto valueRow = rows.Item(nameRow + 1);
        std::string value = valueRow == selected ? selectedValue : valueRow->subItem(kValueColumn);
        arguments.append(std::move(name), std::move(value));
    }
    return arguments.tag();
}

void Designer::MonthView_DateClick(com::Date DateClicked) {
    bool unchanged = false;
    const auto failure = com::trap([&] {
        const auto row = Properties->selectedItem();
        if (!row || com::CDate(com::Variant(row->subItem(kValueColumn))) == DateClicked) {
            unchanged = true;
            return;
        }
        const std::string text = parameterText(com::CStr(com::Variant(DateClicked)), true);
        const auto node = com::required(Explorer->selectedItem(), kDesignerKeysSource, "No node is selected");
        node->setTag(text);
        ShowNodeProperties(node);
    });
    if (unchanged)
        return;
    com::resumeNext([&] { MonthView->setVisible(false); });
    if (failure && m_objUserMessageService)
        m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
    m_bModified = true;
}

void Designer::CodeTableComboBox_Validate(bool&) {
    const auto failure = com::trap([&] {
        const std::string text = parameterText(CodeTableComboBox->text(), false);
        const auto node = com::required(Explorer->selectedItem(), kDesignerKeysSource, "No node is selected");
        node->setTag(text);
        // The value picked changes the design as any other edit; unmarked, closing would lose it.
        m_bModified = true;
        HideEditors();
        ShowNodeProperties(node);
    });
    (void)failure;
}

void Designer::Explorer_MouseDown(int16_t Button, int16_t, float X, float Y) {
    const auto node = Explorer->HitTest(X, Y);
    if (!node) {
        com::resumeNext([&] { HideEditors(); });
        return;
    }
    com::resumeNext([&] {
        // A node on a tab brings that tab to the front first.
        const auto tab = m_objExplorerManager->FindMyTabStrip(node);
        if (!tab || tab == node)
            return;
        const auto current = m_objExplorerManager->myApplication(Explorer->selectedItem());
        m_objLayoutManager->SelectControl(tab->key(), current ? current->key() : std::string());
    });
    if (com::trap([&] { SelectNode(node); }))
        return;
    if (Button == kRightButton)
        com::resumeNext([&] { ShowPopupMenu(); });
}

void Designer::Properties_MouseDown(int16_t, int16_t, float X, float Y) {
    if (!Properties->HitTest(X, Y))
        com::resumeNext([&] { HideEditors(); });
}

void Designer::Commands_MouseMove(int16_t, int16_t, float X, float Y) {
    com::resumeNext([&] {
        if (const auto row = Commands->HitTest(X, Y))
            Commands->setToolTipText(row->subItem(kCommentColumn));
    });
}

} // namespace ScreenForge
