// Run-mode value editing: the old value, accepted values, the value choosers and the slider.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/Visualization.h"

#include "com/Conversions.h"
#include "ui/ComboBox.h"
#include "ui/MonthView.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <algorithm>
#include <cmath>

namespace ScreenPlayer {

namespace {

constexpr float kChooserMargin = 30;

} // namespace

// Puts back the text last kept by StoreNewValue. Other changes, such as those from
// NewValueFromSlider, leave the kept text alone.
void ControlWrapper::RestoreOldValue() {
    if (!m_TextBox)
        com::raise(com::err::ObjectNotSet, "ControlWrapper", "The wrapper has no value box");
    m_TextBox->setText(m_strOldValue);
}

void ControlWrapper::StoreNewValue(const com::Variant& NewValue) {
    if (m_eControlType == aTextBoxControl) {
        m_TextBox->setText(com::CStr(NewValue));
        // The old value is read back from the box, so it is exactly the text the box holds after
        // the change and not the raw input.
        m_strOldValue = m_TextBox->text();
    } else if (m_eControlType == aSliderControl) {
        // Only a whole number between Min and Max has a position; any other leaves the slider
        // holding no value, so nothing rounded or clamped goes back in its place.
        m_bSliderHoldsValue = false;
        if (!com::IsNumeric(NewValue))
            return;
        const double number = com::CDbl(NewValue);
        // Min may be larger than Max, so the bounds are sorted first. With Min 100 and Max 0 the
        // range is 0 to 100: 40 is taken, while 40.5 and 120 are refused.
        const int32_t low = std::min(m_Slider->min(), m_Slider->max());
        const int32_t high = std::max(m_Slider->min(), m_Slider->max());
        if (number != std::floor(number) || number < low || number > high)
            return;
        SetSlider(static_cast<int16_t>(number));
    }
}

// Moves the slider and marks the stretch from Min to the value as selected. With Min 10 and the
// value 25, the selection starts at 10 and is 15 long. The length uses the value read back from
// the slider, so mark and position agree.
void ControlWrapper::SetSlider(int16_t p_iNewValue) {
    if (m_eControlType != aSliderControl)
        return;
    m_Slider->setSelStart(m_Slider->min());
    m_Slider->setValue(p_iNewValue);
    m_Slider->setSelLength(m_Slider->value() - m_Slider->min());
    m_Slider->setVisible(true);
    m_bSliderHoldsValue = true;
}

// Shows a slider's value in a parameter and has it validated like an entry. The tag, not the
// control's name, tells the handlers which value it is.
void ControlWrapper::NewValueFromSlider(const com::Variant& Value) {
    if (!com::IsNumeric(Value) || m_eControlType != aTextBoxControl)
        return;
    m_TextBox->setText(com::CStr(Value));
    com::Variant text(m_TextBox->text());
    relay()->RaiseValidate(self(), m_TextBox->tag(), text);
}

// Adds a combo box with the given entries beside the value box. The lower bound says how the array
// is counted: with 0 the first element is skipped, so "x", "A", "B" lists A and B; with 1 every
// element is listed. A higher bound raises an error.
void ControlWrapper::PrepareTextBoxWithComboBox(const std::vector<std::string>& p_arrComboBoxData, long lowerBound) {
    if (m_eControlType != aTextBoxControl)
        return;
    if (lowerBound > 1)
        com::raise(com::err::SubscriptOutOfRange, "ControlWrapper", "The list starts above index 1");
    const auto screen = this->screen();
    auto combo = std::dynamic_pointer_cast<ui::ComboBox>(
        screen->Controls().Add("VB.ComboBox", "CB_" + m_TextBox->name(), m_TextBox->container()));
    sinkComboBox(combo);
    screen->indexName(combo->name(), self());
    // Index 0 of the array is no entry.
    for (size_t i = lowerBound == 0 ? 1 : 0; i < p_arrComboBoxData.size(); ++i)
        m_ComboBox->AddItem(p_arrComboBoxData[i]);
}

void ControlWrapper::PrepareTextBoxWithMonthView() {
    if (m_eControlType != aTextBoxControl)
        return;
    const auto screen = this->screen();
    auto view = std::dynamic_pointer_cast<ui::MonthView>(
        screen->Controls().Add("MSComCtl2.MonthView", "MV_" + m_TextBox->name(), m_TextBox->container()));
    sinkMonthView(view);
    screen->indexName(view->name(), self());
    // Lines up the lower right corners. With a value box at 3000, 1000 wide, and a view 2700 wide,
    // the view starts at 1300 and both end at 4000.
    view->Move(m_TextBox->left() - (view->width() - m_TextBox->width()),
               m_TextBox->top() - (view->height() - m_TextBox->height()));
    // Lifted to the top container, so no frame around the value box cuts it off.
    for (auto container = view->container(); container && container->name() != Visualization::kContainerFrame;
         container = view->container()) {
        // The container's origin is added before the view changes container, so it keeps its place
        // on the screen: at 200 inside a frame at 500 it becomes 700 one level up.
        view->Move(view->left() + container->left(), view->top() + container->top());
        view->setContainer(container->container());
    }
    // The limit is applied only after the lifting, because until then the coordinates refer to an
    // inner frame. It keeps a view larger than the room above or left of the value box from
    // starting outside.
    if (view->top() < kChooserMargin)
        view->setTop(kChooserMargin);
    if (view->left() < kChooserMargin)
        view->setLeft(kChooserMargin);
}

bool ControlWrapper::HasValueChooser() const { return m_ComboBox || m_MonthView; }

} // namespace ScreenPlayer
