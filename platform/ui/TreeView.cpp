#include "ui/TreeView.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr Control::Traits kTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

TreeView::TreeView() : Control(kTraits), m_nodes(std::make_shared<NodeCollection>()) {}

std::string TreeView::typeName() const { return "TreeView"; }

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
