#include "frame/program/DesignerSteps.h"

#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerManager.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/PopupMenuSink.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Error.h"
#include "os/MessageLoop.h"

#include <charconv>
#include <string_view>

namespace frame {

namespace {

using ScreenForge::ObjectType;

struct Placement {
    std::string kind;
    std::string key;
    float x = 0;
    float y = 0;
    std::string container;
};

bool parseNumber(std::string_view text, float& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// KIND:KEY[@X,Y][>CONTAINER], as the layout subcommand takes it.
bool parsePlacement(std::string_view text, Placement& placement) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    placement.kind = std::string(text.substr(0, colon));
    text = text.substr(colon + 1);
    if (const auto arrow = text.find('>'); arrow != std::string_view::npos) {
        placement.container = std::string(text.substr(arrow + 1));
        text = text.substr(0, arrow);
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const auto point = text.substr(at + 1);
        const auto comma = point.find(',');
        if (comma == std::string_view::npos || !parseNumber(point.substr(0, comma), placement.x) ||
            !parseNumber(point.substr(comma + 1), placement.y))
            return false;
        text = text.substr(0, at);
    }
    placement.key = std::string(text);
    return !placement.key.empty();
}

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

} // namespace

DesignerSteps::DesignerSteps(const std::shared_ptr<ui::UserControl>& page)
    : m_designer(std::dynamic_pointer_cast<ScreenForge::Designer>(page)) {}

bool DesignerSteps::handles(const PageStep& step) const {
    return m_designer && (step.kind == "app" || step.kind == "add" || step.kind == "select" || step.kind == "remove" ||
                          step.kind == "menu" || step.kind == "hold");
}

bool DesignerSteps::run(const PageStep& step, std::string& error) {
    auto& designer = *m_designer;
    const auto explorer = designer.explorerManager();
    if (!explorer) {
        error = "the designer has no explorer";
        return false;
    }
    const auto nodes = designer.Explorer->Nodes();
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
    return true;
}

bool DesignerSteps::add(const std::string& argument, std::string& error) {
    Placement placement;
    const ObjectType type = parsePlacement(argument, placement) ? kindOf(placement.kind) : ObjectType::None;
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
    if (equals == std::string::npos || !parseNumber(argument.substr(0, equals), code) ||
        !parseNumber(argument.substr(equals + 1), ms) || code < 1 || code > 255 || ms < 0 || ms > 60000) {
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
