// Designer: the layout pane's calls (a new, moved, clicked or resized control), the selection of
// a node, the tree's popup menu and the OLE drags within and onto the tree.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenForge/ScreenPlayerAPIs.h"

#include "plinth/UserMessageService.h"
#include "ui/DataObject.h"
#include "ui/ListBox.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Menu.h"
#include "ui/Screen.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ScreenForge {

// The tree selection is set first, then the layout gets the node's key along with that of its
// application. A node with no application above it passes an empty string as the second key. The
// node must not be null, as its key is read without a check.
void Designer::SelectNode(const std::shared_ptr<ui::Node>& node) {
    Explorer->setSelectedItem(node);
    const auto application = explorer().myApplication(node);
    layouts().SelectControl(node->key(), application ? application->key() : std::string());
    ShowNodeProperties(node);
}

// The way back from the layout: the clicked control's name is looked up as a node key, and only
// the tree and the property list follow. SelectControl is not called here, since the click came
// from the layout itself. An unknown key ends the trap before the selection changes, and the error
// is dropped.
void Designer::ClickControl(const std::string& SourceName) {
    com::trap([&] {
        const auto node = com::required(Explorer->Nodes()->find(SourceName), "Designer", "No node of that key");
        Explorer->setSelectedItem(node);
        ShowNodeProperties(node);
        KeyCatcher->SetFocus();
    });
}

// Each step runs in its own resumeNext, so a step that fails leaves its default in place and the
// next one still runs.
void Designer::NewNode(ObjectType p_eNodeType, const std::string& p_strName, const std::string& p_strParentKey,
                       float X, float Y) {
    std::string key;
    com::resumeNext([&] { key = explorer().NewKey(p_eNodeType); });
    std::string text = p_strName;
    // For a command, p_strName is the key of a row in the Commands list, and the node's text is
    // built from that row's text and tag. If the row is not found, the text stays p_strName.
    if (p_eNodeType == ObjectType::aCommand)
        com::resumeNext([&] {
            const auto row = Commands->ListItems()->Item(std::string_view(p_strName));
            text = StandardVisualizationDefs::TextWithNumber(row->text(), row->tag());
        });
    if (p_strName.empty())
        text = key;
    // A picture box cannot act as the parent here: a control aimed at one goes to the picture
    // box's own parent and so becomes its sibling. A key that names no node leaves the parent
    // null.
    std::shared_ptr<ui::Node> parent;
    com::resumeNext([&] {
        parent = Explorer->Nodes()->find(p_strParentKey);
        if (parent && ExplorerDefs::NodeTypeOfKey(p_strParentKey) == ObjectType::aPictureBox)
            parent = parent->parent();
    });
    // A kind the parent may not hold (a control beside the tabs of a tabbed application) would
    // make a design whose saved file fails its next load.
    bool accepted = true;
    com::resumeNext([&] { accepted = m_objExplorerManager->AcceptsAsChild(key, parent); });
    if (!accepted)
        return;
    // Selecting belongs to the same step as adding, so a failed NewNode does not go on to select a
    // null node.
    com::resumeNext([&] {
        const auto node =
            explorer().NewNode(p_eNodeType, parent, ExplorerManager::kChild, key, text, X, Y);
        SelectNode(node);
    });
    com::resumeNext([&] { KeyCatcher->SetFocus(); });
    // A refused kind has returned before this point and leaves the flag as it was.
    m_bModified = true;
}

// Carries a move made in the layout over to the tree. The flag is set whether or not that step
// succeeded.
void Designer::MoveNode(const std::string& p_strNodeType, const std::string& p_strParentKey) {
    com::resumeNext([&] { explorer().NodeMoveWithoutControl(p_strNodeType, p_strParentKey); });
    m_bModified = true;
}

// A new size touches neither the tree nor the property list here; it only marks the design as
// changed.
void Designer::ResizeControl() { m_bModified = true; }

namespace {

// Which popup items show for the selected node's kind.
struct PopupItems {
    bool application;
    bool tab;
    bool controls; // frame, sequence, picture box, parameter
    bool label;
    // Needed only where add items stand above the delete item; a node that can merely be deleted
    // shows no separator.
    bool separator;
    bool remove;
};

// The braces fill PopupItems by position, and as all its fields are bool the compiler would not
// notice two of them swapped. A new field has to be put at the same place in each case.
PopupItems popupItemsFor(const ui::Node& node) {
    switch (ExplorerDefs::NodeTypeOfKey(node.key())) {
    case ObjectType::aRoot: return {true, false, false, false, false, false};
    case ObjectType::anApplication: {
        // The first child alone decides. An empty application has none, so it is offered both a
        // tab and controls; once its first child is a tab strip, only further tabs and deletion
        // remain.
        const auto first = node.child();
        const bool tabbed = first && ExplorerDefs::NodeTypeOfKey(first->key()) == ObjectType::aTabStrip;
        return {false, true, !tabbed, !tabbed, true, true};
    }
    case ObjectType::aFrame:
    case ObjectType::aTabStrip: return {false, false, true, true, true, true};
    default: return {false, false, false, false, false, true};
    }
}

// Auto-scroll bands of a drag over the tree, twips from its edges.
constexpr float kScrollBandTop = 100;
constexpr float kScrollBandBottom = 200;
constexpr float kScrollBandLeft = 100;
constexpr float kScrollBandRight = 400;
constexpr int32_t kAllowCopyOrMove = ui::OleDragSource::kDropEffectCopy | ui::OleDragSource::kDropEffectMove;

} // namespace

// The items keep their visibility from the last opening, so all of them are set anew before the
// menu opens. There is no trap here: the error for a missing selection goes to the caller.
void Designer::ShowPopupMenu() {
    const auto items = popupItemsFor(*com::required(Explorer->selectedItem(), "Designer", "No node is selected"));
    mnuPopupAddApplication->setVisible(items.application);
    mnuPopupAddTab->setVisible(items.tab);
    for (const auto& item : {mnuPopupAddFrame, mnuPopupAddSequence, mnuPopupAddPictureBox, mnuPopupAddParameter})
        item->setVisible(items.controls);
    mnuPopupAddLabel->setVisible(items.label);
    mnuPopupDeleteSep->setVisible(items.separator);
    mnuPopupDeleteObject->setVisible(items.remove);
    PopupMenu(mnuPopup);
}

// A null node means nothing was added, so it leaves without a message and without touching the
// flag. The flag is set before SelectNode, because an error there would otherwise skip it.
void Designer::addNodeByMenu(ObjectType type) {
    // The page stays usable: a failure is told, and a node already added counts as a change.
    const auto failure = com::trap([&] {
        const auto node = m_objExplorerManager->MnuPopupAddNode(type);
        if (!node)
            return;
        m_bModified = true;
        SelectNode(node);
    });
    if (failure && m_objUserMessageService)
        m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
}

void Designer::mnuPopupAddApplication_Click() { addNodeByMenu(ObjectType::anApplication); }
void Designer::mnuPopupAddTab_Click() { addNodeByMenu(ObjectType::aTabStrip); }
void Designer::mnuPopupAddFrame_Click() { addNodeByMenu(ObjectType::aFrame); }
void Designer::mnuPopupAddSequence_Click() { addNodeByMenu(ObjectType::aSequence); }
void Designer::mnuPopupAddPictureBox_Click() { addNodeByMenu(ObjectType::aPictureBox); }
void Designer::mnuPopupAddParameter_Click() { addNodeByMenu(ObjectType::aParameter); }
void Designer::mnuPopupAddLabel_Click() { addNodeByMenu(ObjectType::aLabel); }

// Both steps swallow their errors, so the saved mouse pointer is put back even if the deletion
// fails. The property list is cleared because its rows described the node being deleted.
void Designer::mnuPopupDeleteObject_Click() {
    const int16_t pointer = ui::Screen::MousePointer();
    ui::Screen::setMousePointer(ui::Screen::kPointerHourglass);
    com::resumeNext([&] { m_objExplorerManager->DeleteNode(Explorer->selectedItem()); });
    com::resumeNext([&] { Properties->ListItems()->Clear(); });
    m_bModified = true;
    ui::Screen::setMousePointer(pointer);
}

// The effect starts as none, so the early return refuses the drag. The dragged node travels only
// as its key in text form, which the drag-over and the drop read back.
void Designer::Explorer_OLEStartDrag(const std::shared_ptr<ui::DataObject>& Data, int32_t& AllowedEffects) {
    Data->Clear();
    AllowedEffects = ui::OleDragSource::kDropEffectNone;
    const auto node = Explorer->selectedItem();
    if (!node || !m_objExplorerManager->AllowsDragDrop(node))
        return;
    Data->SetData(node->key(), ui::DataObject::kFormatText);
    AllowedEffects = kAllowCopyOrMove;
}

// Rows can only be copied: dragging one onto the tree leaves the list as it is. With no row
// selected the effect stays none.
void Designer::Commands_OLEStartDrag(const std::shared_ptr<ui::DataObject>& Data, int32_t& AllowedEffects) {
    Data->Clear();
    AllowedEffects = ui::OleDragSource::kDropEffectNone;
    if (const auto row = Commands->selectedItem()) {
        Data->SetData(row->key(), ui::DataObject::kFormatText);
        AllowedEffects = ui::OleDragSource::kDropEffectCopy;
    }
}

// The list takes no drops, whatever is dragged over it.
void Designer::Commands_OLEDragOver(const std::shared_ptr<ui::DataObject>&, int32_t& Effect, int16_t, int16_t, float,
                                    float, int16_t) {
    Effect = ui::OleDragSource::kDropEffectNone;
}

// Highlight, effect, scrolling and auto-expand are separate steps, so a failure in one does not
// stop the others.
void Designer::Explorer_OLEDragOver(const std::shared_ptr<ui::DataObject>& Data, int32_t& Effect, int16_t,
                                    int16_t Shift, float X, float Y, int16_t) {
    std::shared_ptr<ui::Node> node;
    com::resumeNext([&] {
        node = Explorer->HitTest(X, Y);
        Explorer->setDropHighlight(node);
    });
    std::string key;
    com::resumeNext([&] { key = com::CStr(Data->GetData(ui::DataObject::kFormatText)); });
    com::resumeNext([&] {
        // Refusal is the starting point: text from elsewhere, a key of a single character or an
        // error in the manager leaves the effect at none.
        Effect = ui::OleDragSource::kDropEffectNone;
        if (ExplorerDefs::KeyOrigin(key) == ObjectType::aList && key.size() > 1)
            Effect = m_objExplorerManager->ListItemDragOverEffect(key, node);
        else if (ExplorerDefs::KeyOrigin(key) == ObjectType::aTree && key.size() > 1)
            Effect = m_objExplorerManager->TreeNodeDragOverEffect(key, node, Shift);
    });
    // One line at most is scrolled per drag-over, and the vertical bands win over the horizontal
    // ones. With a height of 3000, Y = 50 scrolls up and Y = 2900 scrolls down, as it lies beyond
    // 2800; X = 50 with Y = 50 scrolls up only.
    com::resumeNext([&] {
        const float height = Explorer->height();
        if (Y > 0 && Y < kScrollBandTop)
            ScreenPlayerAPIs::ScrollLineUp(Explorer->hWnd());
        else if (Y > height - kScrollBandBottom && Y < height)
            ScreenPlayerAPIs::ScrollLineDown(Explorer->hWnd());
        else if (X < kScrollBandLeft)
            ScreenPlayerAPIs::ScrollLineLeft(Explorer->hWnd());
        else if (X > Explorer->width() - kScrollBandRight)
            ScreenPlayerAPIs::ScrollLineRight(Explorer->hWnd());
    });
    com::resumeNext([&] {
        // Two drag-overs on nodes in a row start the count; a running timer keeps its count.
        if (m_objAutoExpandNode.lock() && node)
            TimerAutoExpand->setEnabled(true);
        // Stored after the test above, which must still see the node of the previous drag-over.
        // Set earlier, it would start the timer on the very first node.
        m_objAutoExpandNode = node;
    });
}

// Nothing is kept from the drag-over, so the target and the key are read again. The key's origin
// then chooses between adding from the list and moving or copying within the tree.
void Designer::Explorer_OLEDragDrop(const std::shared_ptr<ui::DataObject>& Data, int32_t&, int16_t, int16_t Shift,
                                    float X, float Y) {
    const int16_t pointer = ui::Screen::MousePointer();
    ui::Screen::setMousePointer(ui::Screen::kPointerHourglass);
    std::shared_ptr<ui::Node> node;
    std::string key;
    com::resumeNext([&] { node = Explorer->HitTest(X, Y); });
    com::resumeNext([&] { key = com::CStr(Data->GetData(ui::DataObject::kFormatText)); });
    if (key.size() > 1 && ExplorerDefs::KeyOrigin(key) == ObjectType::aList) {
        std::shared_ptr<ui::ListItem> item;
        com::resumeNext([&] {
            // Only keys starting with 'C' are looked up in Commands; for other list keys the item
            // goes on as null.
            if (key.front() == 'C')
                item = Commands->ListItems()->Item(std::string_view(key));
        });
        com::resumeNext([&] { m_objExplorerManager->DragDropFromListToTree(item, node); });
        com::resumeNext([&] {
            // The selected node is taken to be the one just added, so DragDropFromListToTree has
            // to leave it selected. Its text then gets the number from the row's tag.
            const auto added = com::required(Explorer->selectedItem(), "Designer", "No node is selected");
            const auto row = Commands->ListItems()->Item(std::string_view(key));
            added->setText(StandardVisualizationDefs::TextWithNumber(added->text(), row->tag()));
        });
    } else {
        com::resumeNext([&] { m_objExplorerManager->DragDropWithinTree(key, node, Shift); });
    }
    // The clean-up runs after either branch, even a failed one; otherwise the timer would keep
    // running and the highlight would stay on the target.
    com::resumeNext([&] { TimerAutoExpand->setEnabled(false); });
    com::resumeNext([&] { Explorer->setDropHighlight(nullptr); });
    m_bModified = true;
    ui::Screen::setMousePointer(pointer);
}

} // namespace ScreenForge
