/*
 * Decides what a drag may do over a node and carries out the drop. The two effect functions answer
 * while the pointer is over a node and change nothing; the two drop functions make the nodes
 * through NewNode, CopyTreeNode or MoveTreeNode. Both sides rest on AcceptsAsChild, but a drop
 * uses it only to choose the place, not to refuse, so the effect has to be asked first.
 */
#include "ScreenForge/ExplorerManager.h"

#include "ScreenForge/ILayoutHost.h"

#include "com/Error.h"
#include "ui/ListItem.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"

namespace ScreenForge {
namespace {

ObjectType nodeType(const ui::Node& node) { return ExplorerDefs::NodeTypeOfKey(node.key()); }

} // namespace

bool ExplorerManager::AcceptsAsChild(const std::string& draggedKey, const NodePtr& target) const {
    const ObjectType target_type = nodeType(*target);
    switch (ExplorerDefs::NodeTypeOfKey(draggedKey)) {
    case ObjectType::aCommand:
        return target_type == ObjectType::aSequence;
    case ObjectType::aTabStrip:
        return target_type == ObjectType::anApplication;
    default: {
        const auto application = myApplication(target);
        // The first child is enough to tell: NewNode moves an application's other children into
        // its first tab, so tabs and loose controls do not stay side by side.
        const auto first = application ? application->child() : nullptr;
        const bool tabbed = first && nodeType(*first) == ObjectType::aTabStrip;
        // A frame takes these kinds whether or not the application has tabs, other frames
        // included.
        if (target_type == ObjectType::aFrame)
            return true;
        // With tab ET2 in application AT1 a parameter may go on ET2 but not on AT1; without tabs
        // AT1 itself takes it.
        return tabbed ? target_type == ObjectType::aTabStrip : target_type == ObjectType::anApplication;
    }
    }
}

bool ExplorerManager::HasChildWithKey(const std::string& key, const NodePtr& node) const {
    const auto child = findNode(key);
    return child && node && child->parent() == node;
}

bool ExplorerManager::IsWithin(const NodePtr& node, const std::string& key) {
    for (auto above = node; above; above = above->parent()) {
        if (above->key() == key)
            return true;
    }
    return false;
}

int32_t ExplorerManager::ListItemDragOverEffect(const std::string& DragItemKey, const NodePtr& DropNode) {
    if (!DropNode)
        return kDropNone;
    // A node of the same kind is a valid target as well, since DragDropFromListToTree then puts
    // the new node just before it.
    if (nodeType(*DropNode) == ExplorerDefs::NodeTypeOfKey(DragItemKey) || AcceptsAsChild(DragItemKey, DropNode))
        return kDropCopy;
    return kDropNone;
}

int32_t ExplorerManager::TreeNodeDragOverEffect(const std::string& DragNodeKey, const NodePtr& DropNode,
                                                int16_t Shift) {
    // A drop on the dragged node or below it would copy the subtree into itself.
    if (!DropNode || DropNode->key() == ExplorerDefs::kRootKey || IsWithin(DropNode, DragNodeKey))
        return kDropNone;
    // An exact match: Ctrl together with another modifier counts as a move.
    const bool ctrl = Shift == kShiftCtrl;
    if (AcceptsAsChild(DragNodeKey, DropNode)) {
        // The node is already a child here, so a move has nothing to offer, while a copy adds a
        // second one.
        if (HasChildWithKey(DragNodeKey, DropNode))
            return ctrl ? kDropCopy : kDropNone;
        return ctrl ? kDropCopy : kDropMove;
    }
    // From here on the target cannot hold the node. Only a command may still be dropped, to be
    // placed before another command.
    if (ExplorerDefs::NodeTypeOfKey(DragNodeKey) != ObjectType::aCommand)
        return kDropNone;
    const auto dragged = findNode(DragNodeKey);
    const auto draggedParent = dragged ? dragged->parent() : nullptr;
    const auto dropParent = DropNode->parent();
    if (!draggedParent || !dropParent || nodeType(*draggedParent) != nodeType(*dropParent))
        return kDropNone;
    // CT5 dropped on CT3 in the same sequence only changes the order, so Ctrl is refused. Between
    // two sequences both copy and move are open.
    if (draggedParent == dropParent)
        return ctrl ? kDropNone : kDropMove;
    return ctrl ? kDropCopy : kDropMove;
}

void ExplorerManager::DragDropFromListToTree(const std::shared_ptr<ui::ListItem>& DragItem, const NodePtr& DropNode) {
    const auto& item = *com::required(DragItem, "ExplorerManager", {});
    const ObjectType type = ExplorerDefs::NodeTypeOfKey(item.key());
    // Same kind means a place before the drop node, anything else a place as its last child.
    const int16_t relationship =
        nodeType(*com::required(DropNode, "ExplorerManager", {})) == type ? kPrevious : kChild;
    const std::string key = NewKey(type);
    auto node = NewNode(type, DropNode, relationship, key, item.text(), 0, 0);
    node->EnsureVisible();
    // The new node's key goes to the page as the clicked control. Without a page the node stays
    // and nothing is clicked.
    if (const auto designer = m_objDesigner.lock())
        designer->ClickControl(node->key());
}

void ExplorerManager::DragDropWithinTree(const std::string& DragNodeKey, const NodePtr& DropNode, int16_t Shift) {
    const auto dragged = tree()->Nodes()->Item(DragNodeKey);
    // Never into itself: the copy would go on copying what it just made.
    if (IsWithin(com::required(DropNode, "ExplorerManager", {}), DragNodeKey))
        return;
    // A target that cannot hold the node is taken as its next sibling, which is how commands are
    // put in order.
    const int16_t relationship = AcceptsAsChild(DragNodeKey, DropNode) ? kChild : kPrevious;
    if (Shift == kShiftCtrl)
        CopyTreeNode(dragged, DropNode, relationship);
    else
        MoveTreeNode(dragged, DropNode, relationship);
}

} // namespace ScreenForge
