#pragma once
// A tree of nodes: Nodes, the selected node and the image list its nodes take their images from.
// The tree text shows one line a node, indented by its depth: key, text, and " grey" for a node
// drawn in grey text. A line scroll up or down moves the first shown node to the shown node before
// or after it (children show under an expanded node); it stops at the first and the last node.
// Shown nodes stand one a line from the top, the first shown node on the first; a line scroll left
// or right moves the content sideways by one character while it is wider than the tree. The tree
// takes OLE drops (OleDropTarget) and marks the node under a drag with its drop highlight; in
// automatic drag mode a press on a node and a move with the button held start an OLE drag.

#include "ui/Control.h"
#include "ui/ImageList.h"
#include "ui/NodeCollection.h"
#include "ui/OleDragSource.h"
#include "ui/OleDropTarget.h"

#include <memory>
#include <string>

namespace ui {

class TreeView : public Control, public OleDropTarget, public OleDragSource {
public:
    TreeView();
    std::string typeName() const override;

    const std::shared_ptr<NodeCollection>& Nodes() const { return m_nodes; }
    // Nothing when no node is selected.
    std::shared_ptr<Node> selectedItem() const { return m_nodes->selected(); }
    void setSelectedItem(const std::shared_ptr<Node>& node) { m_nodes->setSelected(node); }
    const std::shared_ptr<ImageList>& imageList() const { return m_nodes->imageList(); }
    void setImageList(std::shared_ptr<ImageList> images) { m_nodes->setImageList(std::move(images)); }

    // The first shown node: the first top-level node until the tree scrolls.
    std::shared_ptr<Node> topNode() const;
    void scrollLine(LineScroll direction) override;

    // The node on the shown line at the point (twips in the tree), whatever the x within the
    // tree; nothing below the last shown node or outside the tree.
    std::shared_ptr<Node> HitTest(float x, float y) const;
    // The height of one line in the tree's font, twips.
    float lineHeight() const;
    // Twips the content is scrolled to the left; 0 until the tree scrolls sideways.
    float horizontalScroll() const { return m_scrollX; }

    // The node drawn as the target of a drag; nothing when none (or once it left the tree). A node
    // of another tree raises 380.
    std::shared_ptr<Node> dropHighlight() const;
    void setDropHighlight(const std::shared_ptr<Node>& node);

    // A user's edit of the selected node's text (UserInput::editLabel): BeforeLabelEdit may refuse
    // it before it starts, AfterLabelEdit may refuse the new text; a refused edit keeps the old text.
    com::Event<int16_t&> BeforeLabelEdit;              // Cancel
    com::Event<int16_t&, std::string&> AfterLabelEdit; // Cancel, NewString

protected:
    const com::DispatchTable& dispatchTable() const override;
    // The count of nodes, the selected node's key and the drop highlight's.
    void writeTreeValue(std::string& out) const override;
    void writeTreeRows(std::string& out, std::string_view indent) const override;
    void mousePressedByUser(int16_t button, int16_t shift, float x, float y) override;
    void mouseMovedByUser(int16_t button, int16_t shift, float x, float y) override;
    void mouseReleasedByUser(int16_t button, int16_t shift, float x, float y) override;

private:
    // Twips: the widest shown line with its indentation.
    float contentWidth() const;

    std::shared_ptr<NodeCollection> m_nodes;
    std::weak_ptr<Node> m_top;
    std::weak_ptr<Node> m_dropHighlight;
    float m_scrollX = 0;
};

} // namespace ui
