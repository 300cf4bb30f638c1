// Which control a wrapper stands for, the names it answers to, a tab strip's layout, deletion, copy.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/StandardVisualizationDefs.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"

#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

namespace ScreenPlayer {

// The main control of the wrapper, chosen by its kind. A parameter is represented by its value
// box, although its label and comment belong to it too; m_Label is the main control only for the
// label kind. Any other kind value gives null, so callers have to test the result.
std::shared_ptr<ui::Control> ControlWrapper::Control() const {
    switch (m_eControlType) {
    case aButtonControl: return m_CommandButton;
    case aSliderControl: return m_Slider;
    case aTextBoxControl: return m_TextBox;
    case aPictureBoxControl: return m_PictureBox;
    case aFrameControl: return m_Frame;
    case aCheckBoxControl: return m_CheckBox;
    case aTabStripControl: return m_TabStrip;
    case aLabelControl: return m_Label;
    default: return nullptr;
    }
}

std::string ControlWrapper::Key() const {
    const auto control = Control();
    if (!control)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "The wrapper has no control");
    return control->name();
}

// Decides whether a name belongs to this wrapper. A tab strip answers to its own name and to the
// keys of its tabs, a parameter also to its label, its comment and, while it exists, its border
// box. The remaining kinds answer to the name of their main control alone.
bool ControlWrapper::MyWrapper(const std::string& p_strName) const {
    const auto control = Control();
    const bool own = control && control->name() == p_strName;
    if (m_eControlType == aTabStripControl) {
        if (own)
            return true;
        // find comes first, so Item is asked only for a tab that is there; the comparison
        // afterwards accepts nothing but the exact key.
        return m_TabStrip->Tabs()->find(p_strName) && m_TabStrip->Tabs()->Item(std::string_view(p_strName))->key() == p_strName;
    }
    if (m_eControlType != aTextBoxControl || own)
        return own;
    for (const auto& part : {m_Label, m_Comment})
        if (part && part->name() == p_strName)
            return true;
    return m_TempTextBox && m_TempTextBox->name() == p_strName;
}

// Does nothing for kinds other than the tab strip. The strip is moved first because the frame is
// then fitted to the client area read back from it.
void ControlWrapper::Resize(float p_lLeft, float p_lTop, float p_lWidth, float p_lHeight) {
    if (m_eControlType != aTabStripControl)
        return;
    m_TabStrip->Move(p_lLeft, p_lTop, p_lWidth, p_lHeight);
    if (m_TabStripFrame)
        m_TabStripFrame->Move(m_TabStrip->clientLeft(), m_TabStrip->clientTop(), m_TabStrip->clientWidth(),
                              m_TabStrip->clientHeight());
}

// Removes what hangs on the named object but leaves the main control to
// Visualization::RemoveObject, which takes true as the sign to drop the wrapper and that control.
// False means that the name is not ours or that a tab strip still has tabs. Any name of a
// parameter, its label's for instance, deletes the whole parameter.
bool ControlWrapper::DeleteObject(const std::string& p_strName) {
    if (!MyWrapper(p_strName))
        return false;
    bool finished = true;
    const auto screen = this->screen();
    if (m_eControlType == aTabStripControl) {
        const auto tab = m_TabStrip->Tabs()->Item(std::string_view(p_strName));
        if (!m_colTabFrames)
            m_colTabFrames = std::make_shared<com::Collection<std::shared_ptr<ui::Frame>>>();
        // A tab's tag holds the name of its frame. If that frame is the one on show, the wrapper
        // lets go of it before it is removed below; otherwise m_TabStripFrame would go on pointing
        // to a removed control.
        if (m_TabStripFrame && tab->tag() == m_TabStripFrame->name())
            sinkTabStripFrame(nullptr);
        if (m_colTabFrames->Exists(tab->tag()))
            m_colTabFrames->Remove(std::string_view(tab->tag()));
        screen->Controls().Remove(tab->tag());
        m_TabStrip->Tabs()->Remove(com::Variant(static_cast<int32_t>(tab->index())));
        // With tabs A, B and C, deleting B leaves two, so the first is selected and the strip
        // lives on. Deleting the last tab skips this block and finished stays true.
        if (m_TabStrip->Tabs()->Count() > 0) {
            m_TabStrip->setSelectedItem(m_TabStrip->Tabs()->Item(1));
            finished = false;
        }
    }
    const auto remove = [&](std::shared_ptr<ui::PictureBox>& box) {
        screen->Controls().Remove(box->name());
        box.reset();
    };
    // A wrapper has at most one kind of border box, since SetSelection makes the one that fits its
    // kind; hence the else chain. For a parameter the value box is not removed here, being the
    // main control.
    if (m_TempFrameBox) {
        remove(m_TempFrameBox);
    } else if (m_TempSliderBox) {
        remove(m_TempSliderBox);
    } else if (m_eControlType == aTextBoxControl) {
        screen->Controls().Remove(m_Comment->name());
        screen->Controls().Remove(m_Label->name());
        if (m_TempTextBox)
            remove(m_TempTextBox);
    }
    // The picture's hidden buffer would otherwise stay behind and keep its name taken.
    if (m_TempPictureBox && finished) {
        screen->Controls().Remove(m_TempPictureBox->name());
        m_TempPictureBox.reset();
    }
    return finished;
}

// Gives this wrapper the look of another one. AddCtrl must have run on both, and both must be of
// the same kind, because the own kind decides which parts of the source are read. If both controls
// are in tab frames, or neither is, the offsets stay 0.
void ControlWrapper::CopyWrapper(const std::shared_ptr<ControlWrapper>& OrigWrapper) {
    const auto& source = *OrigWrapper;
    const auto sourceControl = source.Control();
    const auto ownControl = Control();
    // Into a tab's frame the copy moves by that frame's origin, out of one by minus its origin.
    const auto onTabFrame = [](const std::shared_ptr<ui::Control>& control) {
        const auto container = control->container();
        return container && container->tag() == kTabStripFrameTag;
    };
    float dx = 0;
    float dy = 0;
    if (!onTabFrame(sourceControl) && onTabFrame(ownControl)) {
        dx = ownControl->container()->left();
        dy = ownControl->container()->top();
    } else if (onTabFrame(sourceControl) && !onTabFrame(ownControl)) {
        dx = -sourceControl->container()->left();
        dy = -sourceControl->container()->top();
    }
    const auto x = [&](const std::shared_ptr<ui::Control>& part) { return dx + part->left(); };
    const auto y = [&](const std::shared_ptr<ui::Control>& part) { return dy + part->top(); };
    switch (m_eControlType) {
    case aButtonControl: {
        const auto& button = source.m_CommandButton;
        SetButtonDefaults(button->caption(), x(button), y(button));
        m_CommandButton->setTag(button->tag());
        break;
    }
    case aSliderControl: {
        const auto& slider = source.m_Slider;
        SetSliderDefaults(slider->tag(), slider->toolTipText(), com::CInt(com::Variant(slider->max())),
                          com::CInt(com::Variant(slider->min())), x(slider), y(slider));
        // A slider without an accepted value still has a position, and SetSlider would mark the
        // copy as holding it. The range has to be set before this, as SetSlider measures from Min.
        if (source.m_bSliderHoldsValue)
            SetSlider(static_cast<int16_t>(slider->value()));
        break;
    }
    case aTextBoxControl: {
        const auto& label = source.m_Label;
        // A parameter row is placed by its label, its leftmost reference, and its width is worked
        // out anew from both texts and the source's value box.
        SetTextBoxDefaults(label->toolTipText(), label->text(), source.m_Comment->text(), source.m_TextBox->tag(),
                           x(label), y(label), label->height(),
                           StandardVisualizationDefs::ParameterWidth(label->text(), source.m_Comment->text(),
                                                                     source.m_TextBox->width()));
        m_TextBox->setBackColor(source.m_TextBox->backColor());
        m_TextBox->setForeColor(source.m_TextBox->foreColor());
        break;
    }
    case aPictureBoxControl: {
        const auto& picture = source.m_PictureBox;
        SetPictureBoxDefaults(picture->tag(), picture->toolTipText(), x(picture), y(picture),
                              com::Variant(source.ImageBuffer()));
        break;
    }
    case aFrameControl: {
        const auto& frame = source.m_Frame;
        SetFrameDefaults(frame->caption(), frame->borderStyle() == 1, x(frame), y(frame));
        break;
    }
    case aCheckBoxControl: {
        const auto& box = source.m_CheckBox;
        SetCheckBoxDefaults(box->caption(), box->toolTipText(), com::Variant(x(box)), com::Variant(y(box)));
        break;
    }
    case aLabelControl: {
        const auto& label = source.m_Label;
        SetLabelDefaults(label->text(), x(label), y(label));
        break;
    }
    default: break;
    }
    // The size comes last, so it overrides whatever size the defaults gave. For a parameter this
    // is the size of the value box, not of the row.
    ownControl->setWidth(sourceControl->width());
    ownControl->setHeight(sourceControl->height());
}

} // namespace ScreenPlayer
