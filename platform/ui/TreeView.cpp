#include "ui/TreeView.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr Control::Traits kTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

// The shown node after this one: its first child when expanded, else the next sibling of it or of
// the nearest ancestor that has one.
std::shared_ptr<Node> shownAfter(const std::shared_ptr<Node>& node) {
    if (node->expanded() && node->child())
        return node->child();
    for (auto up = node; up; up = up->parent()) {
        if (auto next = up->next())
            return next;
    }
    return nullptr;
}

// The shown node before this one: the last shown descendant of the previous sibling, else the parent.
std::shared_ptr<Node> shownBefore(const std::shared_ptr<Node>& node) {
    auto previous = node->previous();
    if (!previous)
        return node->parent();
    while (previous->expanded() && previous->children() > 0)
        previous = previous->childNodes().back();
    return previous;
}

} // namespace

TreeView::TreeView() : Control(kTraits), m_nodes(std::make_shared<NodeCollection>()) {}

std::string TreeView::typeName() const { return "TreeView"; }

std::shared_ptr<Node> TreeView::topNode() const {
    if (auto top = m_top.lock(); top && top->inTree())
        return top;
    const auto& roots = m_nodes->roots();
    return roots.empty() ? nullptr : roots.front();
}

void TreeView::scrollLine(LineScroll direction) {
    const auto top = topNode();
    if (!top || (direction != LineScroll::Up && direction != LineScroll::Down))
        return;
    if (auto moved = direction == LineScroll::Up ? shownBefore(top) : shownAfter(top))
        m_top = moved;
}

void TreeView::writeTreeValue(std::string& out) const {
    out += " nodes=" + std::to_string(m_nodes->Count());
    if (const auto node = selectedItem()) {
        out += " selected=";
        appendQuoted(out, node->key());
    }
}

void TreeView::writeTreeRows(std::string& out, std::string_view indent) const {
    // Depth first without recursion, so a deep tree cannot exhaust the stack.
    std::vector<std::pair<const Node*, size_t>> pending;
    for (auto it = m_nodes->roots().rbegin(); it != m_nodes->roots().rend(); ++it)
        pending.emplace_back(it->get(), 0);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        out += indent;
        out.append(2 * depth, ' ');
        appendEscaped(out, node->key());
        out += ' ';
        appendQuoted(out, node->text());
        if (node->foreColor() == kColorGrayText)
            out += " grey";
        out += '\n';
        const auto& children = node->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

const com::DispatchTable& TreeView::dispatchTable() const {
    return detail::classTable<TreeView>(kTraits.members, [](auto& t) {
        detail::property<&TreeView::selectedItem, &TreeView::setSelectedItem>(t, "SelectedItem");
    });
}

} // namespace ui
