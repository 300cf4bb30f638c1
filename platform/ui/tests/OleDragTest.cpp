// OLE drags that a control starts itself: the modal drag along the user's gesture, the targets'
// drag-over states and effects, the drop on the last one, and what the source hears.
#include "ui/UserInput.h"

#include "ui/CommandButton.h"
#include "ui/DataObject.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/PictureBox.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"

#include "com/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// One label acts as the source and two controls as targets, and all their handlers write to a
// single log. Each test plays a gesture through UserInput::oleDrag and compares the whole log, so
// an event that is missing, extra or out of order makes it fail.
class OleDragTest : public ::testing::Test {
protected:
    OleDragTest() {
        // The three controls lie side by side without overlapping, at 0 to 500, 1000 to 3000 and
        // 4000 to 6000.
        source->Move(0, 0, 500, 300);
        frame->Move(1000, 0, 2000, 2000);
        picture->Move(4000, 0, 2000, 2000);
        frame->setOleDropMode(OleDropTarget::kOleDropManual);
        picture->setOleDropMode(OleDropTarget::kOleDropManual);
        // As a palette item starts its drag: on the press, with one text and copy only.
        m_connections.push_back(source->MouseDown.connect([this](int16_t button, int16_t, float, float) {
            log.push_back("MouseDown");
            if (button == UserInput::kLeftButton)
                source->OLEDrag();
        }));
        m_connections.push_back(source->MouseUp.connect([this](int16_t, int16_t, float, float) { log.push_back("MouseUp"); }));
        // The handler fills the data and sets the allowed effects through its reference argument.
        // It reads the member at that moment, so a test can change what is allowed after the
        // fixture has been built.
        m_connections.push_back(
            source->OLEStartDrag.connect([this](const std::shared_ptr<DataObject>& data, int32_t& allowed) {
                data->Clear();
                data->SetData(std::string("TextBox"), DataObject::kFormatText);
                allowed = allowedEffects;
                log.push_back("start");
            }));
        // The source hears the final effect here, and 0 means that nothing was dropped.
        m_connections.push_back(source->OLECompleteDrag.connect([this](int32_t& effect) {
            log.push_back("complete " + std::to_string(effect));
        }));
        watch(*frame, "frame");
        watch(*picture, "picture");
    }

    // Connects the drag-over and drop logging of one target. The name is taken by value and copied
    // into the handlers, because they run long after this call has returned.
    void watch(OleDropTarget& target, std::string name) {
        m_connections.push_back(target.OLEDragOver.connect(
            [this, name](const std::shared_ptr<DataObject>& data, int32_t& effect, int16_t button, int16_t shift,
                         float x, float, int16_t state) {
                // The offered effect must be logged before the answer overwrites it, since both
                // travel in the same argument.
                log.push_back(name + " over " + data->GetData().toString() + " state " + std::to_string(state) +
                              " offered " + std::to_string(effect) + " button " + std::to_string(button) + " shift " +
                              std::to_string(shift) + " x " + std::to_string(static_cast<int>(x)));
                effect = answers;
            }));
        m_connections.push_back(target.OLEDragDrop.connect(
            [this, name](const std::shared_ptr<DataObject>& data, int32_t& effect, int16_t, int16_t, float x, float) {
                // The drop handler leaves the effect alone, so the log shows the one settled by
                // the last drag-over answer.
                log.push_back(name + " drop " + data->GetData().toString() + " effect " + std::to_string(effect) +
                              " x " + std::to_string(static_cast<int>(x)));
            }));
    }

    // The page has to stay first: the initialisers of the controls below use it, and members are
    // initialised in the order of their declaration.
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<Label> source = page->add<Label>("Comment");
    std::shared_ptr<Frame> frame = page->add<Frame>("fraTarget");
    std::shared_ptr<PictureBox> picture = page->add<PictureBox>("picTarget");
    std::vector<std::string> log;
    // What the source allows and what the targets answer. Both start as copy, so a drag succeeds
    // unless a test changes one of them.
    int32_t allowedEffects = OleDragSource::kDropEffectCopy;
    int32_t answers = OleDropTarget::kDropEffectCopy;

private:
    // Declared last and therefore destroyed first, while the log and the controls that the
    // handlers refer to still exist.
    std::vector<com::Connection> m_connections;
};

TEST_F(OleDragTest, TheDragPassesEachTargetAndDropsOnTheLastWithItsAnsweredEffect) {
    // Each stop names a target and a point in that target's own coordinates; the final 2 is the
    // shift state that every drag-over reports.
    const auto effect =
        UserInput::oleDrag(*source, 10, 10, {{frame, 100, 100}, {frame, 200, 100}, {picture, 300, 100}}, 2);

    EXPECT_EQ(effect, OleDropTarget::kDropEffectCopy);
    // State 0 is entering, 2 moving within and 1 leaving. The frame's leave repeats its last
    // point, x 200, and comes before the picture is entered. The picture gets a drop instead of a
    // leave, and the source hears no MouseUp because the drag has used up the release.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "MouseDown", "start", "frame over TextBox state 0 offered 1 button 1 shift 2 x 100",
                       "frame over TextBox state 2 offered 1 button 1 shift 2 x 200",
                       "frame over TextBox state 1 offered 1 button 1 shift 2 x 200",
                       "picture over TextBox state 0 offered 1 button 1 shift 2 x 300", "picture drop TextBox effect 1 x 300",
                       "complete 1"}));
}

TEST_F(OleDragTest, NoDropWhereTheLastAnswerIsNoEffectOrOneTheSourceDoesNotAllow) {
    struct Case {
        const char* what;
        int32_t answer;
    };
    // Copy is 1 and the only effect allowed, so an answer of 2 shares nothing with it and counts
    // like a refusal.
    for (const auto& c : {Case{"refused", OleDropTarget::kDropEffectNone}, Case{"move, not allowed", 2}}) {
        SCOPED_TRACE(c.what);
        // Both cases run on the same fixture, so the second would otherwise be compared with the
        // events of both.
        log.clear();
        answers = c.answer;
        EXPECT_EQ(UserInput::oleDrag(*source, 10, 10, {{frame, 100, 100}}), OleDropTarget::kDropEffectNone);
        // Without a drop the target gets a leave at the last point, and the source still hears the
        // completion, with 0.
        EXPECT_EQ(log, (std::vector<std::string>{"MouseDown", "start",
                                                 "frame over TextBox state 0 offered 1 button 1 shift 0 x 100",
                                                 "frame over TextBox state 1 offered 1 button 1 shift 0 x 100",
                                                 "complete 0"}));
    }
}

TEST_F(OleDragTest, ControlsThatTakeNoDropsSeeNothingAndEndTheDragWithoutEffect) {
    // Overrides the manual mode from the fixture. The picture is still being watched, so its
    // silence in the log is proof that it wasn't asked.
    picture->setOleDropMode(OleDropTarget::kOleDropNone);
    auto button = page->add<CommandButton>("cmdOther");

    EXPECT_EQ(UserInput::oleDrag(*source, 10, 10, {{frame, 100, 100}, {button, 5, 5}, {picture, 300, 100}}),
              OleDropTarget::kDropEffectNone);
    // The frame gets its leave as soon as the pointer is over the button, and the gesture then
    // ends over the picture without an effect.
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown", "start",
                                             "frame over TextBox state 0 offered 1 button 1 shift 0 x 100",
                                             "frame over TextBox state 1 offered 1 button 1 shift 0 x 100",
                                             "complete 0"}));
}

TEST_F(OleDragTest, WithoutAStartedDragOrAllowedEffectNoTargetIsAsked) {
    // The start handler allows nothing: the drag never leaves the source.
    allowedEffects = OleDragSource::kDropEffectNone;
    // The frame accepts drops and is on the path, yet it isn't entered, since no effect is left to
    // offer. The source still gets its completion.
    EXPECT_EQ(UserInput::oleDrag(*source, 10, 10, {{frame, 100, 100}}), OleDropTarget::kDropEffectNone);
    EXPECT_EQ(log, (std::vector<std::string>{"MouseDown", "start", "complete 0"}));

    // A source that starts no drag gets its button back.
    log.clear();
    auto plain = page->add<Label>("lblPlain");
    auto up = plain->MouseUp.connect([this](int16_t, int16_t, float, float) { log.push_back("plain MouseUp"); });
    // No handler of this label calls OLEDrag, so the gesture stays an ordinary press and release
    // and MouseUp arrives, unlike after a drag.
    EXPECT_EQ(UserInput::oleDrag(*plain, 10, 10, {{frame, 100, 100}}), OleDropTarget::kDropEffectNone);
    EXPECT_EQ(log, std::vector<std::string>{"plain MouseUp"});

    // From code, outside a gesture, the data goes nowhere.
    log.clear();
    // Copy is allowed again, so the 0 that follows comes from the missing gesture and not from a
    // source that allows nothing.
    allowedEffects = OleDragSource::kDropEffectCopy;
    source->OLEDrag();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete 0"}));
}

// A tree and a list in automatic drag mode start the drag themselves: a press on a node or a row
// and a move with the button held. The list selects the pressed row; the tree leaves the
// selection to its MouseDown handler, as the designer's explorer does.
TEST(AutomaticOleDragTest, APressOnAnItemAndAMoveStartTheDragAClickOrAPressBesideNone) {
    auto page = std::make_shared<UserControl>();
    auto tree = page->add<TreeView>("Explorer");
    auto list = page->add<ListView>("Commands");
    tree->Move(0, 0, 2000, 3000);
    list->Move(3000, 0, 2000, 3000);
    list->setView(ListView::kReportView);
    // The root must be expanded, or ST1 and ST2 would have no lines to press on or drop over.
    tree->Nodes()->Add(nullptr, 0, "Root", "Device")->setExpanded(true);
    tree->Nodes()->Add("Root", NodeCollection::kChild, "ST1", "Sequence");
    tree->Nodes()->Add("Root", NodeCollection::kChild, "ST2", "Other");
    list->ListItems()->Add(1, "CL 1", "100");
    list->ListItems()->Add(2, "CL 2", "10");
    tree->setOleDragMode(OleDragSource::kOleDragAutomatic);
    list->setOleDragMode(OleDragSource::kOleDragAutomatic);
    // Only the tree accepts drops, so it is the target of its own drag and of the list's.
    tree->setOleDropMode(OleDropTarget::kOleDropManual);
    std::vector<std::string> log;
    std::vector<com::Connection> connections;
    // The start handler below reads the key of the selected node, so the press has to select it
    // first.
    connections.push_back(tree->MouseDown.connect(
        [&](int16_t, int16_t, float x, float y) { tree->setSelectedItem(tree->HitTest(x, y)); }));
    connections.push_back(tree->OLEStartDrag.connect([&](const std::shared_ptr<DataObject>& data, int32_t& allowed) {
        data->SetData(tree->selectedItem()->key());
        log.push_back("tree start");
        allowed = OleDragSource::kDropEffectMove;
    }));
    // The list needs no MouseDown handler: its own selection of the pressed row is in place before
    // this handler reads it.
    connections.push_back(list->OLEStartDrag.connect([&](const std::shared_ptr<DataObject>& data, int32_t& allowed) {
        data->SetData(list->selectedItem()->key());
        log.push_back("list start");
        allowed = OleDragSource::kDropEffectCopy;
    }));
    // The effect is left untouched, so the offered one stands as the answer: move for the tree's
    // drag and copy for the list's. Leaving, state 1, is kept out of the log.
    connections.push_back(tree->OLEDragOver.connect([&](const std::shared_ptr<DataObject>& data, int32_t&, int16_t,
                                                        int16_t shift, float x, float y, int16_t state) {
        if (state != 1)
            log.push_back("over " + tree->HitTest(x, y)->key() + " with " + data->GetData().toString() + " shift " +
                          std::to_string(shift));
    }));
    connections.push_back(tree->OLEDragDrop.connect(
        [&](const std::shared_ptr<DataObject>& data, int32_t& effect, int16_t, int16_t, float x, float y) {
            log.push_back("drop " + data->GetData().toString() + " on " + tree->HitTest(x, y)->key() + " effect " +
                          std::to_string(effect));
        }));

    // Lines of 240 twips: Root, ST1, ST2.
    EXPECT_EQ(UserInput::oleDrag(*tree, 10, 300, {{tree, 10, 550}}, 2), OleDragSource::kDropEffectMove);
    // The list's second row, below the heading and the first row.
    EXPECT_EQ(UserInput::oleDrag(*list, 10, 600, {{tree, 10, 300}}), OleDragSource::kDropEffectCopy);
    EXPECT_EQ(list->selectedItem()->key(), "CL 2");
    // With lines of 240, y 300 falls in the second line, ST1, and y 550 in the third, ST2. The
    // tree's drag therefore drops ST1 on ST2 with move, 2, and the list's drops CL 2 on ST1 with
    // copy, 1.
    EXPECT_EQ(log, (std::vector<std::string>{"tree start", "over ST2 with ST1 shift 2", "drop ST1 on ST2 effect 2",
                                             "list start", "over ST1 with CL 2 shift 0", "drop CL 2 on ST1 effect 1"}));

    // Beside the nodes, by a click, or in manual mode: no drag.
    log.clear();
    // At 240 a line the three nodes end at 720, so a press at 2000 is beside them.
    EXPECT_EQ(UserInput::oleDrag(*tree, 10, 2000, {{tree, 10, 300}}), OleDragSource::kDropEffectNone);
    EXPECT_TRUE(UserInput::click(*tree, 10, 300));
    EXPECT_TRUE(UserInput::click(*list, 10, 300));
    // In manual mode only a handler's call of OLEDrag could start the drag, and the list has none.
    list->setOleDragMode(OleDragSource::kOleDragManual);
    EXPECT_EQ(UserInput::oleDrag(*list, 10, 500, {{tree, 10, 300}}), OleDragSource::kDropEffectNone);
    // Not even a start handler has run, so no drag was begun and then given up.
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace ui
