#pragma once
// The page surface: a control that owns controls (Controls), keeps the focus of the window it
// is the top of, and raises Resize as soon as its size changes. A page derives from it, names
// itself in typeName() and builds its controls with add() once a shared_ptr holds it.

#include "ui/Control.h"
#include "ui/OleDropTarget.h"
#include "ui/ControlCollection.h"
#include "ui/DisplayList.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Menu;
class PropertyBag;

class UserControl : public Control, public OleDropTarget {
public:
    UserControl();
    ~UserControl() override;

    std::string typeName() const override;

    // The object the control is placed on: the page whose Controls hold it; nothing while it
    // stands alone.
    std::shared_ptr<UserControl> Parent() const { return page(); }

    ControlCollection& Controls() { return m_controls; }
    const ControlCollection& Controls() const { return m_controls; }

    // A control as the page designs it: visible, in the container (the page when none), as an
    // element of a control array when index is 0 or more. A class that builds controls of its own,
    // which it can do only once a shared_ptr holds it, makes itself through its static create().
    template <class T>
    std::shared_ptr<T> add(std::string name, const std::shared_ptr<Control>& container = {}, int16_t index = -1) {
        std::shared_ptr<T> control;
        if constexpr (requires { { T::create() } -> std::same_as<std::shared_ptr<T>>; })
            control = T::create();
        else
            control = std::make_shared<T>();
        m_controls.insert(control, std::move(name), container, index);
        return control;
    }

    // The control of this page that has the focus, or the one of its controls holding it
    // (an embedded user control); nothing when the focus is elsewhere.
    std::shared_ptr<Control> ActiveControl() const;

    // The unit of the surface's coordinates, text measures and mouse events: twips (1, the
    // default) or pixels (3). Positions and sizes of controls stay twips.
    static constexpr int16_t kScaleTwips = 1;
    static constexpr int16_t kScalePixels = 3;
    int16_t ScaleMode() const { return m_scaleMode; }
    // Another mode raises 380.
    void setScaleMode(int16_t mode);
    // Twips in one unit of the scale.
    float scaleUnitTwips() const;
    // The control's width and height in its scale (fractional pixels in pixel mode).
    float ScaleWidth() const { return width() / scaleUnitTwips(); }
    float ScaleHeight() const { return height() / scaleUnitTwips(); }
    // In the scale, in the page's font.
    float TextWidth(std::string_view text) const;
    float TextHeight(std::string_view text) const;

    // Drawing on the control's own surface, in its scale, straight onto what is shown (no
    // off-screen copy): a filled rectangle by two corners, a line from the first point toward the
    // second, a text with its top left at a point in the control's font. What is drawn stays in
    // the display list until Refresh or a later filled rectangle covers it.
    void fillRectangle(float x1, float y1, float x2, float y2, int32_t color);
    void drawLine(float x1, float y1, float x2, float y2, int32_t color);
    void drawText(float x, float y, std::string text, int32_t color);
    const DisplayList& displayList() const { return m_displayList; }
    // Clears the surface and raises Paint for the control to draw itself again.
    void Refresh();

    // The control's state: new (InitProperties), loaded from a saved bag, saved into one. A
    // control with state overrides them; these keep nothing.
    virtual void InitProperties() {}
    virtual void ReadProperties(PropertyBag& bag);
    virtual void WriteProperties(PropertyBag& bag);

    // The top user control of the window: the one that keeps the focus.
    UserControl& root();
    const UserControl& root() const;
    // Moves the focus: when the control causes validation, the one losing the focus gets
    // Validate first and a Cancel keeps the focus there (false); then LostFocus and GotFocus.
    bool focusOn(const std::shared_ptr<Control>& control);
    // The control that has the focus in the window this page is the top of.
    std::shared_ptr<Control> focusedControl() const { return m_focused.lock(); }

    bool canContain(const Control& child) const override;

    // Pops up a menu of this page at the pointer (modal): its visible items go to the process's
    // popup-menu sink (ui/PopupMenuSink.h), and the item picked gets Click before the call
    // returns, unless it is disabled or a separator. A menu of another page, or one without
    // items, raises 5.
    void PopupMenu(const std::shared_ptr<Menu>& menu);

    // The inner drawing area in twips; a user control draws no border, so it is its size.
    float scaleWidth() const { return width(); }
    float scaleHeight() const { return height(); }
    // The host's ambient UserMode: False while the host is in design mode.
    bool ambientUserMode() const { return m_ambientUserMode; }
    void setAmbientUserMode(bool userMode) { m_ambientUserMode = userMode; }

    com::Event<> Resize;
    // GotFocus and LostFocus (of Control) come also when the focus enters or leaves one of the
    // user control's own controls.
    // Raised when a hidden user control is made visible.
    com::Event<> Show;
    // The surface needs drawing.
    com::Event<> Paint;

    // The members a page's own table inherits.
    static const com::DispatchTable& memberTable();

protected:
    const com::DispatchTable& dispatchTable() const override;
    void sizeChanged() override;
    void visibleChanged() override;
    // The display list under the control's line.
    void writeTreeRows(std::string& out, std::string_view indent) const override;

private:
    friend class Control;
    friend class ControlCollection;

    int64_t nextZOrder(bool front) { return front ? ++m_frontZOrder : --m_backZOrder; }
    // Gives the control the place just behind the z position. What lies at or in front of it
    // moves one forward, which keeps every distance between the others as if the controls
    // behind had moved back, and touches only the few in front.
    void insertBehind(Control& control, int64_t frontZOrder);
    // Moves the control to a z position no other control of this page holds.
    void restack(Control& control, int64_t zOrder);
    // One past the highest tab index a layout control of this page holds (0 for none).
    int16_t nextTabIndex() const;
    void countTabIndex(const Control& control, int delta);
    void recountTabIndexes();
    // The control leaves this page: it no longer holds a z position or a tab index here.
    void forgetOrder(const Control& control);
    // The user controls of this window that hold the control, innermost first.
    std::vector<std::shared_ptr<UserControl>> embeddedHolders(const std::shared_ptr<Control>& control) const;
    // Drops the focus when it lies in a control about to be removed (or inside one).
    void forgetFocus(const std::function<bool(const std::shared_ptr<Control>&)>& removed);

    ControlCollection m_controls{*this};
    DisplayList m_displayList;
    int16_t m_scaleMode = kScaleTwips;
    std::weak_ptr<Control> m_focused;
    bool m_validating = false;
    bool m_ambientUserMode = true;
    int64_t m_frontZOrder = 0;
    int64_t m_backZOrder = 0;
    // The controls by z position and the tab indexes in use (with how many controls hold each),
    // so a control placed or added finds its place without a walk over every control.
    std::map<int64_t, Control*> m_zOrdered;
    std::map<int16_t, long> m_tabIndexUse;
};

} // namespace ui
