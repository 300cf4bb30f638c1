// The defaults of each kind of designed control, and the tabs of a tab strip.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ScreenPlayerAPIs.h"
#include "ScreenPlayer/StandardVisualizationDefs.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"

namespace ScreenPlayer {

namespace {

// Sizes here are in twips. This is the height of labels, buttons and check boxes; a parameter's
// row gets its height from the caller.
constexpr float kDefaultHeight = 350;
constexpr float kSliderWidth = 4000;
constexpr float kSliderHeight = 600;
constexpr float kFrameWidth = 2190;
constexpr float kFrameHeight = 360;
constexpr float kPictureSize = 1095;
constexpr float kMinValueWidth = 1095;
// Space between the label column and the value box, and between the value box and the comment.
constexpr float kGap = 180;
// The high bit marks a system colour index rather than an RGB value; the cast is needed because
// the literal does not fit a signed 32-bit integer.
constexpr int32_t kColorInfoBackground = static_cast<int32_t>(0x80000018);

} // namespace

// Adds one tab at the end together with the frame that holds its controls. The frame is a sibling
// of the strip in the same container, laid over the strip's client area.
void ControlWrapper::InitTabStrip(const std::string& p_strKey, const std::string& p_strText) {
    const auto screen = this->screen();
    auto tab = m_TabStrip->Tabs()->Add(m_TabStrip->Tabs()->Count() + 1, p_strKey, p_strText);
    // A key "K1" gives a frame named "FK1". That name is also the tab's Tag and the key in
    // m_colTabFrames, and FrameForTab needs all three to agree.
    auto frame = std::dynamic_pointer_cast<ui::Frame>(screen->Controls().Add("VB.Frame", "F" + p_strKey, m_TabStrip->container()));
    frame->setBorderStyle(0);
    frame->setTag(kTabStripFrameTag);
    m_TabStrip->Tabs()->Item(m_TabStrip->Tabs()->Count())->setTag(frame->name());
    // Made with the first tab, so a null collection means that no frame has been added.
    if (!m_colTabFrames)
        m_colTabFrames = std::make_shared<com::Collection<std::shared_ptr<ui::Frame>>>();
    m_colTabFrames->Add(frame, frame->name());
    screen->indexName(p_strKey, self());
    frame->Move(m_TabStrip->clientLeft(), m_TabStrip->clientTop(), m_TabStrip->clientWidth(),
                m_TabStrip->clientHeight());
    frame->setCaption(frame->name());
    acceptDropsInEditMode(*m_TabStrip);
    acceptDropsInEditMode(*frame);
    m_TabStrip->setVisible(true);
    // If a frame is already current, it and the new one are both hidden, and the reselection at
    // the end leaves the choice of frame to the tab switch. Otherwise the new tab becomes the
    // selected one.
    if (m_TabStripFrame) {
        m_TabStripFrame->setVisible(false);
        frame->setVisible(false);
    } else {
        m_TabStrip->setSelectedItem(tab);
    }
    // Selecting, also the same tab again, runs the tab switch.
    m_TabStrip->setSelectedItem(m_TabStrip->selectedItem());
}

// Goes from the tab's key to its Tag and from there to the frame of that name.
std::shared_ptr<ui::Frame> ControlWrapper::FrameForTab(const std::string& p_strTabKey) const {
    const auto tab = m_TabStrip->Tabs()->Item(std::string_view(p_strTabKey));
    if (!m_colTabFrames)
        com::raise(com::err::InvalidProcedureCall, "ControlWrapper", "The tab strip has no frames");
    return m_colTabFrames->Item(std::string_view(tab->tag()));
}

// Tests for the label part and not for the kind, so it also serves other wrappers that have a
// label.
void ControlWrapper::SetLabelDefaults(const std::string& p_strText, float X, float Y) {
    if (!m_Label)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "The wrapper has no label");
    m_Label->setText(p_strText);
    m_Label->Move(X, Y, static_cast<float>(StandardVisualizationDefs::CaptionWidth(p_strText)), kDefaultHeight);
    m_Label->setVisible(true);
    // The label is a text box, so it is locked to keep the user from typing into it.
    m_Label->setLocked(true);
    m_Label->setAppearance(0);
}

void ControlWrapper::SetButtonDefaults(const std::string& p_strText, float X, float Y) {
    // Other kinds have no button, so this check must come before the first use of m_CommandButton.
    if (m_eControlType != aButtonControl)
        return;
    m_CommandButton->setCaption(p_strText);
    m_CommandButton->setBackColor(ui::kColorButtonFace);
    m_CommandButton->Move(X, Y, static_cast<float>(StandardVisualizationDefs::CaptionWidth(p_strText)),
                          kDefaultHeight);
    m_CommandButton->setVisible(true);
    acceptDropsInEditMode(*m_CommandButton);
}

void ControlWrapper::SetSliderDefaults(const std::string& p_strVariable, const std::string& p_strName, int16_t p_lMax,
                                       int16_t p_lMin, float X, float Y) {
    if (m_eControlType != aSliderControl)
        return;
    m_Slider->setMax(p_lMax);
    m_Slider->setMin(p_lMin);
    m_Slider->setTag(p_strVariable);
    m_Slider->setToolTipText(p_strName);
    // The selected range starts at Min with length 0, so nothing is marked at first.
    m_Slider->setSelStart(m_Slider->min());
    m_Slider->setValue(p_lMin);
    m_Slider->setSelLength(0);
    // The position set above is only a starting point. The flag is cleared before
    // RaisePrepareData, since clearing it afterwards would wipe out the mark of a value that a
    // handler brings.
    m_bSliderHoldsValue = false;
    m_Slider->setVisible(true);
    m_Slider->setBorderStyle(0);
    m_Slider->setSelectRange(true);
    // About a tenth of the range, rounded: a range of 24 gives 2.9 and so 3, and a range of 1
    // gives 0.6 and so 1.
    m_Slider->setSmallChange(com::CInt(com::Variant((m_Slider->max() - m_Slider->min() + 5) / 10.0)));
    m_Slider->Move(X, Y, kSliderWidth, kSliderHeight);
    m_Slider->setVisible(true);
    // Without a variable there is no data to ask for.
    if (m_Slider->tag().empty())
        return;
    // A local pointer, because the handler may replace what it refers to; a replacement is not
    // used here.
    auto wrapper = self();
    relay()->RaisePrepareData(wrapper, m_Slider->tag());
}

void ControlWrapper::SetFrameDefaults(const std::string& p_strText, bool p_bBorder, float X, float Y) {
    if (m_eControlType != aFrameControl)
        return;
    // The border is only ever taken away here; with p_bBorder set, the frame keeps the style it
    // has.
    if (!p_bBorder)
        m_Frame->setBorderStyle(0);
    m_Frame->setCaption(p_strText);
    m_Frame->Move(X, Y, kFrameWidth, kFrameHeight);
    m_Frame->setToolTipText(p_strText);
    m_Frame->setVisible(true);
    acceptDropsInEditMode(*m_Frame);
}

// The cyclic text becomes the caption and sets the width, while p_strText is only the tip. The
// position comes as variants and is converted by CSng.
void ControlWrapper::SetCheckBoxDefaults(const std::string& p_strCyclicText, const std::string& p_strText,
                                         const com::Variant& X, const com::Variant& Y) {
    if (m_eControlType != aCheckBoxControl)
        return;
    m_CheckBox->setCaption(p_strCyclicText);
    m_CheckBox->setValue(0);
    m_CheckBox->setToolTipText(p_strText);
    m_CheckBox->Move(com::CSng(X), com::CSng(Y), static_cast<float>(StandardVisualizationDefs::CheckBoxWidth(p_strCyclicText)),
                     kDefaultHeight);
    m_CheckBox->setVisible(true);
}

// Each step is trapped on its own, so a picture that cannot be loaded still gets its place, Tag
// and tip.
void ControlWrapper::SetPictureBoxDefaults(const std::string& p_strPath, const std::string& p_strText, float X, float Y,
                                           const com::Variant& p_ImageBuffer) {
    if (m_eControlType != aPictureBoxControl)
        return;
    // Forgets the error of an earlier load, which would otherwise be reported again.
    m_pictureError.reset();
    // Must run before the load, which prefers held bytes to the file. An empty variant clears the
    // old bytes, so the path is used.
    if (auto e = com::trap([&] { m_ImageBuffer = p_ImageBuffer.isEmpty() ? std::vector<uint8_t>() : p_ImageBuffer.bytes(); }))
        m_pictureError = *e;
    com::trap([&] { LoadPictureBuffer(p_strPath); });
    if (m_pictureError)
        com::trap([&] { screen()->Error(m_pictureError->description() + ": " + p_strText); });
    com::trap([&] { m_PictureBox->setBackColor(kColorInfoBackground); });
    com::trap([&] { m_PictureBox->setTag(p_strPath); });
    com::trap([&] { m_PictureBox->setToolTipText(p_strText); });
    com::trap([&] { m_PictureBox->Move(X, Y, kPictureSize, kPictureSize); });
    com::trap([&] { m_PictureBox->setVisible(true); });
    com::trap([&] { m_PictureBox->setBorderStyle(0); });
    com::trap([&] { acceptDropsInEditMode(*m_PictureBox); });
}

// Lays label, value box and comment out in one row of p_lWidth. The steps build on each other, as
// the value box takes its place from the label and the comment from the value box, so their order
// matters. Each is trapped alone, so a failure in one does not stop the rest.
void ControlWrapper::SetTextBoxDefaults(const std::string& p_strName, const std::string& p_strLabel,
                                        const std::string& p_strComment, const std::string& p_strVariable,
                                        float p_lLeft, float p_lTop, float p_lHeight, float p_lWidth) {
    if (m_eControlType != aTextBoxControl)
        return;
    // "Speed" becomes "Speed:", while "Speed:" and an empty label stay as they are.
    const std::string label = p_strLabel.empty() || p_strLabel.ends_with(":") ? p_strLabel : p_strLabel + ":";
    // Distance from the label's left edge to the value box. It does not depend on the label's
    // text, so value boxes of rows with the same left edge line up.
    const auto column = static_cast<float>(StandardVisualizationDefs::LabelPartWidth()) + kGap;
    com::trap([&] {
        m_Label->setText(label);
        m_Label->Move(p_lLeft, p_lTop, static_cast<float>(ScreenPlayerAPIs::TextWidthTwips(label)), p_lHeight);
    });
    com::trap([&] {
        m_TextBox->setLeft(m_Label->left() + column);
        m_TextBox->setTop(m_Label->top());
        m_TextBox->setTag(p_strVariable);
        m_TextBox->setHeight(m_Label->height());
    });
    const auto commentWidth = static_cast<float>(ScreenPlayerAPIs::TextWidthTwips(p_strComment));
    com::trap([&] {
        m_Comment->setText(p_strComment);
        // Left is kept for now; it can be set only once the value box has its width.
        m_Comment->Move(m_Comment->left(), m_Label->top(), commentWidth, m_Label->height());
    });
    com::trap([&] {
        const bool hasComment = !p_strComment.empty();
        // The value box gets what the others leave. With a width of 5000, a comment of 800 and a
        // column of 1680, that is 5000 - 980 - 1680 = 2340. An empty label gives up its column,
        // and the box moves to the label's left edge.
        float valueWidth = p_lWidth - (hasComment ? commentWidth + kGap : 0);
        if (label.empty())
            m_TextBox->setLeft(m_Label->left());
        else
            valueWidth -= column;
        // In a narrow row the remainder can fall below 0, which is no width.
        m_TextBox->setWidth(std::max(valueWidth, 0.0f));
        m_Comment->setLeft(m_TextBox->left() + (hasComment ? m_TextBox->width() + kGap : 0));
    });
    com::trap([&] {
        // Applied after the comment has been placed, so widening the box does not move the
        // comment.
        if (m_TextBox->width() < kMinValueWidth)
            m_TextBox->setWidth(kMinValueWidth);
    });
    com::trap([&] {
        m_Comment->setVisible(true);
        m_TextBox->setVisible(true);
        m_Label->setVisible(true);
        m_Label->setLocked(true);
        m_Comment->setLocked(true);
        m_Comment->setToolTipText(p_strName);
        m_TextBox->setToolTipText(p_strName);
        m_Label->setToolTipText(p_strName);
    });
    com::trap([&] {
        // Label and comment go behind the value box, so the value stays on top where a long label
        // or a widened box overlaps them.
        ScreenPlayerAPIs::PlaceBehind(*m_Comment, *m_TextBox);
        ScreenPlayerAPIs::PlaceBehind(*m_Label, *m_TextBox);
    });
    if (p_strVariable.empty())
        return;
    com::trap([&] {
        auto wrapper = self();
        relay()->RaisePrepareData(wrapper, p_strVariable);
        // Read after the raise, because a handler may have filled the value box. If the raise
        // fails, the trap skips this line and the old value stays as it was.
        m_strOldValue = m_TextBox->text();
    });
}

} // namespace ScreenPlayer
