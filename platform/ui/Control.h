#pragma once
// The base of every headless control: the state a page reads and writes, by C++ and by the
// toolkit's names, and the events it raises. A user control owns its controls (ControlCollection);
// a control holds its page and its container weakly. A change from code raises the events a
// user's change would, inside the setter.

#include "com/Date.h"
#include "com/Dispatchable.h"
#include "com/Event.h"
#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class ControlCollection;
class Font;
class Picture;
class UserControl;
class UserInput;

class Control : public com::Object, public com::Dispatchable {
public:
    // What the toolkit's class offers by name; a name it lacks raises 438.
    enum Members : unsigned {
        HasPosition = 1u << 0,  // Left, Top
        HasLayout = 1u << 1,    // Width, Height, Move, ZOrder, Container, ToolTipText; mouse input
        HasVisible = 1u << 2,   // Visible
        HasBackColor = 1u << 3, // BackColor
        HasForeColor = 1u << 4, // ForeColor
        HasFont = 1u << 5,      // Font
        HasFocus = 1u << 6,     // TabStop, CausesValidation, SetFocus; focus and key input
        HasWindow = 1u << 7,    // hWnd
        HasAll = (1u << 8) - 1,
    };
    struct Traits {
        unsigned members;
        int32_t backColor; // the defaults, which the tree text leaves out
        int32_t foreColor;
    };

    ~Control() override;

    // The class name as the toolkit's TypeName answers it ("TextBox"); a page answers its own.
    virtual std::string typeName() const = 0;

    const std::string& name() const { return m_name; }
    // The element number within a control array; -1 for a control that is no element.
    int16_t index() const { return m_index; }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& toolTipText() const { return m_toolTipText; }
    void setToolTipText(std::string text) { m_toolTipText = std::move(text); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    // Twips (single precision, as the toolkit keeps them), in the container's coordinates. A
    // negative width or height raises 380.
    float left() const { return m_left; }
    void setLeft(float left) { setBounds(left, m_top, m_width, m_height); }
    float top() const { return m_top; }
    void setTop(float top) { setBounds(m_left, top, m_width, m_height); }
    float width() const { return m_width; }
    void setWidth(float width) { setBounds(m_left, m_top, width, m_height); }
    float height() const { return m_height; }
    void setHeight(float height) { setBounds(m_left, m_top, m_width, height); }
    void Move(float left, std::optional<float> top = {}, std::optional<float> width = {},
              std::optional<float> height = {});

    // OLE colours (ui/Colors.h).
    int32_t backColor() const { return m_backColor; }
    void setBackColor(int32_t color) { m_backColor = color; }
    int32_t foreColor() const { return m_foreColor; }
    void setForeColor(int32_t color) { m_foreColor = color; }
    // The control's own font; setting a font copies its values (nothing raises 380).
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(const std::shared_ptr<Font>& font);

    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool tabStop) { m_tabStop = tabStop; }
    // Whether the control that loses the focus to this one is validated first.
    bool causesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool causes) { m_causesValidation = causes; }
    // The place in the page's tab order (0 first): a control added to a page comes last; setting
    // a place moves the controls from there on one place back, so the places stay 0, 1, 2 ... A
    // place beyond the last becomes the last; a negative one raises 380.
    int16_t tabIndex() const { return m_tabIndex; }
    void setTabIndex(int16_t index);

    // The frame, picture box, menu or user control the control lies in; nothing once removed.
    std::shared_ptr<Control> container() const { return m_container.lock(); }
    // Another container of the same page that can hold this control, and not inside it; else 380.
    void setContainer(const std::shared_ptr<Control>& container);
    // The user control whose Controls hold this one; nothing for a page of its own and once removed.
    std::shared_ptr<UserControl> page() const { return m_page.lock(); }

    // 0 brings the control to the front of its page, 1 sends it to the back; other positions raise 5.
    void ZOrder(int16_t position = 0);
    // Larger is nearer the front.
    int64_t zOrder() const { return m_zOrder; }
    // Puts the control directly behind another control of the same page, without moving it; a
    // control of no page, or the control itself, changes nothing.
    void placeBehind(const Control& front);

    // The thick border a user drags to resize the control; the tree shows " sizing".
    bool sizingBorder() const { return m_sizingBorder; }
    void setSizingBorder(bool sizing) { m_sizingBorder = sizing; }

    // The pointer over the control (0 the default, 99 the MouseIcon) and the picture 99 shows.
    int16_t mousePointer() const { return m_mousePointer; }
    void setMousePointer(int16_t pointer) { m_mousePointer = pointer; }
    const std::shared_ptr<Picture>& mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(std::shared_ptr<Picture> icon) { m_mouseIcon = std::move(icon); }

    // The manual drag: Drag(kDragBegin) in a MouseDown handler makes the control the source of
    // the user's drag; the control the button is released over gets DragOver and DragDrop, and
    // the drag ends there. kDragEnd and kDragCancel end it at once; other actions raise 5.
    static constexpr int16_t kDragCancel = 0;
    static constexpr int16_t kDragBegin = 1;
    static constexpr int16_t kDragEnd = 2;
    void Drag(int16_t action = kDragBegin);
    bool dragging() const { return m_dragging; }
    // The control whose manual drag is under way, if any.
    static std::shared_ptr<Control> draggedControl();

    // 438 for a class that takes no focus; 5 when the control or a container up to the page is
    // hidden or disabled. A Validate that cancels leaves the focus where it was.
    void SetFocus();
    bool canTakeFocus() const { return hasMembers(HasFocus); }
    bool hasMembers(unsigned members) const { return (m_traits.members & members) == members; }
    // 438 for a class without a window.
    int32_t hWnd() const;
    // The living control with that window handle; nothing for any other handle.
    static std::shared_ptr<Control> fromHandle(int32_t hWnd);
    // One line of the control's own scroll bar, as a window scrolls on a line message; a control
    // that scrolls no content does nothing.
    enum class LineScroll { Up, Down, Left, Right };
    virtual void scrollLine(LineScroll direction);

    // Input reaches the control: it and every container up to its page are enabled and visible,
    // and each container shows what lies in it.
    bool reachable() const;
    // Whether the control can lie in this one (a frame holds controls, a menu its items).
    virtual bool canContain(const Control& child) const;
    // Whether input reaches a control lying in this one (a tab dialog shows the controls of its
    // selected tab only).
    virtual bool showsChild(const Control& child) const;

    // The line ControlTreeText writes: TypeName, name and index, the shown value and what is not default.
    void writeTreeLine(std::string& out) const;
    // The lines a control writes below its own (a grid's rows), each begun with indent and ended
    // by a line break; none for most classes.
    virtual void writeTreeRows(std::string& out, std::string_view indent) const;

    com::Event<> Click;
    com::Event<> GotFocus;
    com::Event<> LostFocus;
    com::Event<bool&> Validate;                           // Cancel
    com::Event<int16_t&, int16_t> KeyDown;                // KeyCode, Shift
    com::Event<int16_t&> KeyPress;                        // KeyAscii; 0 drops the key
    com::Event<int16_t&, int16_t> KeyUp;                  // KeyCode, Shift
    com::Event<int16_t, int16_t, float, float> MouseDown; // Button, Shift, X, Y (twips)
    com::Event<int16_t, int16_t, float, float> MouseMove;
    com::Event<int16_t, int16_t, float, float> MouseUp;
    com::Event<const std::shared_ptr<Control>&, float, float, int16_t> DragOver; // Source, X, Y, State
    com::Event<const std::shared_ptr<Control>&, float, float> DragDrop;          // Source, X, Y

    // The by-name members every control class builds its table from.
    static com::DispatchTable memberTable(unsigned members);

protected:
    explicit Control(const Traits& traits);

    std::shared_ptr<Control> self() { return std::static_pointer_cast<Control>(shared_from_this()); }
    void setBounds(float left, float top, float width, float height);
    virtual void sizeChanged() {}
    virtual void enabledChanged() {}
    virtual void visibleChanged() {}

    // What a user's input does once it reached the control (UserInput raised the key and mouse
    // events before): a click raises Click, a key or a paste does nothing.
    virtual void clickedByUser();
    virtual void keyTypedByUser(int16_t keyAscii);
    virtual void pastedByUser(std::string_view text);
    // A double click after its first click: nothing here.
    virtual void doubleClickedByUser();
    // Where a mouse button went down, or the mouse moved or a button came up, just before
    // UserInput raises the event, so that its handlers find what the point selects.
    virtual void mousePressedByUser(int16_t button, int16_t shift, float x, float y);
    virtual void mouseMovedByUser(int16_t button, int16_t shift, float x, float y);
    // Where the button came up: what a move to that point does, unless the class tells a release
    // from a move (a drag that only a move starts).
    virtual void mouseReleasedByUser(int16_t button, int16_t shift, float x, float y);
    // The user dragged the control's scroll box to a position; a date chosen in its calendar.
    virtual void scrolledByUser(int32_t position);
    virtual void dateChosenByUser(com::Date date);

    // The parts of the tree line each class writes: its shown value, its states after "hidden"
    // (" locked") and its picture.
    virtual void writeTreeValue(std::string& out) const;
    virtual void writeTreeStates(std::string& out) const;
    virtual void writeTreePicture(std::string& out) const;
    // A text in double quotes with \r \n \t " and \ escaped.
    static void appendQuoted(std::string& out, std::string_view text);
    // The same without the quotes.
    static void appendEscaped(std::string& out, std::string_view text);

private:
    friend class ControlCollection;
    friend class UserControl;
    friend class UserInput;

    void attach(const std::shared_ptr<UserControl>& page, const std::shared_ptr<Control>& container, std::string name,
                int16_t index);
    void detach();
    bool isInside(const Control& ancestor) const;

    Traits m_traits;
    std::string m_name;
    int16_t m_index = -1;
    std::string m_tag;
    std::string m_toolTipText;
    bool m_enabled = true;
    bool m_visible = true;
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
    int32_t m_backColor;
    int32_t m_foreColor;
    std::shared_ptr<Font> m_font;
    bool m_tabStop = true;
    bool m_causesValidation = true;
    int16_t m_tabIndex = 0;
    bool m_sizingBorder = false;
    bool m_dragging = false;
    int16_t m_mousePointer = 0;
    std::shared_ptr<Picture> m_mouseIcon;
    int64_t m_zOrder = 0;
    int32_t m_hWnd = 0;
    std::weak_ptr<UserControl> m_page;
    std::weak_ptr<Control> m_container;
    // Controls of the page whose container this is, so removing a control that holds none needs
    // no search for what lies inside it.
    int32_t m_holding = 0;
};

} // namespace ui
