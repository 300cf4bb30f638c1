/*
 * Copies, moves and deletes whole subtrees together with their controls. A move within the tree is
 * a copy followed by a delete, so the moved nodes get new keys. NodeMoveWithoutControl takes the
 * other way for a control that has already moved on its screen: it rebuilds only the nodes and
 * keeps their keys. Deleting takes the controls from the bottom up before the nodes go, since the
 * walks to screen and container need the nodes in place.
 */
#include "ScreenForge/ExplorerManager.h"

#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/Visualization.h"

#include "com/Error.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"

namespace ScreenForge {
namespace {

ObjectType typeOf(const ui::Node& node) { return ExplorerDefs::NodeTypeOfKey(node.key()); }

} // namespace

ExplorerManager::NodePtr ExplorerManager::CopyTreeNode(const NodePtr& node, const NodePtr& relative,
                                                       int16_t relationship) {
    // The screen is laid out once for the whole subtree, not once per node.
    struct Depth {
        // A count and not a flag, because copies nest: NewNode moves controls into a first tab
        // while that tab is itself being copied. The inner copy goes from 1 to 2 and back to 1, so
        // only the outer one reaches 0.
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    NodePtr copy;
    {
        // The block ends before the test below, so the count is already lowered there; the
        // destructor lowers it after an exception too.
        Depth depth(m_iCopyDepth);
        copy = copySubtree(node, relative, relationship);
    }
    if (m_iCopyDepth == 0) {
        if (const auto screen = screenOf(copy))
            screen->Show();
    }
    return copy;
}

// The parent is copied before its children, because each child's control is placed in the
// container found above its new node. The original stays in the tree meanwhile, so every copy
// needs a fresh key.
ExplorerManager::NodePtr ExplorerManager::copySubtree(const NodePtr& node, const NodePtr& relative,
                                                      int16_t relationship) {
    const ObjectType type = typeOf(*node);
    const std::string key = NewKey(type);
    auto copy = NewNode(type, relative, relationship, key, node->text(), 0, 0);
    // A command keeps its parameters in the tag.
    copy->setTag(node->tag());
    const auto from = myApplication(node);
    const auto to = myApplication(copy);
    // Both application keys are passed because the copy may lie on another screen than the
    // original.
    layoutManager()->CopyControlProperties(node->key(), key, from ? from->key() : std::string(),
                                           to ? to->key() : std::string());
    const std::vector<NodePtr> children = node->childNodes();
    for (const auto& child : children)
        copySubtree(child, copy, kChild);
    return copy;
}

ExplorerManager::NodePtr ExplorerManager::MoveTreeNode(const NodePtr& node, const NodePtr& relative,
                                                       int16_t relationship) {
    auto copy = CopyTreeNode(node, relative, relationship);
    // Only now may the original go: the copy has read its text, tag and control properties.
    // Callers must go on with the returned node, as the old node and its key are gone.
    DeleteNode(node);
    copy->EnsureVisible();
    return copy;
}

// Counts the direct children of the application, the one place where AcceptsAsChild lets a tab go.
// A node outside an application gives 0.
long ExplorerManager::TabStripCount(const NodePtr& node) const {
    const auto application = myApplication(node);
    long count = 0;
    if (application) {
        for (const auto& child : application->childNodes())
            count += typeOf(*child) == ObjectType::aTabStrip ? 1 : 0;
    }
    return count;
}

void ExplorerManager::DeleteNode(const NodePtr& p_objTreeNode) {
    if (!p_objTreeNode)
        return;
    const auto nodes = tree()->Nodes();
    if (p_objTreeNode->key() == ExplorerDefs::kRootKey) {
        // A copy of the list, since each delete takes an application out of it. Each runs in its
        // own resumeNext, so one failure does not keep the others in the tree.
        const std::vector<NodePtr> applications = p_objTreeNode->childNodes();
        for (const auto& application : applications)
            com::resumeNext([&] { DeleteNode(application); });
        com::resumeNext([&] { nodes->Remove(p_objTreeNode); });
        return;
    }
    std::shared_ptr<ScreenPlayer::Visualization> screen;
    // Looked up while the node still has its parents. If this fails the screen stays null, and the
    // delete goes on without a new layout.
    com::resumeNext([&] { screen = screenOf(p_objTreeNode); });
    RemoveControlsOfSubtree(p_objTreeNode, screen);
    // An application's screen goes with it, so only a screen that stays is laid out again.
    if (typeOf(*p_objTreeNode) != ObjectType::anApplication && screen)
        com::resumeNext([&] { screen->Show(); });
    com::resumeNext([&] { nodes->Remove(p_objTreeNode); });
}

void ExplorerManager::RemoveControlsOfSubtree(const NodePtr& node,
                                              const std::shared_ptr<ScreenPlayer::Visualization>& screen) {
    const bool isTab = typeOf(*node) == ObjectType::aTabStrip;
    // The next child is taken once the current one is done: the last tab's content, copied onto
    // a deleted application, is visited and removed too.
    for (auto child = node->child(); child; child = child->next()) {
        // With ET2 as the only tab, its PT3 is copied onto the application under a new key before
        // PT3 and ET2 lose their controls. With a second tab the count is 2 and the content goes
        // with its tab. The tab's node stays in the tree during the loop, so the count holds for
        // every child.
        if (isTab && TabStripCount(node) == 1)
            com::resumeNext([&] { CopyTreeNode(child, node->parent(), kChild); });
        RemoveControlsOfSubtree(child, screen);
    }
    com::resumeNext([&] { layoutManager()->RemoveControl(node->key(), screen); });
}

// Adds plain nodes and not NewNode, because the controls exist already and must not be made twice.
void ExplorerManager::RemakeChildren(const NodePtr& oldNode, const NodePtr& newNode) {
    const auto nodes = tree()->Nodes();
    const std::vector<NodePtr> children = oldNode->childNodes();
    for (const auto& child : children) {
        com::resumeNext([&] {
            const std::string key = child->key();
            // A key can stand in the tree only once, so the old node gives it up first: PT4
            // becomes, say, PT12 and the new node takes PT4. The substitute starts with the same
            // letter, so typeOf still tells the kind.
            child->setKey(NewKey(typeOf(*child)));
            auto made = nodes->Add(newNode, kChild, key, child->text(), ExplorerDefs::NodeTypeName(typeOf(*child)));
            made->setTag(child->tag());
            RemakeChildren(child, made);
        });
    }
}

ExplorerManager::NodePtr ExplorerManager::NodeMoveWithoutControl(const std::string& p_strNodeKey,
                                                                 const std::string& p_strParentKey) {
    const auto node = findNode(p_strNodeKey);
    if (!node || p_strParentKey == p_strNodeKey)
        return node;
    auto target = findNode(p_strParentKey);
    if (!target)
        return node;
    // A target that cannot hold controls stands for its parent: a control moved onto parameter PT5
    // in frame FT2 lands in FT2.
    const ObjectType targetType = typeOf(*target);
    if (targetType != ObjectType::anApplication && targetType != ObjectType::aFrame &&
        targetType != ObjectType::aTabStrip)
        target = target->parent();
    // Under itself the node would leave the tree with its new place.
    if (!target || node->parent() == target || IsWithin(target, p_strNodeKey))
        return node;
    const auto nodes = tree()->Nodes();
    const ObjectType type = typeOf(*node);
    NodePtr made;
    com::resumeNext([&] { node->setKey(NewKey(type)); });
    // The old key is still in place, so a second node with it could not be added; the node stays
    // where it was.
    if (node->key() == p_strNodeKey)
        return node;
    com::resumeNext([&] {
        made = nodes->Add(target, kChild, p_strNodeKey, node->text(), ExplorerDefs::NodeTypeName(type));
        made->setTag(node->tag());
    });
    if (!made)
        return node;
    // Every level below, not just the children: each key keeps naming its control.
    RemakeChildren(node, made);
    // The old node goes last, because its children were the source for the new ones. Only nodes
    // are removed, the controls stay.
    com::resumeNext([&] { nodes->Remove(node); });
    return made;
}

} // namespace ScreenForge
