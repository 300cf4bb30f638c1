// Take-over of a new control, the selection marks and the border boxes that follow them.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ScreenPlayerAPIs.h"
#include "ScreenPlayer/StandardVisualizationDefs.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

namespace ScreenPlayer {

namespace {

// Twips between a control and its border box on each side, so a control 1000 wide gets a box 1060
// wide.
constexpr float kBorderBoxMargin = 30;
// The height a label goes back to when its selection ends.
constexpr float kLabelHeight = 350;
// The narrowest value box a parameter's border box leaves room for.
constexpr float kLabelWidthMinimum = 1095;

// Casts to the expected control class and raises a type mismatch instead of handing back null. A
// null argument raises too, so a part assigned through it is not null.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<ui::Control>& control) {
    auto typed = std::dynamic_pointer_cast<T>(control);
    if (!typed)
        com::raise(com::err::TypeMismatch, "ControlWrapper", "The control is of another class");
    return typed;
}

} // namespace

// Ties a fresh wrapper to its page, its event relay and its kind, then takes over the control and
// adds the helper controls that kind needs. It can fail halfway, for example on a control of the
// wrong class; Visualization::newObject then removes the parts by their names.
void ControlWrapper::AddCtrl(const std::shared_ptr<ui::Control>& p_object,
                             const std::shared_ptr<ControlHandler>& CallBackObj, const com::Variant& p_eControlType) {
    m_objVisualization = std::dynamic_pointer_cast<Visualization>(p_object->page());
    m_objCallBack = CallBackObj;
    m_eControlType = static_cast<ScreenPlayer::ControlType>(com::CLng(p_eControlType));
    auto screen = this->screen();
    switch (m_eControlType) {
    case aTabStripControl:
        sinkTabStrip(as<ui::TabStrip>(p_object));
        // The tab a fresh strip brings along is taken out again; tabs are counted from 1.
        m_TabStrip->Tabs()->Remove(com::Variant(int32_t{1}));
        break;
    case aButtonControl:
        m_CommandButton = as<ui::CommandButton>(p_object);
        sinkClickRelay(m_CommandButton);
        sinkMouseDown(m_CommandButton, MouseSource::Part);
        sinkDragDrop(m_CommandButton);
        m_CommandButton->ZOrder(0);
        break;
    case aFrameControl:
        m_Frame = as<ui::Frame>(p_object);
        sinkClickRelay(m_Frame);
        sinkMouseDown(m_Frame, MouseSource::Part);
        sinkDragDrop(m_Frame);
        m_Frame->ZOrder(0);
        break;
    case aTextBoxControl: {
        m_TextBox = as<ui::TextBox>(p_object);
        const auto container = m_TextBox->container();
        // The helper names derive from the value box: "P1" gets the label "LP1" and the comment
        // "CP1". Both go into the value box's container, so the three share one origin and can be
        // laid out as a row.
        m_Label = as<ui::TextBox>(screen->Controls().Add("VB.TextBox", "L" + m_TextBox->name(), container));
        m_Comment = as<ui::TextBox>(screen->Controls().Add("VB.TextBox", "C" + m_TextBox->name(), container));
        m_Comment->setBorderStyle(0);
        m_Label->setBorderStyle(0);
        // Without a border and in the button-face colour, these two text boxes look like plain
        // text beside the value box.
        m_Label->setBackColor(ui::kColorButtonFace);
        m_Comment->setBackColor(ui::kColorButtonFace);
        sinkClickRelay(m_Label);
        sinkClickRelay(m_Comment);
        sinkValueBox();
        sinkMouseDown(m_TextBox, MouseSource::ValueBoxAtRowX);
        sinkMouseDown(m_Label, MouseSource::ValueBox);
        sinkMouseDown(m_Comment, MouseSource::ValueBoxAtRowX);
        sinkDragDrop(m_TextBox, true);
        sinkDragDrop(m_Label);
        sinkDragDrop(m_Comment, true);
        break;
    }
    case aCheckBoxControl:
        m_CheckBox = as<ui::CheckBox>(p_object);
        sinkMouseDown(m_CheckBox, MouseSource::Part);
        sinkDragDrop(m_CheckBox);
        m_CheckBox->ZOrder(0);
        break;
    case aSliderControl:
        m_Slider = as<ui::Slider>(p_object);
        sinkClickRelay(m_Slider);
        sinkSliderScroll();
        sinkMouseDown(m_Slider, MouseSource::Part);
        sinkDragDrop(m_Slider);
        m_Slider->ZOrder(0);
        break;
    case aPictureBoxControl:
        sinkPictureBox(as<ui::PictureBox>(p_object));
        sinkMouseDown(m_PictureBox, MouseSource::Part);
        sinkDragDrop(m_PictureBox);
        // ZOrder(1) sends the picture to the back, where it cannot cover other controls; the kinds
        // raised with ZOrder(0) go to the front.
        m_PictureBox->ZOrder(1);
        // The buffer is a control in its own right, named "T" plus the picture's name, so it has
        // to be removed separately, as DeleteObject does.
        m_TempPictureBox = as<ui::PictureBox>(screen->Controls().Add("VB.PictureBox", "T" + m_PictureBox->name()));
        break;
    case aLabelControl:
        m_Label = as<ui::TextBox>(p_object);
        sinkClickRelay(m_Label);
        sinkMouseDown(m_Label, MouseSource::Part);
        sinkDragDrop(m_Label);
        m_Label->setBorderStyle(0);
        m_Label->setBackColor(ui::kColorButtonFace);
        m_Label->ZOrder(0);
        break;
    default: break;
    }
    // This comes after the switch because the parts of the wrapper exist only from here on.
    sinkOleDrops();
    screen->ChangedZOrder();
}

// Marks the control as selected. Buttons, pictures and check boxes get a sizing border of their
// own; sliders, frames and parameters get a border box around them; a label gets a plain border.
// The name matters only for a tab strip, where it picks the tab. The drawing steps are trapped one
// by one, so a failing one neither stops the next nor keeps m_bSelected from being set.
void ControlWrapper::SetSelection(const std::string& p_strName) {
    const auto screen = this->screen();
    const auto report = [&](const ui::Control& c) { screen->ShowPosition(c.left(), c.top()); };
    const auto borderBox = [&](std::shared_ptr<ui::PictureBox>& box, const std::string& name,
                               const std::shared_ptr<ui::Control>& control) {
        com::trap([&] {
            // Selecting twice without a reset finds the box in place, so its handlers are not
            // connected a second time.
            if (!box) {
                box = as<ui::PictureBox>(screen->Controls().Add("VB.PictureBox", name, control->container()));
                sinkBorderBox(box, control);
            }
        });
        if (!box)
            return;
        com::trap([&] { box->setBorderStyle(0); });
        com::trap([&] {
            // A control at 200, 300 with the size 1000 by 400 gets a box at 170, 270 with the size
            // 1060 by 460. borderBoxResize does the reverse sum, so this Move gives the control
            // the same place back; while the box is still invisible that handler ignores it.
            box->Move(control->left() - kBorderBoxMargin, control->top() - kBorderBoxMargin,
                      control->width() + 2 * kBorderBoxMargin, control->height() + 2 * kBorderBoxMargin);
        });
        com::trap([&] { box->setVisible(true); });
        com::trap([&] { ScreenPlayerAPIs::AddSizingBorder(*box, *screen); });
        com::trap([&] { report(*control); });
        // The box has to lie behind its control, or it would cover it.
        com::trap([&] { ScreenPlayerAPIs::PlaceBehindEither(box, control, nullptr); });
    };
    switch (m_eControlType) {
    case aButtonControl:
        com::trap([&] { ScreenPlayerAPIs::AddSizingBorder(*m_CommandButton, *screen); });
        com::trap([&] { report(*m_CommandButton); });
        break;
    case aSliderControl: borderBox(m_TempSliderBox, "TempSB" + m_Slider->name(), m_Slider); break;
    case aFrameControl: borderBox(m_TempFrameBox, "TempFB" + m_Frame->name(), m_Frame); break;
    case aTextBoxControl:
        com::trap([&] {
            if (!m_TempTextBox) {
                m_TempTextBox = as<ui::PictureBox>(screen->Controls().Add("VB.PictureBox", "TempBorder", m_Label->container()));
                // The box's name is not built from the parameter's, so it is entered in the index;
                // Visualization::MyWrapper can then lead from the box to this wrapper.
                screen->indexName(m_TempTextBox->name(), self());
                sinkParameterBorderBox();
            }
        });
        if (m_TempTextBox) {
            // The box encloses the whole row and not just the value box, so its width comes from
            // both texts plus the value box, and its height from the label.
            const float row = StandardVisualizationDefs::ParameterWidth(m_Label->text(), m_Comment->text(), m_TextBox->width());
            com::trap([&] {
                m_TempTextBox->Move(m_Label->left() - kBorderBoxMargin, m_Label->top() - kBorderBoxMargin,
                                    row + 2 * kBorderBoxMargin, m_Label->height() + 2 * kBorderBoxMargin);
            });
            com::trap([&] { m_TempTextBox->setVisible(true); });
            com::trap([&] { m_TempTextBox->setBorderStyle(0); });
            com::trap([&] { report(*m_TempTextBox); });
            com::trap([&] { ScreenPlayerAPIs::AddSizingBorder(*m_TempTextBox, *screen); });
        }
        break;
    case aPictureBoxControl:
        com::trap([&] { ScreenPlayerAPIs::AddSizingBorder(*m_PictureBox, *screen); });
        com::trap([&] { report(*m_PictureBox); });
        break;
    case aCheckBoxControl:
        com::trap([&] { ScreenPlayerAPIs::AddSizingBorder(*m_CheckBox, *screen); });
        com::trap([&] { report(*m_CheckBox); });
        break;
    case aTabStripControl:
        com::trap([&] {
            for (long i = 1; i <= m_TabStrip->Tabs()->Count(); ++i) {
                const auto tab = m_TabStrip->Tabs()->Item(i);
                if (tab->key() == p_strName) {
                    // The flag is raised before the selection is set, so it is already there when
                    // the change takes effect.
                    m_bTabSetByCode = true;
                    m_TabStrip->setSelectedItem(tab);
                }
            }
        });
        // A tab has no position of its own to report, so the display goes to 0, 0.
        com::trap([&] { screen->ShowPosition(0, 0); });
        break;
    case aLabelControl:
        com::trap([&] { m_Label->setBorderStyle(1); });
        com::trap([&] { report(*m_Label); });
        break;
    default: break;
    }
    m_bSelected = true;
}

// Takes back what SetSelection drew. Visualization calls it for wrappers that were never selected
// as well, so each branch has to cope with that: the kinds with a border box return early when
// there is none. For a tab strip only the flag is cleared.
void ControlWrapper::ResetSelection() {
    const auto removeBox = [&](std::shared_ptr<ui::PictureBox>& box) {
        if (!box)
            return false;
        removeBorderBox(box);
        return true;
    };
    switch (m_eControlType) {
    case aButtonControl: ScreenPlayerAPIs::RemoveSizingBorder(*m_CommandButton, *m_CommandButton); break;
    case aSliderControl:
        if (!removeBox(m_TempSliderBox))
            return;
        break;
    case aTextBoxControl:
        // The value choosers are hidden before the box is looked for, so they close even when the
        // parameter has no border box.
        if (m_MonthView)
            m_MonthView->setVisible(false);
        if (m_ComboBox)
            m_ComboBox->setVisible(false);
        if (!removeBox(m_TempTextBox))
            return;
        break;
    case aPictureBoxControl: ScreenPlayerAPIs::RemoveSizingBorder(*m_PictureBox, *m_PictureBox); break;
    case aFrameControl:
        if (!removeBox(m_TempFrameBox))
            return;
        break;
    case aCheckBoxControl: ScreenPlayerAPIs::RemoveSizingBorder(*m_CheckBox, *m_CheckBox); break;
    case aLabelControl:
        // The label goes back to the size its text calls for, and a size given to it meanwhile is
        // dropped. A text 800 wide still gives 1095, the least CaptionWidth returns.
        m_Label->setBorderStyle(0);
        m_Label->setWidth(static_cast<float>(StandardVisualizationDefs::CaptionWidth(m_Label->text())));
        m_Label->setHeight(kLabelHeight);
        break;
    default: break;
    }
    m_bSelected = false;
}

// The argument is the wrapper's own member, so the reset empties that member and the next
// selection makes a new box. All box connections can be cleared together because a wrapper has at
// most one border box. The name is read before the pointer is let go.
void ControlWrapper::removeBorderBox(std::shared_ptr<ui::PictureBox>& box) {
    screen()->Controls().Remove(box->name());
    box.reset();
    m_boxSinks.clear();
}

// Connects the border box of a slider or a frame. The wrapper owns these connections, so the
// handlers hold weak pointers and keep none of the three objects alive. An event that arrives
// after the wrapper, the box or the control has gone does nothing.
void ControlWrapper::sinkBorderBox(const std::shared_ptr<ui::PictureBox>& box,
                                   const std::shared_ptr<ui::Control>& control) {
    const std::weak_ptr<ControlWrapper> weak = self();
    const std::weak_ptr<ui::PictureBox> weakBox = box;
    const std::weak_ptr<ui::Control> weakControl = control;
    // Builds the same guarded callback for either event; the member function to run is the only
    // difference.
    const auto handler = [weak, weakBox, weakControl](void (ControlWrapper::*step)(const std::shared_ptr<ui::PictureBox>&,
                                                                                  const std::shared_ptr<ui::Control>&)) {
        return [weak, weakBox, weakControl, step] {
            const auto w = weak.lock();
            const auto b = weakBox.lock();
            const auto c = weakControl.lock();
            if (w && b && c)
                ((*w).*step)(b, c);
        };
    };
    m_boxSinks.push_back(box->Paint.connect(handler(&ControlWrapper::borderBoxPaint)));
    m_boxSinks.push_back(box->Resize.connect(handler(&ControlWrapper::borderBoxResize)));
}

// Connects the border box of a parameter. Only the wrapper is captured; the box and the value box
// are read from it when the event arrives, so a replaced part is not held on to.
void ControlWrapper::sinkParameterBorderBox() {
    const std::weak_ptr<ControlWrapper> weak = self();
    m_boxSinks.push_back(m_TempTextBox->Resize.connect([weak] {
        if (auto w = weak.lock())
            w->parameterBorderBoxResize();
    }));
    // A press on the box is a press on the parameter: its value box, X unchanged.
    m_boxSinks.push_back(m_TempTextBox->MouseDown.connect([weak](int16_t button, int16_t shift, float x, float y) {
        if (auto w = weak.lock())
            w->PartMouseDown(button, shift, x, y, w->m_TextBox);
    }));
    // A drag over the border box counts for the parameter: the box is passed as the target, and
    // the drop below also carries the key, which is the value box's name.
    m_boxSinks.push_back(m_TempTextBox->DragOver.connect([weak](const std::shared_ptr<ui::Control>& source, float x,
                                                                float y, int16_t) {
        if (auto w = weak.lock())
            w->relay()->RaiseDragOver(source, w->m_TempTextBox, x, y);
    }));
    m_boxSinks.push_back(m_TempTextBox->DragDrop.connect([weak](const std::shared_ptr<ui::Control>& source, float x,
                                                                float y) {
        if (auto w = weak.lock())
            w->relay()->RaiseDragDrop(w->Key(), source, w->m_TempTextBox, x, y);
    }));
}

// Puts the box behind its control again on each paint, in case the order has changed since, and
// tells the screen about it.
void ControlWrapper::borderBoxPaint(const std::shared_ptr<ui::PictureBox>& box,
                                    const std::shared_ptr<ui::Control>& control) {
    if (!box->visible())
        return;
    ScreenPlayerAPIs::PlaceBehindEither(box, control, nullptr);
    screen()->ChangedZOrder();
}

// Lets the control follow when its border box is resized. A box at 170, 270 with the size 1060 by
// 460 puts the control back at 200, 300 with 1000 by 400, the exact reverse of SetSelection.
void ControlWrapper::borderBoxResize(const std::shared_ptr<ui::PictureBox>& box,
                                     const std::shared_ptr<ui::Control>& control) {
    if (!box->visible())
        return;
    const float left = box->left() + kBorderBoxMargin;
    const float top = box->top() + kBorderBoxMargin;
    const float width = box->width() - 2 * kBorderBoxMargin;
    const float height = box->height() - 2 * kBorderBoxMargin;
    // For a slider the steps are not trapped, so a failing one ends the handler and reaches the
    // caller.
    if (control == m_Slider) {
        control->setTop(top);
        control->setLeft(left);
        control->setHeight(height);
        control->setWidth(width);
        control->ZOrder(0);
        screen()->ChangedZOrder();
        return;
    }
    // The frame's follow-up goes on past a failing step.
    com::trap([&] { control->Move(left, top, width, height); });
    com::trap([&] { control->ZOrder(0); });
    com::trap([&] { screen()->ChangedZOrder(); });
}

// Makes the row of a parameter follow its border box: first the box is brought to a permitted
// size, then the parts are laid out in it, and last they are raised above it. The order counts,
// since the layout starts from the corrected box.
void ControlWrapper::parameterBorderBoxResize() {
    const auto box = m_TempTextBox;
    if (!box)
        return;
    // The height is tied to the label, so resizing the box can change only the width of the row.
    box->setHeight(m_Label->height() + 2 * kBorderBoxMargin);
    // The row cannot get narrower than with a value box of the smallest width.
    if (StandardVisualizationDefs::ParameterWidth(m_Label->text(), m_Comment->text(), kLabelWidthMinimum) >
        box->width() - 2 * kBorderBoxMargin)
        box->setWidth(StandardVisualizationDefs::ParameterWidth(m_Label->text(), m_Comment->text(), m_TextBox->width()) +
                      2 * kBorderBoxMargin);
    layoutParameterInBox();
    m_Label->ZOrder(0);
    m_Comment->ZOrder(0);
    m_TextBox->ZOrder(0);
    screen()->ChangedZOrder();
}

} // namespace ScreenPlayer
