// Edit mode: dragging a control to another place or container, key moves, drops from the tool box.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"
#include "ui/CommandButton.h"
#include "ui/DataObject.h"
#include "ui/Frame.h"
#include "ui/OleDropTarget.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

#include <array>
#include <functional>
#include <string_view>

namespace ScreenPlayer {

namespace {

// Distance a border box keeps from the part it surrounds on each side. A slider at left 200 has
// its box at left 170, and a parameter's box is 60 wider and higher than the area inside it.
constexpr float kMargin = 30;
constexpr const char* kTempBorder = "TempBorder";
constexpr const char* kTabStrip = "TabStrip";
constexpr int16_t kPointerDefault = 0;

// Item names a tool box drag may carry as text. PaletteDropEffect compares them whole and with
// case, so "textbox" is refused.
constexpr std::array<std::string_view, 8> kControlWrapperDragPaletteItems{"TextBox", "CommandButton", "PictureBox", "Slider",
                                                        "CheckBox", "TabStrip",      "Frame",      "Label"};

// True for a frame and for types derived from it, and false for a null pointer, because the cast
// yields null in both failing cases.
bool isFrame(const std::shared_ptr<ui::Control>& control) {
    return dynamic_cast<const ui::Frame*>(control.get()) != nullptr;
}

std::string textOf(const ui::DataObject& data) { return com::CStr(data.GetData(ui::DataObject::kFormatText)); }

using OleOver = std::function<void(ControlWrapper&, const ui::DataObject&, int32_t&, float, float)>;
using OleDrop = std::function<void(ControlWrapper&, const ui::DataObject&, float, float)>;

// Connects a part's OLE drag-over and drop to the wrapper while it lives.
void sinkOle(std::vector<com::Connection>& sinks, const std::weak_ptr<ControlWrapper>& weak, ui::OleDropTarget& part,
             OleOver over, OleDrop drop) {
    // The handler holds the wrapper weakly and locks it for each event. The connection therefore
    // doesn't keep the wrapper alive, and an event arriving after its end does nothing.
    sinks.push_back(part.OLEDragOver.connect(
        [weak, over](const std::shared_ptr<ui::DataObject>& data, int32_t& effect, int16_t, int16_t, float x, float y,
                     int16_t) {
            // The effect goes on by reference, so what the callback writes there is the answer the
            // drag source gets.
            if (auto w = weak.lock())
                over(*w, *data, effect, x, y);
        }));
    // An empty drop callback connects drag-over alone, which is how the tab strip answers a drag
    // without taking the drop.
    if (!drop)
        return;
    sinks.push_back(part.OLEDragDrop.connect(
        [weak, drop](const std::shared_ptr<ui::DataObject>& data, int32_t&, int16_t, int16_t, float x, float y) {
            if (auto w = weak.lock())
                drop(*w, *data, x, y);
        }));
}

} // namespace

// Copy for a tool box item, none for other text. The drag-over handlers of picture boxes, frames
// and tab frames build their answer on it.
int32_t ControlWrapper::PaletteDropEffect(const ui::DataObject& Data) {
    const auto text = textOf(Data);
    for (const auto item : kControlWrapperDragPaletteItems)
        if (text == item)
            return ui::OleDropTarget::kDropEffectCopy;
    return ui::OleDropTarget::kDropEffectNone;
}

// Goes by name alone. StopDragDrop uses it to see that a parameter's border box was dragged, in
// which case label, comment and value box still have to follow.
bool ControlWrapper::IsTempBorder(const ui::Control& control) { return control.name() == kTempBorder; }

// Switches manual drops on in edit mode and otherwise leaves the target's mode as it was; it never
// switches them off.
void ControlWrapper::acceptDropsInEditMode(ui::OleDropTarget& target) const {
    if (screen()->EditMode())
        target.setOleDropMode(ui::OleDropTarget::kOleDropManual);
}

// Relays toolkit drags over and onto a part. With rowX set, the x of a drop is counted from the
// row's label instead of from the part, while drag-over passes x on unchanged.
void ControlWrapper::sinkDragDrop(const std::shared_ptr<ui::Control>& part, bool rowX) {
    const std::weak_ptr<ControlWrapper> weak = self();
    const std::weak_ptr<ui::Control> weakPart = part;
    m_partSinks.push_back(
        part->DragOver.connect([weak, weakPart](const std::shared_ptr<ui::Control>& source, float x, float y, int16_t) {
            const auto w = weak.lock();
            const auto p = weakPart.lock();
            if (w && p)
                w->relay()->RaiseDragOver(source, p, x, y);
        }));
    m_partSinks.push_back(
        part->DragDrop.connect([weak, weakPart, rowX](const std::shared_ptr<ui::Control>& source, float x, float y) {
            const auto w = weak.lock();
            const auto p = weakPart.lock();
            if (!w || !p)
                return;
            // A value box at left 500 hit at x 20, with the label at left 100, gives 500 + 20 -
            // 100 = 420. The left edges are comparable because both parts lie in the same
            // container.
            if (rowX && w->m_Label)
                x = p->left() + x - w->m_Label->left();
            // The wrapper's key goes along with the drop, so the receiver knows which wrapper was
            // hit besides which part.
            w->relay()->RaiseDragDrop(w->Key(), source, p, x, y);
        }));
}

// Needs m_TabStripFrame to be set. The connections go into m_tabFrameSink, which sinkTabStripFrame
// empties before each call, so handlers don't pile up as tabs are switched.
void ControlWrapper::sinkTabFrameDrops() {
    const std::weak_ptr<ControlWrapper> weak = self();
    m_tabFrameSink.push_back(
        m_TabStripFrame->DragOver.connect([weak](const std::shared_ptr<ui::Control>& source, float x, float y, int16_t) {
            if (auto w = weak.lock())
                w->relay()->RaiseDragOver(source, w->m_TabStripFrame, x, y);
        }));
    m_tabFrameSink.push_back(
        m_TabStripFrame->DragDrop.connect([weak](const std::shared_ptr<ui::Control>& source, float x, float y) {
            const auto w = weak.lock();
            if (!w)
                return;
            // The key of the tab that owns the frame, not the tab strip's name.
            const auto tabs = w->m_TabStrip->Tabs();
            // Tabs count from 1, and a tab's tag holds the name of its frame; the first match
            // wins.
            for (long i = 1; i <= tabs->Count(); ++i)
                if (tabs->Item(i)->tag() == w->m_TabStripFrame->name()) {
                    w->relay()->RaiseDragDrop(tabs->Item(i)->key(), source, w->m_TabStripFrame, x, y);
                    return;
                }
            // Reached only if no tab's tag names the frame. The drop is then reported as an error
            // and not relayed.
            com::raise(com::err::InvalidProcedureCall, "ControlWrapper", "No tab shows the frame");
        }));
    sinkOle(
        m_tabFrameSink, weak, *m_TabStripFrame,
        [](ControlWrapper& w, const ui::DataObject& data, int32_t& effect, float x, float y) {
            effect = PaletteDropEffect(data);
            w.relay()->RaiseOLEDragOver(w.m_TabStripFrame, x, y);
        },
        [](ControlWrapper& w, const ui::DataObject& data, float x, float y) {
            const auto text = textOf(data);
            // A tab strip dropped here is addressed to the screen, any other item to the selected
            // tab, so tab strips aren't nested in a tab.
            w.relay()->RaiseOLEDragDrop(text, x, y,
                                        text == kTabStrip ? w.screen()->Key() : w.m_TabStrip->selectedItem()->key());
        });
}

// Connects the OLE handlers that fit the control type; types not listed get none. The part of that
// type must already be set, since it is dereferenced here. For a tab strip, sinkTabStrip must have
// run before, because it empties m_mainSink, where this handler is kept.
void ControlWrapper::sinkOleDrops() {
    const std::weak_ptr<ControlWrapper> weak = self();
    switch (m_eControlType) {
    case aButtonControl:
        // A command item of the designer's function list ("CL ...") goes onto a button.
        sinkOle(
            m_partSinks, weak, *m_CommandButton,
            [](ControlWrapper&, const ui::DataObject& data, int32_t& effect, float, float) {
                // No tool box name starts with capital "CL", so palette items are refused on a
                // button.
                effect = textOf(data).starts_with("CL") ? ui::OleDropTarget::kDropEffectCopy
                                                        : ui::OleDropTarget::kDropEffectNone;
            },
            [](ControlWrapper& w, const ui::DataObject& data, float, float) {
                // The position is sent as 0, 0; the button's name tells the receiver where the
                // item belongs.
                w.relay()->RaiseOLEDragDrop(textOf(data), 0, 0, w.m_CommandButton->name());
            });
        break;
    case aPictureBoxControl:
        sinkOle(
            m_partSinks, weak, *m_PictureBox,
            [](ControlWrapper& w, const ui::DataObject& data, int32_t& effect, float x, float y) {
                // Tab strips are ruled out before the palette check, which would accept them.
                effect = textOf(data) == kTabStrip ? ui::OleDropTarget::kDropEffectNone : PaletteDropEffect(data);
                w.relay()->RaiseOLEDragOver(w.m_PictureBox, x, y);
            },
            [](ControlWrapper& w, const ui::DataObject& data, float x, float y) {
                // Turns the point into coordinates of the picture box's container: a box at left
                // 300 hit at x 40 reports 340. The frame handlers below pass x and y as they come,
                // counted from the frame.
                w.relay()->RaiseOLEDragDrop(textOf(data), w.m_PictureBox->left() + x, w.m_PictureBox->top() + y,
                                            w.m_PictureBox->name());
            });
        break;
    case aFrameControl:
        sinkOle(
            m_partSinks, weak, *m_Frame,
            [](ControlWrapper& w, const ui::DataObject& data, int32_t& effect, float x, float y) {
                effect = PaletteDropEffect(data);
                w.relay()->RaiseOLEDragOver(w.m_Frame, x, y);
            },
            [](ControlWrapper& w, const ui::DataObject& data, float x, float y) {
                const auto text = textOf(data);
                // As with tab frames, a tab strip is addressed to the screen and other items to
                // this frame's wrapper.
                w.relay()->RaiseOLEDragDrop(text, x, y, text == kTabStrip ? w.screen()->Key() : w.Key());
            });
        break;
    case aTabStripControl:
        // Items go onto the tab frame that lies over the strip.
        sinkOle(
            m_mainSink, weak, *m_TabStrip,
            [](ControlWrapper&, const ui::DataObject&, int32_t& effect, float, float) {
                effect = ui::OleDropTarget::kDropEffectNone;
            },
            nullptr);
        break;
    default: break;
    }
}

// Begins a drag and keeps the point where the control was grabbed. DragOver and StopDragDrop
// subtract that point to get the control's corner from the pointer, so they must run on the same
// wrapper.
void ControlWrapper::StartDragDrop(const std::shared_ptr<ui::Control>& Source, float X, float Y,
                                   ScreenPlayer::ControlType SourceControlType) {
    m_sngDragX = X;
    m_sngDragY = Y;
    if (SourceControlType != aTextBoxControl) {
        Source->Drag(ui::Control::kDragBegin);
        return;
    }
    // A parameter travels as its border box, which shows the pressed box's pointer.
    m_TempTextBox->Drag(ui::Control::kDragBegin);
    m_TempTextBox->setMousePointer(Source->mousePointer());
    m_TempTextBox->setMouseIcon(Source->mouseIcon());
}

// Shows the position the dragged control would take at the current pointer; nothing is moved. Dest
// is first replaced by its container where needed, and X and Y are converted along with it.
void ControlWrapper::DragOver(const std::shared_ptr<ui::Control>& Source, std::shared_ptr<ui::Control> Dest, float X,
                              float Y) {
    // Over one of the wrapper's own controls the pointer is recounted from the container. A
    // parameter also loses the margin: Dest at left 400, X 50 and a grab at 20 in a frame give 400
    // + 50 - 30 - 20 = 400.
    if (MyWrapper(Dest->name())) {
        X += Dest->left();
        Y += Dest->top();
        Dest = Dest->container();
        if (m_eControlType == aTextBoxControl) {
            X -= kMargin;
            Y -= kMargin;
        }
    } else if (!isFrame(Dest)) {
        X += Dest->left();
        Y += Dest->top();
        Dest = Dest->container();
    }
    float px = 0;
    float py = 0;
    // Read after Dest may have been replaced, so this is the container of the new Dest.
    const auto container = Dest->container();
    // Inside a frame X and Y already count from its corner, so only the grab point comes off.
    if (isFrame(Dest)) {
        px = X - m_sngDragX;
        py = Y - m_sngDragY;
    } else if (container && container->name() == Source->name()) {
        // Dest lies inside the dragged control, so the offsets of both are added. Source at left
        // 100, Dest at 40, X 10 and a grab at 25 give 125.
        px = Source->left() + Dest->left() + X - m_sngDragX;
        py = Source->top() + Dest->top() + Y - m_sngDragY;
    } else {
        px = Dest->left() + X - m_sngDragX;
        py = Dest->top() + Y - m_sngDragY;
    }
    screen()->ShowPosition(px, py);
}

// Finishes a drop in one of three ways: a drop on an own control shifts the source in place, one
// on a frame moves it into that frame, and one on another control moves it into that control's
// container. Most toolkit calls are trapped singly, so a failing step doesn't keep the later ones
// from running.
void ControlWrapper::StopDragDrop(const std::shared_ptr<ui::Control>& Source, std::shared_ptr<ui::Control> Target,
                                  float X, float Y) {
    // Reset first, so the flag speaks of the latest drop only.
    m_bDropIgnored = false;
    com::trap([&] { Source->setMousePointer(kPointerDefault); });
    com::trap([&] {
        if (IsTempBorder(*Source))
            m_TextBox->setMousePointer(kPointerDefault);
    });
    // A container the toolkit refuses (a frame into a frame inside itself) leaves the drop
    // ignored: the control keeps its container and its place.
    const auto moveInto = [&](const std::shared_ptr<ui::Control>& container) {
        // A control already in the container counts as moved, without asking the toolkit.
        // com::trap yields the caught error, so a true result below means refusal.
        if (Source->container() == container)
            return true;
        if (com::trap([&] { Source->setContainer(container); })) {
            m_bDropIgnored = true;
            return false;
        }
        return true;
    };
    // Stays false if the lookup fails, and the drop is then handled as one on a foreign target.
    bool ownControl = false;
    com::trap([&] { ownControl = MyWrapper(Target->name()); });
    if (ownControl) {
        // The shift is pointer minus grab point: left 200, X 60 and a grab at 50 give 210. If both
        // differences are zero the drop ends here, before any stacking or border box work.
        const float left = Source->left() + X - m_sngDragX;
        const float top = Source->top() + Y - m_sngDragY;
        if (left == Source->left() && top == Source->top())
            return;
        com::trap([&] { Source->Move(left, top); });
    } else if (isFrame(Target)) {
        // The container must change before the move, because left and top count from it. On
        // refusal the drag is ended and the position stays untouched.
        if (!moveInto(Target)) {
            com::trap([&] { Source->Drag(ui::Control::kDragEnd); });
            return;
        }
        com::trap([&] { Source->Move(X - m_sngDragX, Y - m_sngDragY); });
    } else {
        // A hit on another parameter is measured from its label, whichever of its parts was hit.
        // This matches the x that sinkDragDrop counts from the label when rowX is set.
        com::trap([&] {
            const auto wrapper = screen()->MyWrapper(Target->name());
            if (wrapper && wrapper->TextBox())
                Target = wrapper->Label();
        });
        const auto container = Target->container();
        if (!container || container->name() != Source->name()) {
            if (!moveInto(container)) {
                com::trap([&] { Source->Drag(ui::Control::kDragEnd); });
                return;
            }
            // Target at left 300, X 50 and a grab at 20 put the source at 330 in the shared
            // container.
            com::trap([&] { Source->Move(Target->left() + X - m_sngDragX, Target->top() + Y - m_sngDragY); });
        } else {
            // A frame dropped over one of its own controls moves by the pointer's displacement.
            com::trap([&] {
                Source->Move(Source->left() + Target->left() + X - m_sngDragX,
                             Source->top() + Target->top() + Y - m_sngDragY);
            });
        }
    }
    com::trap([&] { Source->Drag(ui::Control::kDragEnd); });
    // Picture boxes go to the back, so that controls lying over them stay visible; other controls
    // come to the front.
    com::trap([&] { Source->ZOrder(dynamic_cast<const ui::PictureBox*>(Source.get()) ? 1 : 0); });
    // The border boxes of slider and frame have to follow into the new container, since
    // placeBorderBoxes positions them by the part's left and top, which count from there.
    com::trap([&] {
        if (Source == m_Slider && m_TempSliderBox)
            m_TempSliderBox->setContainer(m_Slider->container());
    });
    com::trap([&] {
        if (Source == m_Frame && m_TempFrameBox)
            m_TempFrameBox->setContainer(m_Frame->container());
    });
    // For a parameter only the border box has been moved so far. Its parts are laid out from the
    // box, then put into the box's container.
    if (IsTempBorder(*Source)) {
        com::trap([&] { layoutParameterInBox(); });
        for (const auto& part : {m_TextBox, m_Label, m_Comment})
            com::trap([&] { part->setContainer(m_TempTextBox->container()); });
        // Each part is raised in turn, so the last one, the value box, ends up in front.
        for (const auto& part : {m_Label, m_Comment, m_TextBox})
            com::trap([&] { part->ZOrder(0); });
    }
    com::trap([&] { placeBorderBoxes(); });
}

// Moves the control one step by key code; the two position arguments are unused. Codes 37 to 40
// shift by 15, while 33 and 34 shift vertically by 100. Other codes move nothing, but the layout
// is still refreshed and the position shown.
void ControlWrapper::Move(float, float, int16_t KeyCode) {
    // A parameter is moved by its border box, and layoutParameterInBox then brings its parts
    // along.
    const std::shared_ptr<ui::Control> moved =
        m_eControlType == aTextBoxControl ? std::static_pointer_cast<ui::Control>(m_TempTextBox) : Control();
    if (!moved)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "Nothing to move");
    switch (KeyCode) {
    case 40: moved->setTop(moved->top() + 15); break;
    case 38: moved->setTop(moved->top() - 15); break;
    case 37: moved->setLeft(moved->left() - 15); break;
    case 39: moved->setLeft(moved->left() + 15); break;
    case 34: moved->setTop(moved->top() + 100); break;
    case 33: moved->setTop(moved->top() - 100); break;
    default: break;
    }
    if (m_eControlType == aTextBoxControl)
        layoutParameterInBox();
    placeBorderBoxes();
    screen()->ShowPosition(moved->left(), moved->top());
}

// Recounts the position from the container's corner, so the control keeps its place on screen once
// it is inside: left 500 with a container at 300 becomes 200. The container itself isn't set here.
void ControlWrapper::MoveToContainer(const std::shared_ptr<ui::Control>& p_objContainer) {
    shiftBy(-p_objContainer->left(), -p_objContainer->top());
}

// The reverse of MoveToContainer: left 200 in a container at 300 becomes 500.
void ControlWrapper::MoveFromContainer(const std::shared_ptr<ui::Control>& p_objContainer) {
    shiftBy(p_objContainer->left(), p_objContainer->top());
}

// Label and comment of a parameter get the same shift as the control, which keeps the row's inner
// distances.
void ControlWrapper::shiftBy(float dx, float dy) {
    const auto control = Control();
    control->Move(control->left() + dx, control->top() + dy);
    if (m_eControlType == aTextBoxControl)
        for (const auto& part : {m_Comment, m_Label})
            part->Move(part->left() + dx, part->top() + dy);
    placeBorderBoxes();
}

// Puts the frame's and the slider's border box back around its part after a move. Boxes that don't
// exist are skipped, and sizes aren't changed.
void ControlWrapper::placeBorderBoxes() {
    if (m_TempFrameBox)
        m_TempFrameBox->Move(m_Frame->left() - kMargin, m_Frame->top() - kMargin);
    if (m_TempSliderBox)
        m_TempSliderBox->Move(m_Slider->left() - kMargin, m_Slider->top() - kMargin);
}

// Derives the parameter's inner area from its border box: a box at left 100 with width 660 gives
// left 130 and width 600. Texts and tag are passed back as they are. Height comes before width in
// the call.
void ControlWrapper::layoutParameterInBox() {
    const auto& box = *m_TempTextBox;
    SetTextBoxDefaults(m_Label->toolTipText(), m_Label->text(), m_Comment->text(), m_TextBox->tag(),
                       box.left() + kMargin, box.top() + kMargin, box.height() - 2 * kMargin,
                       box.width() - 2 * kMargin);
}

} // namespace ScreenPlayer
