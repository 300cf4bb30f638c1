#include "frame/program/LayoutRunner.h"

#include "frame/program/DesignPlacement.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Paths.h"
#include "plinth/ResourceServer.h"
#include "ui/Colors.h"
#include "ui/ControlTreeText.h"
#include "ui/Frame.h"
#include "ui/ImageList.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/TreeView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace frame {
namespace {

using ScreenForge::ExplorerManager;
using ScreenForge::LayoutManager;
using ScreenForge::ObjectType;
using Screen = LayoutManager::Screen;

// The designer page as the pane sees it: it prints what the pane relays and answers the
// editors' resource texts.
class StandInDesigner : public ui::UserControl, public ScreenForge::ILayoutHost {
public:
    // Keeps a reference to the stream, which has to outlive the designer and the pane inside it.
    explicit StandInDesigner(std::ostream& out) : m_out(out) {}
    std::string typeName() const override { return "Designer"; }
    // The type is printed as its number, unlike the --node step, which takes it by name.
    void NewNode(ObjectType type, const std::string& name, const std::string& parentName, float X, float Y) override {
        m_out << "NewNode " << static_cast<int>(type) << " \"" << name << "\" " << parentName << " "
              << ScreenForge::Layout::positionText(X, Y) << "\n";
    }
    void ClickControl(const std::string& sourceName) override { m_out << "ClickControl " << sourceName << "\n"; }
    void MoveNode(const std::string& controlName, const std::string& containerName) override {
        m_out << "MoveNode " << controlName << " " << containerName << "\n";
    }
    void ResizeControl() override { m_out << "ResizeControl\n"; }
    void DisplayText(std::string text) override { m_out << "DisplayText " << text << "\n"; }
    // The same server for every call, so whatever one editor loads into it is there for the next.
    std::shared_ptr<plinth::ResourceServer> ResourceServer() override { return m_server; }
    std::string ResourceBase() override { return os::programFolder() + "\\EditorResources"; }

private:
    std::ostream& m_out;
    std::shared_ptr<plinth::ResourceServer> m_server = std::make_shared<plinth::ResourceServer>();
};


// FROM>TO[+ctrl]
struct TreeDrag {
    std::string from;
    std::string to;
    // Set by the "+ctrl" suffix; effect() and drop() turn it into the shift state kShiftCtrl.
    bool ctrl = false;
};

// Splits at the first '>' after taking off the suffix: "A>B+ctrl" gives from "A", to "B" and ctrl
// set, and "A>B>C" gives to "B>C". False when there is no arrow or either side is empty. The drag
// may be partly filled by then, so a caller must not use it after a false.
bool parseTreeDrag(std::string_view text, TreeDrag& drag) {
    constexpr std::string_view kCtrl = "+ctrl";
    // The suffix goes before the arrow is looked for; otherwise it would end up in the target's
    // key, and "A>+ctrl" would pass with "+ctrl" as its target instead of failing for an empty
    // one.
    if (text.size() > kCtrl.size() && text.substr(text.size() - kCtrl.size()) == kCtrl) {
        drag.ctrl = true;
        text.remove_suffix(kCtrl.size());
    }
    const auto arrow = text.find('>');
    if (arrow == std::string_view::npos || arrow == 0 || arrow + 1 == text.size())
        return false;
    drag.from = std::string(text.substr(0, arrow));
    drag.to = std::string(text.substr(arrow + 1));
    return true;
}

// A node kind by its type name; None for any other text.
ObjectType nodeTypeNamed(std::string_view name) {
    // Tries each value from anApplication to aLabel, both included, so a kind numbered outside
    // these two cannot be named in a step.
    for (int value = static_cast<int>(ObjectType::anApplication); value <= static_cast<int>(ObjectType::aLabel); ++value) {
        const auto type = static_cast<ObjectType>(value);
        if (ScreenForge::ExplorerDefs::NodeTypeName(type) == name)
            return type;
    }
    return ObjectType::None;
}

// The designer's parts joined as one working set, with one method for each kind of step. Methods
// that return a bool use false for a kind they do not know; other failures come as raised errors,
// which the run traps.
class Session {
public:
    explicit Session(std::ostream& out) : m_out(out), m_designer(std::make_shared<StandInDesigner>(out)) {
        // The pane is a child of the designer and fills it, so printing the designer's control
        // tree at the end shows the pane and all it holds.
        m_designer->Move(0, 0, LayoutRunner::kPaneWidth, LayoutRunner::kPaneHeight);
        m_pane = m_designer->add<ScreenForge::Layout>("Layout");
        m_pane->Move(0, 0, LayoutRunner::kPaneWidth, LayoutRunner::kPaneHeight);
        // The manager gets its pane first, because the explorer is then set up with both the tree
        // and this manager.
        m_manager->Init(m_pane);
        auto images = std::make_shared<ui::ImageList>();
        for (const char* image : {"Root", "Sequence", "Slider", "Application", "Label", "CyclicOption", "Frame",
                                  "PictureBox", "Command", "TabStrip", "Parameter", "lt"})
            images->Add(image);
        m_tree->setImageList(images);
        m_explorer->Init(m_tree, m_manager);
    }

    // False for a kind the explorer does not know. The first node makes the root.
    bool node(const std::string& argument) {
        const auto arrow = argument.find('>');
        const ObjectType type = nodeTypeNamed(argument.substr(0, arrow));
        // Tested before anything is touched: an argument without an arrow or with an unknown type
        // leaves the tree as it was, without even a root.
        if (arrow == std::string::npos || type == ObjectType::None)
            return false;
        // The root has to be there before the parent is looked up, since the first node's argument
        // can name only the root as its parent.
        if (m_tree->Nodes()->Count() == 0)
            m_explorer->NewRoot(ScreenForge::ExplorerDefs::kRootKey);
        // As the designer's popup menu adds it: under the selected node.
        m_tree->setSelectedItem(m_tree->Nodes()->Item(argument.substr(arrow + 1)));
        const auto made = m_explorer->MnuPopupAddNode(type);
        m_out << "node " << made->key() << "\n";
        return true;
    }

    // A list key ("CL 1") is a command of the device's function list; Ctrl counts for tree keys only.
    int32_t effect(const TreeDrag& drag) {
        const auto target = m_tree->Nodes()->find(drag.to);
        if (ScreenForge::ExplorerDefs::KeyOrigin(drag.from) == ObjectType::aList)
            return m_explorer->ListItemDragOverEffect(drag.from, target);
        return m_explorer->TreeNodeDragOverEffect(drag.from, target, drag.ctrl ? ExplorerManager::kShiftCtrl : 0);
    }

    // As the designer does: only where the drag-over effect allows it.
    void drop(const TreeDrag& drag) {
        // The effect is worked out with the same shift state as the drop below, so the answer
        // printed is the one that decides.
        const int32_t allowed = effect(drag);
        m_out << "effect " << allowed << "\n";
        if (allowed != ExplorerManager::kDropNone)
            m_explorer->DragDropWithinTree(drag.from, m_tree->Nodes()->Item(drag.to),
                                           drag.ctrl ? ExplorerManager::kShiftCtrl : 0);
    }

    void follow(const TreeDrag& drag) {
        // A null result means the explorer moved no node, and is printed as "now nothing".
        const auto moved = m_explorer->NodeMoveWithoutControl(drag.from, drag.to);
        m_out << "now " << (moved ? moved->key() + " under " + moved->parent()->key() : std::string("nothing")) << "\n";
    }

    // Two ways to take something away: from the tree, where the explorer deletes the node, or
    // directly at the manager, which needs the screen as well. For an application's key that
    // screen is the application's own; for a key that no screen answers to it is null.
    void remove(const std::string& key, bool fromTree) {
        if (fromTree)
            m_explorer->DeleteNode(m_tree->Nodes()->Item(key));
        else
            m_manager->RemoveControl(key, screenOf(key));
    }

    // As a click in the explorer shows them: the node's screen first.
    void rows(const std::string& key) {
        const auto node = m_tree->Nodes()->Item(key);
        const auto application = m_explorer->myApplication(node);
        m_manager->SelectControl(key, application ? application->key() : std::string());
        // The properties come as one flat list counted from 1, caption and value in turn. Five
        // items print as (1, 2), (3, 4) and 5 with an empty value.
        const auto items = m_manager->ControlProperties(node);
        for (long i = 1; i <= items->Count(); i += 2)
            m_out << "  " << items->Item(i).toString() << " | "
                  << (i + 1 <= items->Count() ? items->Item(i + 1).toString() : std::string()) << "\n";
    }

    // "A=Pump" makes the screen A titled Pump; a bare "A" uses the key as its title too.
    void app(const std::string& argument) {
        const auto equals = argument.find('=');
        const std::string key = argument.substr(0, equals);
        m_manager->NewVisualization(key, equals == std::string::npos ? key : argument.substr(equals + 1));
        // Noted only after the manager made the screen: if that raises, later controls without a
        // container still go to the previous application.
        m_lastApp = key;
    }

    // False for a kind the runner does not know.
    bool add(const DesignPlacement& p) {
        // Without a container the control goes on the screen of the last --app step; with one, on
        // the screen that holds the container, whichever application came last.
        const std::string appKey = p.container.empty() ? m_lastApp : screenKeyOf(p.container);
        const Screen screen = m_manager->Visualizations().Item(appKey);
        // Resolved before the kind is looked at, so a container that does not exist raises even
        // when the kind is unknown too, and the run reports a failed step and goes on.
        const com::Variant container = containerOf(*screen, p.container);
        if (p.kind == "Parameter")
            m_manager->NewParameter(p.key, p.key, screen, container, p.x, p.y);
        else if (p.kind == "Sequence")
            m_manager->NewCommandButton(p.key, p.key, screen, container, p.x, p.y);
        else if (p.kind == "Frame")
            m_manager->NewFrame(p.key, p.key, screen, container, p.x, p.y);
        else if (p.kind == "Label")
            m_manager->NewLabel(p.key, p.key, screen, container, p.x, p.y);
        else if (p.kind == "PictureBox")
            m_manager->NewPictureBox(p.key, p.key, screen, container, p.x, p.y, {});
        else if (p.kind == "CyclicOption")
            m_manager->NewCheckBox(p.key, p.key, kCyclicText, screen, container, p.x, p.y);
        else if (p.kind == "Slider")
            m_manager->NewSlider(p.key, p.key, screen, container, p.x, p.y);
        else if (p.kind == "TabStrip")
            m_manager->NewTabStrip(p.key, p.key, screen);
        else
            return false;
        return true;
    }

    // "KEY:APP" is cut at the first colon; without one the manager gets an empty application key.
    void select(const std::string& argument) {
        const auto colon = argument.find(':');
        m_manager->SelectControl(argument.substr(0, colon),
                                 colon == std::string::npos ? std::string() : argument.substr(colon + 1));
    }

    // Collections are walked from 1 to Count, as they count from 1. Each control is printed as
    // key=name, which shows where the key it is filed under and the control's own name differ.
    void print() {
        if (m_tree->Nodes()->Count() > 0) {
            m_out << "Tree:\n";
            for (const auto& root : m_tree->Nodes()->roots())
                printNode(*root, "  ");
        }
        m_out << ui::ControlTreeText(*m_designer, {.geometry = true});
        m_out << "Current screen: " << (m_pane->Visualization() ? m_pane->Visualization()->Key() : "none") << "\n";
        const std::pair<const char*, LayoutManager::Controls*> collections[] = {
            {"Frames", &m_manager->Frames()},           {"TextBoxes", &m_manager->TextBoxes()},
            {"Sliders", &m_manager->Sliders()},         {"PictureBoxes", &m_manager->PictureBoxes()},
            {"CommandButtons", &m_manager->CommandButtons()}, {"CheckBoxes", &m_manager->CheckBoxes()},
            {"TabStrips", &m_manager->TabStrips()},     {"Labels", &m_manager->Labels()},
        };
        m_out << "Visualizations:";
        for (long i = 1; i <= m_manager->Visualizations().Count(); ++i)
            m_out << " " << m_manager->Visualizations().KeyOf(i);
        m_out << "\n";
        for (const auto& [name, collection] : collections) {
            m_out << name << ":";
            for (long i = 1; i <= collection->Count(); ++i)
                m_out << " " << collection->KeyOf(i) << "=" << collection->Item(i)->name();
            m_out << "\n";
        }
    }

private:
    static constexpr const char* kCyclicText = LayoutManager::kCyclicText;

    // Depth first, two more blanks for each level, so the indentation alone shows the parent of a
    // node.
    void printNode(const ui::Node& node, const std::string& indent) {
        m_out << indent << node.key() << " \"" << node.text() << "\" " << node.image()
              << (node.foreColor() == ui::kColorGrayText ? " grey" : "") << "\n";
        for (const auto& child : node.childNodes())
            printNode(*child, indent + "  ");
    }

    // The application of a key: itself, or the screen whose controls answer to it.
    Screen screenOf(const std::string& key) {
        // Application keys are tried first, so a key that is both an application's and a control's
        // means the application. Among controls the first screen that answers wins; null when none
        // does.
        auto& screens = m_manager->Visualizations();
        if (auto* screen = screens.Find(key))
            return *screen;
        for (const auto& screen : screens)
            if (screen->MyWrapper(key))
                return screen;
        return nullptr;
    }

    // Raises instead of returning an empty key, so the failed step names the container that was
    // not found.
    std::string screenKeyOf(const std::string& key) {
        const Screen screen = screenOf(key);
        if (!screen)
            com::raise(com::err::SubscriptOutOfRange, "layout", "No screen holds " + key);
        return screen->Key();
    }

    // A designed frame, a tab's frame, or the screen itself.
    static com::Variant containerOf(ScreenPlayer::Visualization& screen, const std::string& key) {
        if (key.empty() || key == screen.Key())
            return com::Variant(std::static_pointer_cast<ui::Control>(screen.shared_from_this()));
        // A tab has no wrapper of its own name: its key leads to a wrapper whose control is named
        // differently, and that wrapper gives the frame of the tab. When the names agree, the
        // control itself is the container.
        auto wrapper = com::required(screen.MyWrapper(key), "layout", "No control " + key);
        if (wrapper->Control()->name() != key)
            return com::Variant(std::static_pointer_cast<ui::Control>(wrapper->FrameForTab(key)));
        return com::Variant(wrapper->Control());
    }

    std::ostream& m_out;
    std::shared_ptr<StandInDesigner> m_designer;
    std::shared_ptr<ScreenForge::Layout> m_pane;
    std::shared_ptr<LayoutManager> m_manager = std::make_shared<LayoutManager>();
    std::shared_ptr<ui::TreeView> m_tree = std::make_shared<ui::TreeView>();
    // Last, so it goes first and empties the tree while tree and manager are still there.
    std::shared_ptr<ExplorerManager> m_explorer = std::make_shared<ExplorerManager>();
    // Written by app() alone and read by add() when the step names no container.
    std::string m_lastApp;
};

} // namespace

LayoutRunner::LayoutRunner(std::vector<std::string> steps, std::ostream& out) : m_steps(std::move(steps)), m_out(out) {}

std::string LayoutRunner::usage() {
    return "  --app KEY=TITLE                       a new screen for the application (NewVisualization)\n"
           "  --add KIND:KEY[@X,Y][>CONTAINER]      a designed control: Parameter, Sequence, Frame, Label, PictureBox,\n"
           "                                        CyclicOption, Slider or TabStrip, on the last application's screen\n"
           "                                        or in the container (an application, a frame or a tab)\n"
           "  --select KEY[:APP]                    the designer selects the control (Root: no screen shown)\n"
           "  --remove KEY                          the control, or the application's whole screen, goes\n"
           "  --node TYPE>KEY                       a new tree node of the type name (Application, Frame, Parameter,\n"
           "                                        Sequence, Command, CyclicOption, Slider, PictureBox, TabStrip,\n"
           "                                        Label) under the node KEY, as the popup menu adds it; the first\n"
           "                                        one makes the root Root\n"
           "  --effect KEY>KEY[+ctrl]               the drag-over effect of the node (or list key \"CL n\") over a node\n"
           "  --drop KEY>KEY[+ctrl]                 the node dropped on the other, when the effect allows it\n"
           "  --follow KEY>KEY                      the tree follows a control moved on the screen into the other\n"
           "  --delete KEY                          the node with its subtree and their controls\n"
           "  --rows KEY                            the node's property rows, its screen shown first\n";
}

// Returns 0 when all steps went through, 1 when at least one raised an error, and 2 for a
// malformed step or an unknown kind, which ends the run at once. The steps before it have already
// taken effect and been printed.
int LayoutRunner::run() {
    Session session(m_out);
    int code = 0;
    // A name added here also needs its branch in the trapped call below, because whatever no
    // branch matches is run as --rows.
    static const std::vector<std::string> kSteps = {"--app",    "--add",    "--select", "--remove", "--node",
                                                    "--effect", "--drop",   "--follow", "--delete", "--rows"};
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const std::string& kind = m_steps[i];
        if (i + 1 >= m_steps.size() || std::find(kSteps.begin(), kSteps.end(), kind) == kSteps.end()) {
            m_out << "unknown step: " << kind << "\n";
            return 2;
        }
        // Moves on to the argument, and the loop's own increment then reaches the next name: with
        // four entries, i is 0 and then 2 at the top of the loop.
        const std::string& argument = m_steps[++i];
        DesignPlacement placement;
        TreeDrag drag;
        const bool dragStep = kind == "--effect" || kind == "--drop" || kind == "--follow";
        // Arguments are parsed before the echo and outside the trap, so bad syntax ends the run
        // with 2 and does not count as a failed step. --follow refuses "+ctrl", as follow() has no
        // shift state to pass on.
        if ((kind == "--add" && !DesignPlacement::parse(argument, placement)) ||
            (dragStep && (!parseTreeDrag(argument, drag) || (kind == "--follow" && drag.ctrl)))) {
            m_out << "unknown step: " << kind << " " << argument << "\n";
            return 2;
        }
        m_out << kind << " " << argument << "\n";
        bool known = true;
        // When the step raises, known keeps its true, so an error is never also reported as an
        // unknown kind.
        auto error = com::trap([&] {
            if (kind == "--app")
                session.app(argument);
            else if (kind == "--add")
                known = session.add(placement);
            else if (kind == "--select")
                session.select(argument);
            else if (kind == "--remove" || kind == "--delete")
                session.remove(argument, kind == "--delete");
            else if (kind == "--node")
                known = session.node(argument);
            else if (kind == "--effect")
                m_out << "effect " << session.effect(drag) << "\n";
            else if (kind == "--drop")
                session.drop(drag);
            else if (kind == "--follow")
                session.follow(drag);
            else
                session.rows(argument);
        });
        if (!known) {
            m_out << "unknown kind: " << (kind == "--node" ? argument : placement.kind) << "\n";
            return 2;
        }
        if (error) {
            m_out << "failed step: " << kind << " " << argument << ": " << error->description() << " ("
                  << error->number() << ")\n";
            // Kept to the end: later successful steps do not set it back to 0.
            code = 1;
        }
    }
    session.print();
    return code;
}

} // namespace frame
