/*
 * Walks the shown nodes of a tree to scroll it, to find the node at a point and to measure its
 * content. shownAfter and shownBefore each move by one line; scrollLine uses them to move the top
 * node, and HitTest counts lines down from that node. The top node and the drop highlight are weak
 * pointers checked on every read, so a removed node drops out by itself. Mouse input is passed on
 * to the automatic drag.
 */
#include "ui/TreeView.h"

#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Metrics.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr Control::Traits kTreeViewTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

// Pixels: the space a line takes beyond its text's height; the indentation of a level; a node's
// image with the gap after it.
constexpr int kLinePaddingPixels = 3;
constexpr int kIndentPixels = 19;
constexpr int kImagePixels = 19;

// The shown node after this one: its first child when expanded, else the next sibling of it or of
// the nearest ancestor that has one.
std::shared_ptr<Node> shownAfter(const std::shared_ptr<Node>& node) {
    if (node->expanded() && node->child())
        return node->child();
    // Starts at the node itself, so its own next sibling comes before those of its ancestors.
    // After the last shown node the climb ends in null.
    for (auto up = node; up; up = up->parent()) {
        if (auto next = up->next())
            return next;
    }
    return nullptr;
}

// The shown node before this one: the last shown descendant of the previous sibling, else the parent.
std::shared_ptr<Node> shownBefore(const std::shared_ptr<Node>& node) {
    // The first root has neither a previous sibling nor a parent, so the result is null there.
    auto previous = node->previous();
    if (!previous)
        return node->parent();
    // Goes down through expanded nodes only: if the previous sibling is expanded and its last
    // child is collapsed, that child is the result.
    while (previous->expanded() && previous->children() > 0)
        previous = previous->childNodes().back();
    return previous;
}

} // namespace

TreeView::TreeView() : Control(kTreeViewTraits), m_nodes(std::make_shared<NodeCollection>()) {}

std::string TreeView::typeName() const { return "TreeView"; }

std::shared_ptr<Node> TreeView::topNode() const {
    // A removed node may still be held elsewhere, so being alive is not enough; without a valid
    // top node the first root takes its place.
    if (auto top = m_top.lock(); top && top->inTree())
        return top;
    const auto& roots = m_nodes->roots();
    return roots.empty() ? nullptr : roots.front();
}

void TreeView::scrollLine(LineScroll direction) {
    if (direction == LineScroll::Left || direction == LineScroll::Right) {
        const float step = Metrics::textWidth("0", font()->size());
        // Content 5000 wide in a view of 3000 scrolls by at most 2000. The max keeps the upper
        // bound at 0 or more when the content fits, as clamp needs bounds in order.
        const float most = std::max(0.0f, contentWidth() - width());
        m_scrollX = std::clamp(m_scrollX + (direction == LineScroll::Left ? -step : step), 0.0f, most);
        return;
    }
    const auto top = topNode();
    if (!top)
        return;
    // At either end of the shown nodes there is nothing to move to, and the top node stays.
    if (auto moved = direction == LineScroll::Up ? shownBefore(top) : shownAfter(top))
        m_top = moved;
}

std::shared_ptr<Node> TreeView::HitTest(float x, float y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return nullptr;
    auto node = topNode();
    for (auto line = static_cast<long>(std::floor(y / lineHeight())); node && line > 0; --line)
        node = shownAfter(node);
    return node;
}

float TreeView::lineHeight() const {
    return Metrics::textHeight({}, font()->size()) + kLinePaddingPixels * Metrics::kTwipsPerPixel;
}

std::shared_ptr<Node> TreeView::dropHighlight() const {
    auto node = m_dropHighlight.lock();
    // Membership is tested as well, because a removed node can outlive its place in the tree.
    return node && m_nodes->holds(*node) ? node : nullptr;
}

void TreeView::setDropHighlight(const std::shared_ptr<Node>& node) {
    // Null passes the test and clears the highlight.
    if (node && !m_nodes->holds(*node))
        com::raise(com::err::InvalidPropertyValue, "TreeView", "The node is no node of this tree");
    m_dropHighlight = node;
}

void TreeView::mousePressedByUser(int16_t button, int16_t, float x, float y) {
    pressedForAutomaticDrag(button, HitTest(x, y) != nullptr);
}

void TreeView::mouseMovedByUser(int16_t button, int16_t, float, float) { movedForAutomaticDrag(button); }

void TreeView::mouseReleasedByUser(int16_t, int16_t, float, float) { releasedForAutomaticDrag(); }

float TreeView::contentWidth() const {
    const float indent = kIndentPixels * Metrics::kTwipsPerPixel;
    const float image = m_nodes->imageList() ? kImagePixels * Metrics::kTwipsPerPixel : 0;
    float widest = 0;
    // Only shown nodes count: the children of expanded nodes.
    std::vector<std::pair<const Node*, int>> pending;
    for (const auto& root : m_nodes->roots())
        pending.emplace_back(root.get(), 0);
    while (!pending.empty()) {
        // A copy, not a reference, because pop_back destroys the entry.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // At depth 2 with an image list, the text starts after 2 * 19 + 19 = 57 pixels, converted
        // to twips.
        widest = std::max(widest, depth * indent + image + Metrics::textWidth(node->text(), font()->size()));
        if (node->expanded()) {
            for (const auto& child : node->childNodes())
                pending.emplace_back(child.get(), depth + 1);
        }
    }
    return widest;
}

void TreeView::writeTreeValue(std::string& out) const {
    out += " nodes=" + std::to_string(m_nodes->Count());
    if (const auto node = selectedItem()) {
        out += " selected=";
        appendQuoted(out, node->key());
    }
    if (const auto node = dropHighlight()) {
        out += " drop=";
        appendQuoted(out, node->key());
    }
}

void TreeView::writeTreeRows(std::string& out, std::string_view indent) const {
    // Depth first without recursion, so a deep tree cannot exhaust the stack.
    std::vector<std::pair<const Node*, size_t>> pending;
    // The last entry pushed is taken first, so roots go in backwards: for A and B, B is pushed
    // before A, and A is written first.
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
        // Children are written whether or not the node is expanded, unlike in contentWidth. Pushed
        // backwards on top of the waiting siblings, they come out in order right below their
        // parent.
        const auto& children = node->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

const com::DispatchTable& TreeView::dispatchTable() const {
    return detail::classTable<TreeView>(kTreeViewTraits.members, [](auto& t) {
        detail::property<&TreeView::selectedItem, &TreeView::setSelectedItem>(t, "SelectedItem");
        detail::property<&TreeView::dropHighlight, &TreeView::setDropHighlight>(t, "DropHighlight");
    });
}

} // namespace ui
