#pragma once
// Owner of the designer's explorer tree: makes node keys and default texts, keeps the nesting
// rule, computes drag effects and carries out drops, copies, moves and deletes of whole subtrees,
// always in step with the controls the layout manager keeps on the screens. A node's key is its
// control's name; an application's key is the key of its screen. Tree, layout manager and page
// are held weakly; the release empties the tree with every screen and control.

#include "ScreenForge/ExplorerDefs.h"

#include "com/Object.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class ListItem;
class Node;
class TreeView;
}

namespace ScreenPlayer {
class Visualization;
}

namespace ScreenForge {

class ILayoutHost;
class LayoutManager;

class ExplorerManager : public com::Object {
public:
    using NodePtr = std::shared_ptr<ui::Node>;

    // Drop effects (OLE) and the key state of a drag with Ctrl alone.
    static constexpr int32_t kDropNone = 0;
    static constexpr int32_t kDropCopy = 1;
    static constexpr int32_t kDropMove = 2;
    static constexpr int16_t kShiftCtrl = 2;
    // Tree relationships: just before the relative node, or as its last child.
    static constexpr int16_t kPrevious = 3;
    static constexpr int16_t kChild = 4;

    ExplorerManager();
    ~ExplorerManager() override;

    // Keeps tree and layout manager, and the page the layout pane lies on.
    void Init(const std::shared_ptr<ui::TreeView>& p_objTree, const std::shared_ptr<LayoutManager>& p_objLayoutManager);
    // The type's key prefix and the next number. Numbers are never given twice while the page
    // lives and never run out, however many files it loads; a key a node has already is passed
    // over.
    std::string NewKey(ObjectType aNodeType);
    // A new node as the selected node's last child; none without a selected node.
    NodePtr MnuPopupAddNode(ObjectType NewNodeType);
    // A fresh tree with a root of that name; an empty name gives the present root.
    NodePtr NewRoot(const std::string& p_strRootName);
    // The type's resource text, a blank and the key.
    std::string StandardNodeText(ObjectType p_eNodeType, const std::string& p_strKey);
    // Adds the node and makes its control; checks no nesting rule. A name equal to the key gives
    // the standard text.
    NodePtr NewNode(ObjectType p_eNodeType, const NodePtr& RelativeNode, int16_t relationship, const std::string& Key,
                    const std::string& Name, float X, float Y);
    // The control already moved on the screen: the node follows under the new parent with every
    // key of its subtree kept. An unknown key changes nothing.
    NodePtr NodeMoveWithoutControl(const std::string& p_strNodeKey, const std::string& p_strParentKey);
    // A command of the device's function list dropped on the tree.
    void DragDropFromListToTree(const std::shared_ptr<ui::ListItem>& DragItem, const NodePtr& DropNode);
    // Copies with Ctrl (Shift 2), moves otherwise.
    void DragDropWithinTree(const std::string& DragNodeKey, const NodePtr& DropNode, int16_t Shift);
    int32_t ListItemDragOverEffect(const std::string& DragItemKey, const NodePtr& DropNode);
    int32_t TreeNodeDragOverEffect(const std::string& DragNodeKey, const NodePtr& DropNode, int16_t Shift);
    // The node with its subtree and their controls; the root takes every screen.
    void DeleteNode(const NodePtr& p_objTreeNode);
    // Always empty.
    com::Variant ResetTree();
    // False for the root and applications.
    bool AllowsDragDrop(const NodePtr& TreeNode) const;
    // The node "Root"; none when the tree is empty.
    NodePtr root() const;
    // The node itself when root or application, else its nearest application ancestor.
    NodePtr myApplication(const NodePtr& TreeNode) const;
    // The first tab walking up from the node itself; none when the root comes first.
    NodePtr FindMyTabStrip(const NodePtr& TreeNode) const;
    // The nesting rule: whether the node may hold a node of the key's kind.
    bool AcceptsAsChild(const std::string& draggedKey, const NodePtr& target) const;

private:
    std::shared_ptr<ui::TreeView> tree() const;
    std::shared_ptr<LayoutManager> layoutManager() const;
    NodePtr findNode(const std::string& key) const;
    // The screen of the node's application; none when there is none.
    std::shared_ptr<ScreenPlayer::Visualization> screenOf(const NodePtr& node) const;

    // Where the node's control goes: the nearest frame, else the nearest tab's frame, else the
    // screen; a tab's strip always lies on the screen.
    com::Variant NodeContainer(const NodePtr& node) const;
    NodePtr MoveTreeNode(const NodePtr& node, const NodePtr& relative, int16_t relationship);
    NodePtr CopyTreeNode(const NodePtr& node, const NodePtr& relative, int16_t relationship);
    NodePtr copySubtree(const NodePtr& node, const NodePtr& relative, int16_t relationship);
    bool HasChildWithKey(const std::string& key, const NodePtr& node) const;
    long TabStripCount(const NodePtr& node) const;
    void RemoveControlsOfSubtree(const NodePtr& node, const std::shared_ptr<ScreenPlayer::Visualization>& screen);
    // True when the node is the one of that key or lies below it.
    static bool IsWithin(const NodePtr& node, const std::string& key);
    // Re-adds the old node's children under the new one with their keys, depth first.
    void RemakeChildren(const NodePtr& oldNode, const NodePtr& newNode);

    std::weak_ptr<ui::TreeView> m_objTree;
    std::weak_ptr<LayoutManager> m_objLayoutManager;
    std::weak_ptr<ILayoutHost> m_objDesigner;
    int64_t m_iKeyCounter = 0;
    // Above 0 while a subtree is copied: its screen is laid out once, when the copy is done.
    int m_iCopyDepth = 0;
};

} // namespace ScreenForge
