#pragma once
// What a user does to the controls of a page; tests drive pages with it now, a visual front
// later. An action reaches a control only when it and every container up to the page are
// enabled and visible; each answers whether it did. Moving the focus validates first: a
// Validate that cancels stops the action.

#include "com/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

class Control;
class DataObject;
class OleDragSource;
class TreeView;
class UserControl;

class UserInput {
public:
    static constexpr int16_t kLeftButton = 1;
    static constexpr int16_t kCtrlV = 22;

    // The focus first (for a control that takes it), then MouseDown and MouseUp (left button,
    // at x, y) and the click itself: Click, a check box's or option button's new Value.
    static bool click(Control& control, float x = 0, float y = 0);
    // The toolkit's order: the click, then DblClick (a grid's), then MouseUp once more.
    static bool doubleClick(Control& control, float x = 0, float y = 0);
    // The focus, then the control's scroll box dragged to a position (a scroll bar's value, a
    // grid's top row).
    static bool scroll(Control& control, int32_t position);
    // The focus, then a date clicked in the control's calendar (a month view, a date picker).
    static bool pickDate(Control& control, com::Date date);
    // The focus, then each character to the control that has the focus: KeyPress with its ANSI
    // code (the handler may change it or drop it with 0), then what the control does with the key.
    static bool type(Control& control, std::string_view text);
    // Ctrl+V with the text on the clipboard: the focus, KeyPress 22, then the text replaces
    // the selection as far as the control takes it.
    static bool paste(Control& control, std::string_view text);
    // A key that types nothing (an arrow, F1): the focus, KeyDown and KeyUp with its key code.
    static bool key(Control& control, int16_t keyCode, int16_t shift = 0);
    // The same key pressed and released apart, so it can be held while the loop runs: keyDown
    // takes the focus and raises KeyDown; keyUp raises KeyUp on the control that has the focus in
    // the control's window by then (the focus may have moved meanwhile), none when no control has it.
    static bool keyDown(Control& control, int16_t keyCode, int16_t shift = 0);
    static bool keyUp(Control& control, int16_t keyCode, int16_t shift = 0);
    // Tabbing or clicking into a control that takes the focus.
    static bool focus(Control& control);

    // The mouse, at a point in the control's scale (twips, or a user control's pixels). A press
    // captures the mouse for the control: the following moves and the release go to it, at the
    // same place on the screen in its own scale, wherever the pointer is, until a button comes up.
    static bool mouseDown(Control& control, int16_t button, int16_t shift, float x, float y);
    static bool mouseMove(Control& control, int16_t button, int16_t shift, float x, float y);
    static bool mouseUp(Control& control, int16_t button, int16_t shift, float x, float y);
    // A press at a point of a surface on whatever lies there: the frontmost reachable control
    // under the point, down through embedded user controls, else the surface itself.
    static bool mouseDownAt(UserControl& surface, int16_t button, int16_t shift, float x, float y);
    // The control that has the mouse captured, if any.
    static std::shared_ptr<Control> mouseCapture();

    // Drag and drop: the left button goes down on the source at (sx, sy) with the shift keys
    // held (Shift keeps a grid's selection) and moves there, then is released over the target
    // at (tx, ty). A source that began a manual drag (Drag) in its MouseDown handler is dropped
    // on the target: DragOver (State 0) and DragDrop there, then its drag ends. A source that
    // starts an OLE drag in its MouseMove handler drops on the target inside that call (the drag
    // is modal); when neither starts, the button comes up over the source.
    static bool dragDrop(Control& source, float sx, float sy, Control& target, float tx, float ty, int16_t shift = 0);
    // An OLE drag from another window whose data holds the text, over a point of the target:
    // the effect its OLEDragOver answers (State 0), none where the target takes no drops (drop
    // mode manual) or input does not reach it.
    static int32_t oleDragOver(Control& target, std::string_view text, float x, float y);
    // The same drag released there: OLEDragDrop follows when the drag-over answered an effect.
    // Whether it dropped.
    static bool oleDrop(Control& target, std::string_view text, float x, float y);
    // The user drags the control's sizing border to a new size (its left and top stay); only a
    // control showing the border (sizingBorder) that input reaches takes it.
    static bool resize(Control& control, float width, float height);
    // The user drags the left edge of the control's sizing border to a new left; the right edge
    // stays (a left beyond it leaves no width). Only a control showing the border takes it.
    static bool dragLeftEdge(Control& control, float left);
    // The user edits the text of the tree's selected node (the focus first): BeforeLabelEdit, then
    // AfterLabelEdit with the text; the node takes the text unless either refuses. Whether it did.
    static bool editLabel(TreeView& tree, std::string_view text);

    struct DropPoint {
        std::shared_ptr<Control> target;
        float x;
        float y;
    };
    // For an OLE drag that starts now: where the user's gesture releases the button, once;
    // nothing outside a drag gesture or when the target no longer takes input.
    static std::optional<DropPoint> takeDropPoint();

    // An OLE drag gesture: the left button goes down on the source at (x, y), in its scale, with
    // the shift keys held. A source that starts an OLE drag (OleDragSource::OLEDrag) in its
    // MouseDown or MouseMove handler carries it along the points in order, each a control and a
    // point in its scale: every control passed that takes drops gets OLEDragOver (State 0 when the
    // pointer enters it, 2 over it again, 1 when the pointer moves on or the button comes up with
    // no effect), and the last one OLEDragDrop when the effect it answered last is one the source
    // allows. When no drag starts the button comes up over the source. The effect the drag ended
    // with: none when none started or nothing took it.
    static int32_t oleDrag(Control& source, float x, float y, std::vector<DropPoint> points, int16_t shift = 0);

    // Input reaches the control, and the focus moved to it where its class takes the focus (a
    // Validate that cancels stops the input): where a click on a part of a control (a tab, a
    // row, a toolbar button) goes first.
    static bool reachWithFocus(Control& control);

private:
    friend class OleDragSource;

    // The modal part of OLEDrag: the points of the gesture under way, once (the gesture is then
    // taken); none outside a gesture or without an allowed effect.
    static int32_t carryOleDrag(const std::shared_ptr<DataObject>& data, int32_t allowed);

    // The control learns the point first, then the event is raised.
    static void raiseMouseDown(Control& control, int16_t button, int16_t shift, float x, float y);
    static void raiseMouseMove(Control& control, int16_t button, int16_t shift, float x, float y);
    static void raiseMouseUp(Control& control, int16_t button, int16_t shift, float x, float y);
};

} // namespace ui
