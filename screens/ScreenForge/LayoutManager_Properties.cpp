/*
 * Lists a node's properties as name and value pairs, and fits a copied control to its source and
 * new container. com::resumeNext wraps the single steps, so a raise ends that step and the next
 * goes on with what is there. ControlProperties picks rows by the kind in the node's key.
 * CopyControlProperties copies the wrapper, converts the position through the frame chains and
 * clamps it last; the order matters, because each stage starts from the position the one before
 * has left.
 */
#include "ScreenForge/LayoutManager.h"

#include "ScreenForge/ExplorerDefs.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Error.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Node.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/Tab.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

namespace ScreenForge {
namespace {

// Resource texts of the row names and kind titles.
constexpr long kNameRow = 1137;
constexpr long kParameterRow = 1138;
constexpr long kBorderRow = 1139;
constexpr long kPathRow = 1140;
constexpr long kApplicationTitle = 1141;
constexpr long kUserLevelRow = 1142;
constexpr long kHelpPathRow = 1143;
constexpr long kTabIndexRow = 1144;
constexpr long kSequenceTitle = 1118;
constexpr long kParameterTitle = 1121;
constexpr long kLabelTitle = 1125;
constexpr long kPictureTitle = 1126;
constexpr long kTabTitle = 1127;
constexpr long kFrameTitle = 1128;

constexpr const char* kContainerFrame = "ContainerFrame";
// Where a copy that ended above its frame's top is put.
constexpr float kTopInFrame = 180;

// A control of the wrong kind raises just as a missing one does, so in a row both cases leave the
// row out.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<ui::Control>& control) {
    return com::required(std::dynamic_pointer_cast<T>(control), "LayoutManager", {});
}

} // namespace

// The list is flat, names at odd positions and values at even ones. A frame with both rows
// readable gives six entries: title, empty text, name label, caption, border label, "True" or
// "False".
std::shared_ptr<com::Collection<com::Variant>> LayoutManager::ControlProperties(
    const std::shared_ptr<ui::Node>& TreeNode) {
    auto rows = std::make_shared<com::Collection<com::Variant>>();
    if (!TreeNode)
        return rows;
    const std::string& key = TreeNode->key();
    Screen shown;
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapper;
    // The screen on display is used, not one found from the node, so application rows describe
    // whatever is shown. It is stored before the wrapper is asked for, so a raise in MyWrapper
    // still leaves it usable.
    com::resumeNext([&] {
        shown = com::required(Layout(), "LayoutManager", {})->Visualization();
        if (shown)
            wrapper = shown->MyWrapper(key);
    });
    const auto add = [&](com::Variant value) { rows->Add(std::move(value)); };
    const auto header = [&](const std::string& title) {
        add(com::Variant("(" + title + ")"));
        add(com::Variant(std::string()));
    };
    // A row whose value cannot be read is left out; the rows after it still come.
    const auto row = [&](const std::string& name, auto&& value) {
        // The value is a callable so that it is read inside the guard, and before the name is
        // added. A name added first would lose its partner when the read raises and shift the
        // pairs after it.
        com::resumeNext([&] {
            com::Variant read = value();
            add(com::Variant(name));
            add(std::move(read));
        });
    };
    const auto text = [](std::string value) { return com::Variant(std::move(value)); };
    const auto control = [&]() { return com::required(MyControl(key), "LayoutManager", {}); };

    switch (ExplorerDefs::NodeTypeOfKey(key)) {
    case ObjectType::anApplication: {
        header(resourceText(kApplicationTitle));
        const auto screen = [&]() { return com::required(shown, "LayoutManager", {}); };
        row(resourceText(kNameRow), [&] { return text(screen()->Title()); });
        row(resourceText(kUserLevelRow),
            [&] { return text(StandardVisualizationDefs::UserLevelName(static_cast<int32_t>(screen()->UserLevel()))); });
        row(resourceText(kHelpPathRow), [&] { return text(screen()->HelpPath()); });
        row("Operating Mode", [&] {
            return text(StandardVisualizationDefs::OperatingModeName(static_cast<int32_t>(screen()->OperatingMode())));
        });
        break;
    }
    case ObjectType::aFrame:
        header(resourceText(kFrameTitle));
        row(resourceText(kNameRow), [&] { return text(as<ui::Frame>(control())->caption()); });
        row(resourceText(kBorderRow),
            [&] { return text(as<ui::Frame>(control())->borderStyle() == 1 ? "True" : "False"); });
        break;
    case ObjectType::aParameter: {
        header(resourceText(kParameterTitle));
        // MyControl would give the value box alone, while these rows also need the label and the
        // comment.
        const auto parts = [&]() { return com::required(wrapper, "LayoutManager", {}); };
        row(resourceText(kNameRow), [&] { return text(com::required(parts()->Label(), "LayoutManager", {})->toolTipText()); });
        row(resourceText(kParameterRow),
            [&] { return text(com::required(parts()->TextBox(), "LayoutManager", {})->tag()); });
        row(resourceText(kLabelText), [&] {
            // The screen appends a colon to the label; a one-character label is taken as that colon.
            std::string label = com::required(parts()->Label(), "LayoutManager", {})->text();
            // "Speed:" becomes "Speed" and ":" becomes empty. The test is needed because pop_back
            // on an empty string is undefined.
            if (!label.empty())
                label.pop_back();
            return text(std::move(label));
        });
        row(resourceText(kCommentText),
            [&] { return text(com::required(parts()->Comment(), "LayoutManager", {})->text()); });
        break;
    }
    case ObjectType::aSequence:
        header(resourceText(kSequenceTitle));
        row(resourceText(kNameRow), [&] { return text(as<ui::CommandButton>(control())->caption()); });
        break;
    case ObjectType::aCyclicOption:
        add(com::Variant(std::string("(CyclicCheckBox)")));
        add(com::Variant(std::string()));
        row(resourceText(kNameRow), [&] { return text(control()->toolTipText()); });
        break;
    case ObjectType::aSlider:
        add(com::Variant(std::string("(Slider)")));
        add(com::Variant(std::string()));
        row(resourceText(kNameRow), [&] { return text(control()->toolTipText()); });
        row("Variable", [&] { return text(control()->tag()); });
        row("Max", [&] { return com::Variant(as<ui::Slider>(control())->max()); });
        row("Min", [&] { return com::Variant(as<ui::Slider>(control())->min()); });
        break;
    case ObjectType::aPictureBox:
        header(resourceText(kPictureTitle));
        row(resourceText(kNameRow), [&] { return text(control()->toolTipText()); });
        row(resourceText(kPathRow), [&] { return text(control()->tag()); });
        break;
    case ObjectType::aTabStrip: {
        header(resourceText(kTabTitle));
        std::shared_ptr<ui::Tab> tab;
        // The strip is filed under each tab's key, so the key finds the strip first and then the
        // tab within it. Without a match the title pair stays and both rows drop out.
        com::resumeNext([&] {
            const auto strip = as<ui::TabStrip>(TabStrips().Item(key));
            for (long i = 1; i <= strip->Tabs()->Count() && !tab; ++i) {
                if (strip->Tabs()->Item(i)->key() == key)
                    tab = strip->Tabs()->Item(i);
            }
        });
        const auto found = [&]() { return com::required(tab, "LayoutManager", {}); };
        row(resourceText(kNameRow), [&] { return text(found()->caption()); });
        row(resourceText(kTabIndexRow), [&] { return text(std::to_string(found()->index())); });
        break;
    }
    case ObjectType::aLabel:
        header(resourceText(kLabelTitle));
        row(resourceText(kNameRow), [&] { return text(as<ui::TextBox>(control())->text()); });
        break;
    default:
        break;
    }
    return rows;
}

void LayoutManager::CopyControlProperties(const std::string& p_strKey, const std::string& p_strCopyKey,
                                          const std::string& p_strAppKey, const std::string& p_strCopyAppKey) {
    // Commands have no control; the explorer carries their data.
    if (ExplorerDefs::NodeTypeOfKey(p_strCopyKey) == ObjectType::aCommand)
        return;
    // Source and copy may lie on different screens, so both are looked up by application key. A
    // failed lookup leaves null, and the steps needing it raise inside their own guards.
    std::shared_ptr<ScreenPlayer::ControlWrapper> copy;
    std::shared_ptr<ScreenPlayer::ControlWrapper> source;
    com::resumeNext([&] { copy = Visualizations().Item(p_strCopyAppKey)->MyWrapper(p_strCopyKey); });
    com::resumeNext([&] { source = Visualizations().Item(p_strAppKey)->MyWrapper(p_strKey); });
    com::resumeNext([&] { com::required(copy, "LayoutManager", {})->CopyWrapper(com::required(source, "LayoutManager", {})); });
    std::shared_ptr<ui::Control> copyControl;
    std::shared_ptr<ui::Control> sourceControl;
    com::resumeNext([&] { copyControl = com::required(copy, "LayoutManager", {})->Control(); });
    com::resumeNext([&] { sourceControl = com::required(source, "LayoutManager", {})->Control(); });
    if (!copyControl)
        return;
    // The test runs both ways because either control may sit deeper. With the source in F1 and the
    // copy in F2 inside F1, the climb from the copy meets F1. With the places exchanged the first
    // test fails and the second meets F1.
    bool encloses = false;
    com::resumeNext([&] { encloses = ContainerEncloses(sourceControl, copyControl); });
    if (!encloses)
        com::resumeNext([&] { encloses = ContainerEncloses(copyControl, sourceControl); });
    if (encloses) {
        // The copied position counts from the source's container, so it is taken out through the
        // source's frames to screen coordinates before it goes in through the copy's.
        com::resumeNext([&] { MoveOutOfContainers(copyControl, sourceControl->container()); });
        com::resumeNext([&] { MoveIntoContainers(copyControl, copyControl->container()); });
    }
    // A copy directly on the screen's own frame is not clamped.
    const auto container = copyControl->container();
    if (!container || container->name() == kContainerFrame)
        return;
    com::resumeNext([&] {
        if (copyControl->left() < 0)
            copyControl->setLeft(0);
    });
    // With top -50, height 300 and a container height of 400 the copy goes to 180; the bottom
    // limit then finds 480 and moves it to 100. A top from 0 up is kept here.
    com::resumeNext([&] {
        if (copyControl->top() < 0)
            copyControl->setTop(kTopInFrame);
    });
    // Left 800 and width 300 in a container 1000 wide reach 1100, so left becomes 700.
    com::resumeNext([&] {
        if (copyControl->left() + copyControl->width() > container->width())
            copyControl->setLeft(container->width() - copyControl->width());
    });
    com::resumeNext([&] {
        if (copyControl->top() + copyControl->height() > container->height())
            copyControl->setTop(container->height() - copyControl->height());
    });
}

// The climb starts at other itself, so other may be the container sought. Raises when control is
// null or has no container, which the caller's guard turns into false.
bool LayoutManager::ContainerEncloses(const std::shared_ptr<ui::Control>& control,
                                      std::shared_ptr<ui::Control> other) const {
    const std::string name = com::required(com::required(control, "LayoutManager", {})->container(), "LayoutManager", {})->name();
    // Names are compared, and before the screen's own frame ends the walk.
    for (; other; other = other->container()) {
        if (other->name() == name)
            return true;
        // Tested after the match, so a container that is itself the screen's frame still counts as
        // enclosing; the reverse order would give false.
        if (other->name() == kContainerFrame)
            return false;
    }
    return false;
}

// When several screens hold the name, the shown one wins, then the first in collection order. The
// loop has no guard, so a raise there ends the move in CopyControlProperties.
std::shared_ptr<ScreenPlayer::ControlWrapper> LayoutManager::wrapperOf(const std::string& name) {
    std::shared_ptr<ScreenPlayer::ControlWrapper> wrapper;
    com::resumeNext([&] {
        if (const auto& shown = com::required(Layout(), "LayoutManager", {})->Visualization())
            wrapper = shown->MyWrapper(name);
    });
    for (long i = 1; !wrapper && i <= Visualizations().Count(); ++i)
        wrapper = Visualizations().Item(i)->MyWrapper(name);
    return wrapper;
}

// Both directions climb from the inner container outward. A control in F1 on the screen takes two
// steps, F1 and the screen's frame.
void LayoutManager::moveThroughContainers(const std::shared_ptr<ui::Control>& control,
                                          std::shared_ptr<ui::Control> container, bool outward) {
    // Every designed frame, tab frame and the screen's own frame; the walk ends above them.
    for (; container && std::dynamic_pointer_cast<ui::Frame>(container); container = container->container()) {
        const auto wrapper = wrapperOf(control->name());
        if (!wrapper)
            return;
        // A frame that raises is passed over and the ones above it are still applied.
        com::resumeNext([&] {
            if (outward)
                wrapper->MoveFromContainer(container);
            else
                wrapper->MoveToContainer(container);
        });
    }
}

void LayoutManager::MoveOutOfContainers(const std::shared_ptr<ui::Control>& control,
                                        std::shared_ptr<ui::Control> container) {
    moveThroughContainers(control, std::move(container), true);
}

void LayoutManager::MoveIntoContainers(const std::shared_ptr<ui::Control>& control,
                                       std::shared_ptr<ui::Control> container) {
    moveThroughContainers(control, std::move(container), false);
}

} // namespace ScreenForge
