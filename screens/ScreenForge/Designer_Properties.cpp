// Designer: the property list of the selected node and its in-place editors.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ui/ColumnHeader.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/TextBox.h"

#include "com/Collection.h"
#include "com/Conversions.h"
#include "com/Error.h"

namespace ScreenForge {

void Designer::ShowNodeProperties(const std::shared_ptr<ui::Node>& node) {
    com::trap([&] {
        auto& columns = *Properties->ColumnHeaders();
        long remembered = 0;
        if (columns.Item(1)->key() == node->key())
            if (const auto selected = Properties->selectedItem())
                remembered = selected->index();
        Properties->setVisible(false);
        const bool application = ExplorerDefs::NodeTypeOfKey(node->key()) == ObjectType::anApplication;
        if (application)
            Layout->setVisible(false);
        Properties->ListItems()->Clear();
        // The root and command nodes have rows of the designer's own, which the list does not show.
        if (!ExplorerDefs::IsRootOrCommand(node->key())) {
            const auto rows = layouts().ControlProperties(node);
            if (rows->Count() >= 2) {
                columns.Item(1)->setText(com::CStr(rows->Item(1)));
                columns.Item(2)->setText(com::CStr(rows->Item(2)));
            }
            for (long i = 3; i + 1 <= rows->Count(); i += 2) {
                const auto row = Properties->ListItems()->Add(0, {}, com::CStr(rows->Item(i)));
                const std::string value = com::CStr(rows->Item(i + 1));
                row->setSubItem(1, value);
                row->ListSubItems()->Item(1)->setToolTipText(value);
            }
        }
        com::trap([&] { columns.Item(1)->setKey(node->key()); });
        if (remembered > 0 && remembered <= Properties->ListItems()->Count())
            Properties->setSelectedItem(Properties->ListItems()->Item(remembered));
        FitPropertyList();
        HideEditors();
        Layout->setVisible(true);
        Properties->setVisible(true);
    });
}

void Designer::HideEditors() {
    for (const auto& editor : {std::static_pointer_cast<ui::Control>(TextBox),
                               std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox),
                               std::static_pointer_cast<ui::Control>(PathCmd)})
        if (editor->visible())
            editor->setVisible(false);
}

} // namespace ScreenForge
