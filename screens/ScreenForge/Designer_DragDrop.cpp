// Designer: the layout pane's calls (a new, moved, clicked or resized control) and the selection
// of a node.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ui/ListBox.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"

#include "com/Error.h"

namespace ScreenForge {

void Designer::SelectNode(const std::shared_ptr<ui::Node>& node) {
    Explorer->setSelectedItem(node);
    const auto application = explorer().myApplication(node);
    layouts().SelectControl(node->key(), application ? application->key() : std::string());
    ShowNodeProperties(node);
}

void Designer::ClickControl(const std::string& SourceName) {
    com::trap([&] {
        const auto node = com::required(Explorer->Nodes()->find(SourceName), "Designer", "No node of that key");
        Explorer->setSelectedItem(node);
        ShowNodeProperties(node);
        KeyCatcher->SetFocus();
    });
}

void Designer::NewNode(ObjectType p_eNodeType, const std::string& p_strName, const std::string& p_strParentKey,
                       float X, float Y) {
    std::string key;
    com::resumeNext([&] { key = explorer().NewKey(p_eNodeType); });
    std::string text = p_strName;
    if (p_eNodeType == ObjectType::aCommand)
        com::resumeNext([&] {
            const auto row = Commands->ListItems()->Item(std::string_view(p_strName));
            text = StandardVisualizationDefs::TextWithNumber(row->text(), row->tag());
        });
    if (p_strName.empty())
        text = key;
    std::shared_ptr<ui::Node> parent;
    com::resumeNext([&] {
        parent = Explorer->Nodes()->find(p_strParentKey);
        if (parent && ExplorerDefs::NodeTypeOfKey(p_strParentKey) == ObjectType::aPictureBox)
            parent = parent->parent();
    });
    com::resumeNext([&] {
        const auto node =
            explorer().NewNode(p_eNodeType, parent, ExplorerManager::kChild, key, text, X, Y);
        SelectNode(node);
    });
    com::resumeNext([&] { KeyCatcher->SetFocus(); });
    m_bModified = true;
}

void Designer::MoveNode(const std::string& p_strNodeType, const std::string& p_strParentKey) {
    com::resumeNext([&] { explorer().NodeMoveWithoutControl(p_strNodeType, p_strParentKey); });
    m_bModified = true;
}

void Designer::ResizeControl() { m_bModified = true; }

} // namespace ScreenForge
