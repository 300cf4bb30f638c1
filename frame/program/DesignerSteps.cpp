/*
 * Carries out scripted steps on a designer page, through its explorer manager or by simulated
 * mouse, key and drag input, and writes down what came of them. A caller asks handles() first,
 * since run() relies on the designer being there. run() takes a snapshot, lets runStep() pass the
 * step to the method for its kind, takes another and appends the differences to m_report after the
 * step's own lines. That text gathers over steps until takeReport() empties it. m_lastApp also
 * carries over between steps, as the default parent for add().
 */
#include "frame/program/DesignerSteps.h"

#include "frame/program/DesignPlacement.h"
#include "frame/program/ProjectFolder.h"
#include "frame/program/PageDriver.h"

#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/ToolBox.h"
#include "ScreenPlayer/Visualization.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Frame.h"
#include "ui/ListBox.h"
#include "ui/ListItem.h"
#include "ui/ListItemCollection.h"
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
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

namespace frame {

namespace {

using ScreenForge::ObjectType;

// The shift state that dragNode() passes along with the drag when the step asks for Ctrl.
constexpr int16_t kDesignerStepsCtrlMask = 2;
// Long enough for the screen's once-a-second look at the selected control's size.
constexpr int64_t kResizeWatchMs = 2100;

// Picks the popup item of a name and keeps what the menu offered.
struct MenuPick : ui::PopupMenuSink {
    // The full item name to look for; menu() puts the "mnuPopup" prefix in front of the step's
    // word.
    std::string pick;
    std::string offered;
    bool picked = false;
    std::shared_ptr<ui::Menu> OnPopupMenu(const ui::Menu&, const std::vector<std::shared_ptr<ui::Menu>>& items) override {
        std::shared_ptr<ui::Menu> chosen;
        // Goes through all the items even after a match, so that offered lists the whole menu for
        // the error text of menu().
        for (const auto& item : items) {
            offered += (offered.empty() ? "" : " ") + item->name();
            if (item->name() == pick)
                chosen = item;
        }
        // Without a match the menu gets a null choice, and menu() reads this flag once the mouse
        // events are done.
        picked = chosen != nullptr;
        return chosen;
    }
};

// Exact, case-sensitive lookup of the kinds that --add may create. An application is not among
// them, as it has its own step, so "Application" gives None and add() refuses it.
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
    // For an integer type the conversion stops at a decimal point, so "1.5" fails the end check
    // below, and a number too large for the type comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Stream formatting drops the trailing zeros that std::to_string would print: 1200 gives "1200",
// not "1200.000000". It keeps six significant digits.
std::string twipsText(float value) {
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

// For a page that is no designer the cast gives null; handles() then refuses each step and
// reportChanges() just runs what it is given.
DesignerSteps::DesignerSteps(const std::shared_ptr<ui::UserControl>& page)
    : m_designer(std::dynamic_pointer_cast<ScreenForge::Designer>(page)) {}

// Decides whether a step belongs to the designer or is left to the page's ordinary handling. For
// most kinds the kind alone decides, and a bad key or number only comes out as an error in run().
bool DesignerSteps::handles(const PageStep& step) const {
    if (!m_designer)
        return false;
    // Claimed only for one of the property list's editors. This is also what lets typeInto() use
    // the editor it looks up without testing it for null.
    if (step.kind == "type")
        return editorNamed(step.control.name) != nullptr;
    if (step.kind == "app" || step.kind == "add" || step.kind == "select" || step.kind == "remove" ||
        step.kind == "menu" || step.kind == "hold" || step.kind == "palette" || step.kind == "function" ||
        step.kind == "key" || isListStep(step.kind))
        return true;
    // A tree drag, a click or a resize names a node's key; the page's own controls keep theirs.
    const bool named = step.kind == "click" || step.kind == "resize" ||
                       (step.kind == "drag" && step.shape == PageStep::Shape::Onto);
    return named && m_designer->Explorer->Nodes()->find(step.control.name) != nullptr;
}

// Hands the text over and leaves an empty one, so no line is reported twice.
std::string DesignerSteps::takeReport() { return std::exchange(m_report, {}); }

// Needs a step that handles() accepted. The step's own lines go into the report while it runs, so
// they come before the differences; a failed step sets error and adds no differences.
bool DesignerSteps::run(const PageStep& step, std::string& error) {
    const Snapshot before = snapshot();
    if (!runStep(step, error))
        return false;
    report(before, snapshot());
    return true;
}

// The same bracket of two snapshots as in run(), around a step that some other code carries out.
// Without a designer the step still runs, only unreported, and its result is passed on unchanged
// in both cases.
bool DesignerSteps::reportChanges(const std::function<bool()>& step) {
    if (!m_designer)
        return step();
    const Snapshot before = snapshot();
    if (!step())
        return false;
    report(before, snapshot());
    return true;
}

// Picks the method by the step's kind; the kinds "app", "select" and "remove" are done here. The
// explorer manager is checked before anything else, as creating and deleting nodes goes through
// it.
bool DesignerSteps::runStep(const PageStep& step, std::string& error) {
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
    if (step.kind == "palette")
        return palette(step.text, error);
    if (step.kind == "function")
        return function(step.text, error);
    if (step.kind == "drag")
        return dragNode(step, error);
    if (step.kind == "click" || step.kind == "resize" || step.kind == "key")
        return screenStep(step, error);
    if (step.kind == "app") {
        // "Shop=My Shop" gives the key "Shop" and the title "My Shop". With no equals sign
        // substr(0, npos) takes the whole text, so "Shop" becomes both key and title.
        const auto equals = step.text.find('=');
        const std::string key = step.text.substr(0, equals);
        const std::string title = equals == std::string::npos ? key : step.text.substr(equals + 1);
        // com::trap turns an error raised by the designer into a value, so it ends up in the
        // step's error text instead of leaving run() as an exception.
        if (const auto failure = com::trap([&] {
                const auto node = explorer->NewNode(ObjectType::anApplication, nodes->find("Root"),
                                                    ScreenForge::ExplorerManager::kChild, key, title, 0, 0);
                designer.SelectNode(node);
            })) {
            error = "--app " + step.text + ": " + failure->description();
            return false;
        }
        designer.setModified(true);
        // Remembered only once the node exists, for later --add steps that name no container.
        m_lastApp = key;
        return true;
    }
    // Only "select" and "remove" get this far. The first carries its key as the control's name,
    // the second as plain text.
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
    // Removing a node changes the design, so the flag is set; selecting only changes what the
    // property list shows, so its rows are reported instead.
    if (step.kind == "remove")
        designer.setModified(true);
    else
        reportRows();
    return true;
}

// Creates a control's node under its container and selects it. "Label:Title@10,20>Box" makes a
// Label with the key Title at 10,20 under the node Box; without a point it goes to 0,0.
bool DesignerSteps::add(const std::string& argument, std::string& error) {
    DesignPlacement placement;
    // A text that does not parse and a kind that is not known both end up as None, so one message
    // covers the two.
    const ObjectType type = DesignPlacement::parse(argument, placement) ? kindOf(placement.kind) : ObjectType::None;
    if (type == ObjectType::None) {
        error = "--add takes KIND:KEY[@X,Y][>CONTAINER] of a designed kind: " + argument;
        return false;
    }
    auto& designer = *m_designer;
    // With no container named, the last --app node is tried. If there was none, or it has since
    // been removed, the lookup finds nothing and the root's last child takes its place.
    auto parent = designer.Explorer->Nodes()->find(placement.container.empty() ? m_lastApp : placement.container);
    // An application made another way (the popup menu, a load) counts as the last one too.
    if (!parent && placement.container.empty())
        if (const auto root = designer.Explorer->Nodes()->find("Root"); root && root->children() > 0)
            parent = root->childNodes().back();
    // A container that was named but does not exist lands here too: the fallback above applies
    // only when none was named.
    if (!parent) {
        error = "the explorer has no node to hold " + placement.key;
        return false;
    }
    // The key is passed twice, as key and as title, because the step has no title of its own.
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

// The four kinds with their own argument forms leave first; what remains, "row" and "hscroll",
// shares the whole-number check below.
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
        // Reads the position back from the list, so the report shows where it really stands and
        // not just the number asked for.
        m_report += "hscroll = " + std::to_string(designer.Properties->horizontalScrollPosition()) + "\n";
        return true;
    }
    if (!designer.Properties->clickItem(number)) {
        error = "the property list has no row " + step.text;
        return false;
    }
    // Clicking a row can bring up an editor over the list, and this tells which one is shown and
    // where. The rows themselves are reported by the steps that may change a value.
    reportEditors();
    return true;
}

// Replaces the content of a shown editor through simulated typing, then lists the rows so that the
// outcome of the list's checks can be read.
bool DesignerSteps::typeInto(const PageStep& step, std::string& error) {
    const auto editor = editorNamed(step.control.name);
    // An editor is shown only while a fitting row is active, so a --row step normally comes before
    // this one.
    if (!editor->visible() || !ui::UserInput::focus(*editor)) {
        error = step.control.name + " is not shown";
        return false;
    }
    // A user types over what the editor shows, then clicks back into the list (its checks run).
    if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(editor)) {
        // Selecting the whole text makes the first typed character replace it; otherwise the new
        // text would be mixed with the old.
        box->setSelStart(0);
        box->setSelLength(static_cast<int32_t>(box->text().size()));
    } else if (const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(editor);
               combo && combo->style() != ui::ComboBox::kDropdownList) {
        // Only a combo box with a text of its own to edit is emptied. In a dropdown list the
        // typing has to pick one of the entries.
        combo->setText("");
    }
    ui::UserInput::type(*editor, step.text);
    // Moving the focus is what makes the editor lose it; without this step the typed text would
    // not be taken over before the rows are listed.
    ui::UserInput::focus(*m_designer->Properties);
    reportRows();
    return true;
}

bool DesignerSteps::browse(const std::string& answer, std::string& error) {
    auto& designer = *m_designer;
    // The button has to be on a row already, so the row with the path is clicked in an earlier
    // step.
    if (!designer.PathCmd->visible()) {
        error = "no row shows the path button";
        return false;
    }
    // Stays empty for "cancel", which the dialog's chooser hands back as no choice.
    std::optional<std::string> chosen;
    if (answer != "cancel")
        chosen = std::filesystem::absolute(ProjectFolder::expand(answer)).string();
    // Set before the click, because the dialog asks for its answer while the click is being
    // handled. The answer is captured by value.
    ui::CommonDialog::setChooser([chosen](const ui::CommonDialog::Request&) { return chosen; });
    ui::UserInput::click(*designer.PathCmd);
    // Taken away again, or a later file dialog would get this step's answer.
    ui::CommonDialog::setChooser({});
    reportRows();
    return true;
}

bool DesignerSteps::rename(const std::string& argument, std::string& error) {
    auto& designer = *m_designer;
    // The first equals sign divides the argument, so the new text may contain more of them:
    // "A=x=y" gives node A the text "x=y".
    const auto equals = argument.find('=');
    const auto node = equals == std::string::npos ? nullptr : designer.Explorer->Nodes()->find(argument.substr(0, equals));
    if (!node) {
        error = "--rename takes KEY=TEXT of a node in the explorer: " + argument;
        return false;
    }
    // editLabel() is given the tree and not a node, so the node to edit must be the selected one.
    designer.SelectNode(node);
    const bool renamed = ui::UserInput::editLabel(*designer.Explorer, argument.substr(equals + 1));
    // A label that the designer refuses is a result and not a failed step. The node's text is read
    // after the edit, so a refusal shows the text that stayed.
    m_report += std::string(renamed ? "renamed: " : "refused: ") + node->text() + "\n";
    return true;
}

// Moves the band as two mouse drags. For a band at 100 and an argument of "200,300", the first
// drag makes it 200 + 300 - 100 = 400 wide, which puts the right edge at 500; the second brings
// the left edge to 200 and leaves a width of 300.
bool DesignerSteps::moveBand(const std::string& argument, std::string& error) {
    auto& band = *m_designer->ZoomPicture;
    const auto comma = argument.find(',');
    float left = 0;
    float width = 0;
    if (comma == std::string::npos || !parseStepNumber(std::string_view(argument).substr(0, comma), left) ||
        !parseStepNumber(std::string_view(argument).substr(comma + 1), width) || width < 0) {
        error = "--band takes LEFT,WIDTH in twipsText: " + argument;
        return false;
    }
    // The user drags the right edge first, then the left edge to its place.
    if (!ui::UserInput::resize(band, left + width - band.left(), band.height()) ||
        !ui::UserInput::dragLeftEdge(band, left)) {
        error = "the band does not take the mouse";
        return false;
    }
    // Place and width are read back from the band, so any limit the designer sets on the drag
    // shows in the report.
    m_report += "band at " + twipsText(band.left()) + ", " + twipsText(band.width()) + " wide\n";
    return true;
}

// Without an equals sign the whole argument is the name and the text is empty. The step succeeds
// whether or not the value could be adjusted; the report gives the answer, with the text as it
// stands after the call.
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
    // The collection counts from 1, and both columns have to exist before their headers are read.
    if (headers.Count() >= 2)
        m_report += "header: " + headers.Item(1)->text() + " | " + headers.Item(2)->text() + "\n";
    for (const auto& item : *list.ListItems())
        m_report += std::to_string(item->index()) + " " + item->text() + " = " + item->subItem(1) + "\n";
    // There may be no selected node, as after a removal, so it is tested before its key is used.
    const auto node = m_designer->Explorer->selectedItem();
    if (node && ScreenForge::ExplorerDefs::NodeTypeOfKey(node->key()) == ScreenForge::ObjectType::aCommand)
        m_report += "Tag = " + node->tag() + "\n";
}

void DesignerSteps::reportEditors() {
    auto& designer = *m_designer;
    // Wider than the set in editorNamed(): the month view and the path button can be shown over a
    // row, but a "type" step cannot write to them.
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
        // Each sort of editor keeps its value elsewhere, hence the casts. The path button matches
        // none of them and is reported with an empty text.
        if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(editor))
            text = box->text();
        else if (const auto combo = std::dynamic_pointer_cast<ui::ComboBox>(editor))
            text = combo->text();
        else if (const auto month = std::dynamic_pointer_cast<ui::MonthView>(editor))
            text = com::CStr(com::Variant(month->value()));
        m_report += std::string(name) + " at " + twipsText(editor->left()) + ", " + twipsText(editor->top()) + ", " +
                    twipsText(editor->width()) + " x " + twipsText(editor->height()) + ": \"" + text + "\"\n";
    }
    if (!shown)
        m_report += "no editor\n";
}

// Compares with the name each control itself carries and returns null for any other name, which
// handles() takes to mean that the step is not for the designer.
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

// Right-clicks the node's line in the tree and lets a MenuPick answer the popup menu. It fails
// when the node shows on no line or the menu lacks the item.
bool DesignerSteps::menu(const std::string& argument, std::string& error) {
    const auto equals = argument.find('=');
    const auto node = m_designer->Explorer->Nodes()->find(argument.substr(0, equals));
    if (equals == std::string::npos || !node) {
        error = "--menu takes KEY=ITEM of a node of the explorer: " + argument;
        return false;
    }
    // The node's line, as the user sees it.
    auto& tree = *m_designer->Explorer;
    // Scrolled into sight before the lines are probed, because the hit test can only find what the
    // tree shows.
    node->EnsureVisible();
    float y = -1;
    // Probes the middle of each line: with a line height of 240 these are 120, 360, 600 and so on.
    // The loop ends as soon as y is set.
    for (float at = tree.lineHeight() / 2; at < tree.height() && y < 0; at += tree.lineHeight())
        if (tree.HitTest(0, at) == node)
            y = at;
    if (y < 0) {
        error = "--menu: the node " + node->key() + " shows on no line of the explorer";
        return false;
    }
    auto sink = std::make_shared<MenuPick>();
    sink->pick = "mnuPopup" + argument.substr(equals + 1);
    // Has to be in place before the mouse events, since the menu opens and is answered while they
    // are handled.
    ui::PopupMenuSink::setSink(sink);
    ui::UserInput::mouseDown(tree, 2, 0, 0, y);
    ui::UserInput::mouseUp(tree, 2, 0, 0, y);
    // Also true when no menu opened at all; the list of offered items is then empty.
    if (!sink->picked) {
        error = "--menu: the popup menu of " + node->key() + " offers " + sink->offered;
        return false;
    }
    return true;
}

// Keeps a key pressed for a given time: "39=500" holds code 39 for half a second. Codes run from 1
// to 255, and the time is limited to a minute.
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
    // Waits in the message loop and not by blocking the thread, so that the designer can go on
    // working while the key is down.
    os::MessageLoop::current().sleep(static_cast<int64_t>(ms));
    ui::UserInput::keyUp(catcher, key);
    return true;
}

// Describes the tree and the screens as texts by key, so report() can find changes by comparing
// strings. Nothing in the designer is touched.
DesignerSteps::Snapshot DesignerSteps::snapshot() const {
    Snapshot shot;
    const auto& designer = *m_designer;
    // A std::function because the lambda calls itself for the child nodes, which a plain auto
    // lambda could not do by name.
    const std::function<void(const std::vector<std::shared_ptr<ui::Node>>&, const std::string&)> walk =
        [&](const std::vector<std::shared_ptr<ui::Node>>& nodes, const std::string& parent) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                const auto& node = nodes[i];
                // The second child of Shop with the text Title becomes "Title" in quotes, then: in
                // Shop at 2. As the position is part of the text, a node put in front of its
                // siblings makes those after it count as changed too. Roots get their text only.
                shot.nodes[node->key()] = "\"" + node->text() + "\"" +
                                          (parent.empty() ? "" : " in " + parent + " at " + std::to_string(i + 1));
                walk(node->childNodes(), node->key());
            }
        };
    walk(designer.Explorer->Nodes()->roots(), {});
    if (const auto selected = designer.Explorer->selectedItem())
        shot.selected = selected->key();
    shot.modified = designer.modified();
    // Every application's screen: one not shown keeps its controls, hidden.
    if (designer.Layout)
        for (const auto& pane : designer.Layout->Controls()) {
            // The layout may hold other controls than screens, and these are passed over.
            const auto screen = std::dynamic_pointer_cast<ScreenPlayer::Visualization>(pane);
            if (!screen)
                continue;
            for (const auto& control : screen->Controls()) {
                // Keeps only controls that belong to a node, which is why the tree is walked
                // first.
                if (!shot.nodes.contains(control->name()))
                    continue;
                const auto container = control->container();
                // Place and size are cut to whole numbers, so a shift of less than one unit may
                // leave the text the same. The container is named only when it is not the screen's
                // own frame.
                shot.controls[control->name()] =
                    control->typeName() + " " + std::to_string(static_cast<int>(control->left())) + "," +
                    std::to_string(static_cast<int>(control->top())) + " " +
                    std::to_string(static_cast<int>(control->width())) + "x" +
                    std::to_string(static_cast<int>(control->height())) +
                    (container && container != screen->containerFrame() ? " in " + container->name() : "");
                // Both must be visible: a control on a hidden screen may still be marked visible
                // itself.
                if (screen->visible() && control->visible())
                    shot.shown.insert(control->name());
            }
        }
    return shot;
}

// One line per changed node and control ("+" made, "-" gone, "~" changed), then the selection
// when it moved and the modified flag.
void DesignerSteps::report(const Snapshot& before, const Snapshot& after) {
    // Compares two maps of the same sort, first for new and changed keys, then for missing ones. A
    // changed entry is written with its new text only, and lines come in key order, as the maps
    // are sorted.
    const auto differences = [&](const char* what, const std::map<std::string, std::string>& was,
                                 const std::map<std::string, std::string>& now) {
        for (const auto& [key, text] : now) {
            const auto it = was.find(key);
            if (it == was.end())
                m_report += std::string(what) + " +" + key + " " + text + "\n";
            else if (it->second != text)
                m_report += std::string(what) + " ~" + key + " " + text + "\n";
        }
        for (const auto& [key, text] : was)
            if (!now.contains(key))
                m_report += std::string(what) + " -" + key + "\n";
    };
    differences("node", before.nodes, after.nodes);
    differences("control", before.controls, after.controls);
    // A control that stays but went out of sight (its application's screen no longer shown), or
    // came back into it.
    for (const auto& [key, text] : after.controls) {
        // A new control already has its "+" line, so only those present in both snapshots are
        // looked at here.
        if (!before.controls.contains(key))
            continue;
        const bool was = before.shown.contains(key);
        const bool is = after.shown.contains(key);
        if (was != is)
            m_report += "control " + key + (is ? " shown" : " hidden") + "\n";
    }
    if (before.selected != after.selected)
        m_report += "selected " + (after.selected.empty() ? std::string("none") : after.selected) + "\n";
    // Written after each successful step, even when the flag did not change.
    m_report += std::string("modified ") + (after.modified ? "True" : "False") + "\n";
}

float DesignerSteps::lineOf(const std::string& key) const {
    auto& tree = *m_designer->Explorer;
    const auto node = tree.Nodes()->find(key);
    if (!node)
        return -1;
    // This may scroll the tree, so a y returned by an earlier call can be out of date afterwards;
    // dragNode() checks for that.
    node->EnsureVisible();
    for (float at = tree.lineHeight() / 2; at < tree.height(); at += tree.lineHeight())
        if (tree.HitTest(0, at) == node)
            return at;
    return -1;
}

std::shared_ptr<ui::Control> DesignerSteps::screenControl(const std::string& key) const {
    // Looks only on the screen the layout currently shows. Without one the result is null, which
    // callers treat like a missing control.
    const auto& screen = m_designer->Layout->Visualization();
    return screen ? PageDriver::find(*screen, ControlName{key}) : nullptr;
}

// ITEM@X,Y[>KEY]: the palette item pressed and dropped at the point of the current screen, or of
// the screen's control of the key.
bool DesignerSteps::palette(const std::string& argument, std::string& error) {
    const auto at = argument.find('@');
    // Looked for only after the at sign, so it always closes the point. In "Slider@100,200>Box"
    // the signs stand at 6 and 14, and the point is the 7 characters between them. Without an
    // arrow the length is far too large and substr() stops at the end of the text.
    const auto arrow = argument.find('>', at == std::string::npos ? 0 : at);
    const auto point = at == std::string::npos ? std::string() : argument.substr(at + 1, arrow - at - 1);
    const auto comma = point.find(',');
    float x = 0;
    float y = 0;
    const auto& toolBox = m_designer->ToolBox;
    const auto item = at == std::string::npos ? nullptr : toolBox->Controls().find(argument.substr(0, at));
    if (!item || comma == std::string::npos || !parseStepNumber(point.substr(0, comma), x) ||
        !parseStepNumber(point.substr(comma + 1), y)) {
        error = "--palette takes ITEM@X,Y[>KEY] of an item of the palette: " + argument;
        return false;
    }
    const auto& screen = m_designer->Layout->Visualization();
    if (!screen) {
        error = "--palette: the designer shows no screen";
        return false;
    }
    // Without a key the drop goes to the frame that holds the screen's controls, and x and y count
    // from there.
    std::shared_ptr<ui::Control> target = screen->containerFrame();
    if (arrow != std::string::npos) {
        target = screenControl(argument.substr(arrow + 1));
        if (!target) {
            error = "--palette: the screen has no control " + argument.substr(arrow + 1);
            return false;
        }
    }
    // The item is picked up at 10,10 inside itself. The step succeeds whatever effect the drop
    // has; the number in the report tells how it was received.
    const int32_t effect = ui::UserInput::oleDrag(*item, 10, 10, {{target, x, y}});
    m_report += "effect " + std::to_string(effect) + "\n";
    return true;
}

// N>KEY: the Functions row of the command number N dragged onto the node's line.
bool DesignerSteps::function(const std::string& argument, std::string& error) {
    const auto arrow = argument.find('>');
    auto& list = *m_designer->Commands;
    const auto& rows = *list.ListItems();
    // Rows count from 1, so 0 can stand for a row not found and also ends the search at the first
    // match.
    long index = 0;
    if (arrow != std::string::npos)
        for (long i = 1; i <= rows.Count() && index == 0; ++i)
            if (rows.Item(i)->text() == argument.substr(0, arrow))
                index = i;
    // Without an arrow there is no node to look up, and -1 leads to the same error as a node that
    // shows on no line.
    const float line = arrow == std::string::npos ? -1 : lineOf(argument.substr(arrow + 1));
    if (index == 0 || line < 0) {
        error = "--function takes N>KEY of a Functions row and a node shown in the explorer: " + argument;
        return false;
    }
    // Must come before topIndex() is read below, since scrolling the row into sight can change it.
    list.EnsureVisible(*rows.Item(index));
    // One row's height is left free above the first shown row. With a row height of 200, top index
    // 3 and index 5 this gives 200 * 3 + 10 = 610, a point just inside the row.
    const float y = list.rowHeight() * static_cast<float>(index - list.topIndex() + 1) + 10;
    const int32_t effect = ui::UserInput::oleDrag(list, 10, y, {{m_designer->Explorer, 10, line}});
    m_report += "effect " + std::to_string(effect) + "\n";
    return true;
}

// KEY>KEY[+ctrl]: a user's drag of a node onto another in the tree, Ctrl held to copy.
bool DesignerSteps::dragNode(const PageStep& step, std::string& error) {
    // Both nodes shown, the target last so that its line stays.
    const float from = lineOf(step.control.name);
    const float onto = lineOf(step.target.name);
    // Showing the target may have scrolled the tree, so the source is looked up again. If its line
    // is no longer the one found first, the drag would start on another node, and the step fails
    // instead.
    if (from < 0 || onto < 0 || lineOf(step.control.name) != from) {
        error = "--drag: " + step.control.name + " and " + step.target.name + " do not both show in the explorer";
        return false;
    }
    const auto& tree = m_designer->Explorer;
    const int16_t shift = step.ctrl ? kDesignerStepsCtrlMask : 0;
    // Both points lie in the same tree, so this is one drag from line to line, with the copy
    // decided by the shift state.
    const int32_t effect = ui::UserInput::oleDrag(*tree, 10, from, {{tree, 10, onto}}, shift);
    m_report += "effect " + std::to_string(effect) + "\n";
    return true;
}

// As on a screen in edit mode: a click on the key's control, its sizing border dragged, or a key
// pressed (to the key catcher, which has the focus while a control is selected).
bool DesignerSteps::screenStep(const PageStep& step, std::string& error) {
    // Handled before the control lookup, because a key goes to the key catcher and names no
    // control.
    if (step.kind == "key") {
        float code = 0;
        if (!parseStepNumber(step.text, code) || code < 1 || code > 255) {
            error = "--key takes a key code: " + step.text;
            return false;
        }
        // The cast drops a fraction: 65.7 passes the range check and is sent as 65.
        ui::UserInput::key(*m_designer->KeyCatcher, static_cast<int16_t>(code));
        return true;
    }
    const auto control = screenControl(step.control.name);
    if (!control) {
        error = "the screen has no control " + step.control.name;
        return false;
    }
    if (step.kind == "click") {
        ui::UserInput::click(*control);
        return true;
    }
    // The pair holds the width first and the height second, in the order resize() takes them.
    const auto size = PageStep::parseSize(step.text);
    if (!size) {
        error = "--resize takes KEY=WxH: " + step.argument;
        return false;
    }
    if (!ui::UserInput::resize(*control, size->first, size->second)) {
        error = "--resize: " + step.control.name + " has no sizing border";
        return false;
    }
    // The screen looks at the selected control's size once a second.
    os::MessageLoop::current().sleep(kResizeWatchMs);
    return true;
}

} // namespace frame
