#include "frame/program/DesignerSteps.h"

#include "frame/program/DesignPlacement.h"

#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/MonthView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/PictureBox.h"
#include "ui/PopupMenuSink.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/MessageLoop.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <utility>

namespace frame {

namespace {

using ScreenForge::ObjectType;


// Picks the popup item of a name and keeps what the menu offered.
struct MenuPick : ui::PopupMenuSink {
    std::string pick;
    std::string offered;
    bool picked = false;
    std::shared_ptr<ui::Menu> OnPopupMenu(const ui::Menu&, const std::vector<std::shared_ptr<ui::Menu>>& items) override {
        std::shared_ptr<ui::Menu> chosen;
        for (const auto& item : items) {
            offered += (offered.empty() ? "" : " ") + item->name();
            if (item->name() == pick)
                chosen = item;
        }
        picked = chosen != nullptr;
        return chosen;
    }
};

ObjectType kindOf(std::string_view kind) {
    static const std::pair<std::string_view, ObjectType> kKinds[] = {
        {"Parameter", ObjectType::aParameter}, {"Sequence", ObjectType::aSequence},
        {"Frame", ObjectType::aFrame},         {"Label", ObjectType::aLabel},
        {"PictureBox", ObjectType::aPictureBox}, {"CyclicOption", ObjectType::aCyclicOption},
        {"Slider", ObjectType::aSlider},       {"TabStrip", ObjectType::aTabStrip},
    };
    for (const auto& [name, type] : kKinds)
        if (name == kind)
            return type;
    return ObjectType::None;
}

template <class Number>
bool parseWhole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string twips(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The property list's steps; "type" only into one of the list's editors.
bool isListStep(std::string_view kind) {
    return kind == "row" || kind == "browse" || kind == "rename" || kind == "hscroll" || kind == "band" ||
           kind == "adjust";
}

} // namespace

DesignerSteps::DesignerSteps(const std::shared_ptr<ui::UserControl>& page)
    : m_designer(std::dynamic_pointer_cast<ScreenForge::Designer>(page)) {}

bool DesignerSteps::handles(const PageStep& step) const {
    if (!m_designer)
        return false;
    if (step.kind == "type")
        return editorNamed(step.control.name) != nullptr;
    return step.kind == "app" || step.kind == "add" || step.kind == "select" || step.kind == "remove" ||
           step.kind == "menu" || step.kind == "hold" || isListStep(step.kind);
}

std::string DesignerSteps::takeReport() { return std::exchange(m_report, {}); }

bool DesignerSteps::run(const PageStep& step, std::string& error) {
    auto& designer = *m_designer;
    const auto explorer = designer.explorerManager();
    if (!explorer) {
        error = "the designer has no explorer";
        return false;
    }
    const auto nodes = designer.Explorer->Nodes();
    if (step.kind == "type")
        return typeInto(step, error);
    if (isListStep(step.kind))
        return runListStep(step, error);
    if (step.kind == "add")
        return add(step.text, error);
    if (step.kind == "menu")
        return menu(step.text, error);
    if (step.kind == "hold")
        return hold(step.text, error);
    if (step.kind == "app") {
        const auto equals = step.text.find('=');
        const std::string key = step.text.substr(0, equals);
        const std::string title = equals == std::string::npos ? key : step.text.substr(equals + 1);
        if (const auto failure = com::trap([&] {
                const auto node = explorer->NewNode(ObjectType::anApplication, nodes->find("Root"),
                                                    ScreenForge::ExplorerManager::kChild, key, title, 0, 0);
                designer.SelectNode(node);
            })) {
            error = "--app " + step.text + ": " + failure->description();
            return false;
        }
        designer.setModified(true);
        m_lastApp = key;
        return true;
    }
    const std::string key = step.kind == "select" ? step.control.name : step.text;
    const auto node = nodes->find(key);
    if (!node) {
        error = "the explorer has no node " + key;
        return false;
    }
    if (const auto failure = com::trap([&] {
            if (step.kind == "select")
                designer.SelectNode(node);
            else
                explorer->DeleteNode(node);
        })) {
        error = "--" + step.kind + " " + key + ": " + failure->description();
        return false;
    }
    if (step.kind == "remove")
        designer.setModified(true);
    else
        reportRows();
    return true;
}

bool DesignerSteps::add(const std::string& argument, std::string& error) {
    DesignPlacement placement;
    const ObjectType type = DesignPlacement::parse(argument, placement) ? kindOf(placement.kind) : ObjectType::None;
    if (type == ObjectType::None) {
        error = "--add takes KIND:KEY[@X,Y][>CONTAINER] of a designed kind: " + argument;
        return false;
    }
    auto& designer = *m_designer;
    auto parent = designer.Explorer->Nodes()->find(placement.container.empty() ? m_lastApp : placement.container);
    // An application made another way (the popup menu, a load) counts as the last one too.
    if (!parent && placement.container.empty())
        if (const auto root = designer.Explorer->Nodes()->find("Root"); root && root->children() > 0)
            parent = root->childNodes().back();
    if (!parent) {
        error = "the explorer has no node to hold " + placement.key;
        return false;
    }
    if (const auto failure = com::trap([&] {
            const auto node = designer.explorerManager()->NewNode(type, parent, ScreenForge::ExplorerManager::kChild,
                                                                  placement.key, placement.key, placement.x, placement.y);
            designer.SelectNode(node);
        })) {
        error = "--add " + argument + ": " + failure->description();
        return false;
    }
    designer.setModified(true);
    return true;
}

bool DesignerSteps::runListStep(const PageStep& step, std::string& error) {
    auto& designer = *m_designer;
    if (step.kind == "browse")
        return browse(step.text, error);
    if (step.kind == "rename")
        return rename(step.text, error);
    if (step.kind == "band")
        return moveBand(step.text, error);
    if (step.kind == "adjust")
        return adjust(step.text);
    int32_t number = 0;
    if (!parseWhole(step.text, number)) {
        error = "--" + step.kind + " takes a whole number: " + step.text;
        return false;
    }
    if (step.kind == "hscroll") {
        if (!designer.Properties->scrollHorizontally(number)) {
            error = "the property list does not scroll to " + step.text;
            return false;
        }
        m_report += "hscroll = " + std::to_string(designer.Properties->horizontalScrollPosition()) + "\n";
        return true;
    }
    if (!designer.Properties->clickItem(number)) {
        error = "the property list has no row " + step.text;
        return false;
    }
    reportEditors();
    return true;
}

bool DesignerSteps::typeInto(const PageStep& step, std::string& error) {
    const auto editor = editorNamed(step.control.name);
    if (!editor->visible() || !ui::UserInput::focus(*editor)) {
        error = step.control.name + " is not shown";
        return false;
    }
    // A user types over what the editor shows, then clicks back into the list (its checks run).
    if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(editor)) {
        box->setSelStart(0);
        box->setSelLength(static_cast<int32_t>(box->text().size()));
    } else if (const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(editor);
               combo && combo->style() != ui::ComboBox::kDropdownList) {
        combo->setText("");
    }
    ui::UserInput::type(*editor, step.text);
    ui::UserInput::focus(*m_designer->Properties);
    reportRows();
    return true;
}

bool DesignerSteps::browse(const std::string& answer, std::string& error) {
    auto& designer = *m_designer;
    if (!designer.PathCmd->visible()) {
        error = "no row shows the path button";
        return false;
    }
    std::optional<std::string> chosen;
    if (answer != "cancel")
        chosen = std::filesystem::absolute(answer).string();
    ui::CommonDialog::setChooser([chosen](const ui::CommonDialog::Request&) { return chosen; });
    ui::UserInput::click(*designer.PathCmd);
    ui::CommonDialog::setChooser({});
    reportRows();
    return true;
}

bool DesignerSteps::rename(const std::string& argument, std::string& error) {
    auto& designer = *m_designer;
    const auto equals = argument.find('=');
    const auto node = equals == std::string::npos ? nullptr : designer.Explorer->Nodes()->find(argument.substr(0, equals));
    if (!node) {
        error = "--rename takes KEY=TEXT of a node in the explorer: " + argument;
        return false;
    }
    designer.SelectNode(node);
    const bool renamed = ui::UserInput::editLabel(*designer.Explorer, argument.substr(equals + 1));
    m_report += std::string(renamed ? "renamed: " : "refused: ") + node->text() + "\n";
    return true;
}

bool DesignerSteps::moveBand(const std::string& argument, std::string& error) {
    auto& band = *m_designer->ZoomPicture;
    const auto comma = argument.find(',');
    float left = 0;
    float width = 0;
    if (comma == std::string::npos || !parseStepNumber(std::string_view(argument).substr(0, comma), left) ||
        !parseStepNumber(std::string_view(argument).substr(comma + 1), width) || width < 0) {
        error = "--band takes LEFT,WIDTH in twips: " + argument;
        return false;
    }
    // The user drags the right edge first, then the left edge to its place.
    if (!ui::UserInput::resize(band, left + width - band.left(), band.height()) ||
        !ui::UserInput::dragLeftEdge(band, left)) {
        error = "the band does not take the mouse";
        return false;
    }
    m_report += "band at " + twips(band.left()) + ", " + twips(band.width()) + " wide\n";
    return true;
}

bool DesignerSteps::adjust(const std::string& argument) {
    const auto equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    std::string text = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    const bool adjusted = m_designer->AdjustValueText(text, name);
    m_report += "adjusted " + name + ": " + (adjusted ? "True" : "False") + " \"" + text + "\"\n";
    return true;
}

void DesignerSteps::reportRows() {
    auto& list = *m_designer->Properties;
    const auto& headers = *list.ColumnHeaders();
    m_report += "--- properties ---\n";
    if (headers.Count() >= 2)
        m_report += "header: " + headers.Item(1)->text() + " | " + headers.Item(2)->text() + "\n";
    for (const auto& item : *list.ListItems())
        m_report += std::to_string(item->index()) + " " + item->text() + " = " + item->subItem(1) + "\n";
    const auto node = m_designer->Explorer->selectedItem();
    if (node && ScreenForge::ExplorerDefs::NodeTypeOfKey(node->key()) == ScreenForge::ObjectType::aCommand)
        m_report += "Tag = " + node->tag() + "\n";
}

void DesignerSteps::reportEditors() {
    auto& designer = *m_designer;
    const std::pair<const char*, std::shared_ptr<ui::Control>> editors[] = {
        {"TextBox", designer.TextBox},
        {"UserLevelComboBox", designer.UserLevelComboBox},
        {"OperatingModeComboBox", designer.OperatingModeComboBox},
        {"FrameBorderComboBox", designer.FrameBorderComboBox},
        {"ParameterComboBox", designer.ParameterComboBox},
        {"CodeTableComboBox", designer.CodeTableComboBox},
        {"MonthView", designer.MonthView},
        {"PathCmd", designer.PathCmd},
    };
    bool shown = false;
    for (const auto& [name, editor] : editors) {
        if (!editor->visible())
            continue;
        shown = true;
        std::string text;
        if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(editor))
            text = box->text();
        else if (const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(editor))
            text = combo->text();
        else if (const auto month = std::dynamic_pointer_cast<ui::MonthView>(editor))
            text = com::CStr(com::Variant(month->value()));
        m_report += std::string(name) + " at " + twips(editor->left()) + ", " + twips(editor->top()) + ", " +
                    twips(editor->width()) + " x " + twips(editor->height()) + ": \"" + text + "\"\n";
    }
    if (!shown)
        m_report += "no editor\n";
}

std::shared_ptr<ui::Control> DesignerSteps::editorNamed(const std::string& name) const {
    auto& designer = *m_designer;
    for (const std::shared_ptr<ui::Control>& editor :
         {std::shared_ptr<ui::Control>(designer.TextBox), std::shared_ptr<ui::Control>(designer.UserLevelComboBox),
          std::shared_ptr<ui::Control>(designer.OperatingModeComboBox),
          std::shared_ptr<ui::Control>(designer.FrameBorderComboBox),
          std::shared_ptr<ui::Control>(designer.ParameterComboBox),
          std::shared_ptr<ui::Control>(designer.CodeTableComboBox)})
        if (editor && editor->name() == name)
            return editor;
    return nullptr;
}

bool DesignerSteps::menu(const std::string& argument, std::string& error) {
    const auto equals = argument.find('=');
    const auto node = m_designer->Explorer->Nodes()->find(argument.substr(0, equals));
    if (equals == std::string::npos || !node) {
        error = "--menu takes KEY=ITEM of a node of the explorer: " + argument;
        return false;
    }
    // The node's line, as the user sees it.
    auto& tree = *m_designer->Explorer;
    node->EnsureVisible();
    float y = -1;
    for (float at = tree.lineHeight() / 2; at < tree.height() && y < 0; at += tree.lineHeight())
        if (tree.HitTest(0, at) == node)
            y = at;
    if (y < 0) {
        error = "--menu: the node " + node->key() + " shows on no line of the explorer";
        return false;
    }
    auto sink = std::make_shared<MenuPick>();
    sink->pick = "mnuPopup" + argument.substr(equals + 1);
    ui::PopupMenuSink::setSink(sink);
    ui::UserInput::mouseDown(tree, 2, 0, 0, y);
    ui::UserInput::mouseUp(tree, 2, 0, 0, y);
    if (!sink->picked) {
        error = "--menu: the popup menu of " + node->key() + " offers " + sink->offered;
        return false;
    }
    return true;
}

bool DesignerSteps::hold(const std::string& argument, std::string& error) {
    const auto equals = argument.find('=');
    float code = 0;
    float ms = 0;
    if (equals == std::string::npos || !parseStepNumber(argument.substr(0, equals), code) ||
        !parseStepNumber(argument.substr(equals + 1), ms) || code < 1 || code > 255 || ms < 0 || ms > 60000) {
        error = "--hold takes CODE=MS: " + argument;
        return false;
    }
    const auto key = static_cast<int16_t>(code);
    auto& catcher = *m_designer->KeyCatcher;
    ui::UserInput::keyDown(catcher, key);
    os::MessageLoop::current().sleep(static_cast<int64_t>(ms));
    ui::UserInput::keyUp(catcher, key);
    return true;
}

} // namespace frame
