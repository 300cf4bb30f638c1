// The screen's layout: content size, scroll bars, scrolling by moving ContainerFrame, z-order.
#include "ScreenPlayer/Visualization.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/ScreenPlayerAPIs.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Metrics.h"
#include "ui/PictureBox.h"
#include "ui/TabStrip.h"
#include "ui/Timer.h"
#include "ui/VScrollBar.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ScreenPlayer {

namespace {

constexpr float kEdgePixels = 8;
constexpr long kBarLimit = 32767;

// Twips to a whole number, halves to the even one.
float whole(double twips) { return static_cast<float>(std::nearbyint(twips)); }

bool isLayoutFrame(const std::shared_ptr<ui::Control>& control) {
    return dynamic_cast<const ui::Frame*>(control.get()) != nullptr;
}

// Runs the steps one by one; a failing step is skipped.
template <class... Steps>
void eachStep(Steps&&... steps) {
    (com::trap(steps), ...);
}

} // namespace

float Visualization::contentExtent(bool horizontal, bool everyControl) const {
    const float edge = kEdgePixels * ui::Metrics::kTwipsPerPixel;
    float extent = 0;
    std::shared_ptr<ui::TabStrip> strip;
    // The classes are final, so comparing the exact type is enough and far cheaper than a cast;
    // nearly every control shares one container, so its answer is kept.
    const ui::Control* lastContainer = nullptr;
    bool lastIsFrame = false;
    for (const auto& control : Controls()) {
        // A hidden control counts for nothing when only what shows is measured, tab strips included.
        if (!everyControl && !control->visible())
            continue;
        const ui::Control& item = *control;
        const auto& type = typeid(item);
        if (type == typeid(ui::Timer))
            continue;
        if (type == typeid(ui::TabStrip)) {
            if (!everyControl || isLayoutFrame(control->container()))
                strip = std::static_pointer_cast<ui::TabStrip>(control);
            continue;
        }
        const auto container = control->container();
        if (container.get() != lastContainer) {
            lastContainer = container.get();
            lastIsFrame = lastContainer && typeid(*lastContainer) == typeid(ui::Frame);
        }
        if (!lastIsFrame || control->tag() == ControlWrapper::kTabStripFrameTag)
            continue;
        const float far = horizontal ? control->left() + control->width() : control->top() + control->height();
        extent = std::max(extent, whole(far + edge));
    }
    if (strip)
        extent = whole(extent + (horizontal ? strip->clientLeft() : strip->clientTop()));
    if (extent != 0)
        return extent;
    const float sb = ScreenPlayerAPIs::ScrollBarSize();
    return (horizontal ? scaleWidth() : scaleHeight()) - sb;
}

float Visualization::ContentWidth() const { return contentExtent(true, false); }

float Visualization::ContentHeight() const { return contentExtent(false, false); }

float Visualization::absoluteWidth() const { return contentExtent(true, true); }

float Visualization::absoluteHeight() const { return contentExtent(false, true); }

void Visualization::Show() {
    const int32_t hValue = m_hScroll->value();
    const int32_t vValue = m_vScroll->value();
    m_sngContentHeight = ContentHeight();
    m_sngContentWidth = ContentWidth();
    ChangedZOrder();
    LayoutScrollBars();
    eachStep([&] { m_hScroll->setValue(static_cast<int16_t>(std::min<int32_t>(hValue, m_hScroll->max()))); },
             [&] { m_vScroll->setValue(static_cast<int16_t>(std::min<int32_t>(vValue, m_vScroll->max()))); });
}

void Visualization::ChangedZOrder() { m_containerFrame->ZOrder(1); }

void Visualization::ResetRelativePositionOfControls() {
    ResetAllSelections();
    m_hScroll->setValue(0);
    m_vScroll->setValue(0);
    LayoutScrollBars();
}

namespace {

// One bar's range over content of `content` twips seen through `visible` twips. Beyond 32767
// twips one unit of the bar stands for `unit` twips (the smallest whole number that keeps the
// range within the bar), so every part of the content stays reachable.
void setRange(ui::ScrollBar& bar, long& unit, float& range, bool needed, float content, float visible) {
    if (!needed) {
        unit = 1;
        range = 0;
        eachStep([&] { bar.setMax(0); }, [&] { bar.setValue(0); });
        return;
    }
    const double twips = std::nearbyint(static_cast<double>(content) - visible);
    range = static_cast<float>(twips);
    unit = std::max<long>(1, static_cast<long>(std::ceil(twips / kBarLimit)));
    const auto max = static_cast<int16_t>(std::nearbyint(twips / unit));
    const double visibleUnits = visible / unit;
    const auto large = static_cast<int16_t>(visibleUnits >= max ? max : std::nearbyint(visibleUnits));
    eachStep([&] { bar.setMax(max); }, [&] { bar.setLargeChange(large); },
             [&] { bar.setSmallChange(static_cast<int16_t>(std::nearbyint(large / 10.0))); },
             [&] { bar.setEnabled(true); },
             [&] {
                 if (bar.value() > bar.max())
                     bar.setValue(bar.max());
             });
}

} // namespace

void Visualization::LayoutScrollBars() {
    bool hNeeded = false;
    bool vNeeded = false;
    const float sb = whole(ScreenPlayerAPIs::ScrollBarSize());
    const bool designMode = !ambientUserMode();
    if (designMode) {
        eachStep([&] { m_hScroll->setVisible(false); }, [&] { m_vScroll->setVisible(false); },
                 [&] { m_picScroll->setVisible(false); });
    } else {
        hNeeded = width() - m_vScroll->width() < m_sngContentWidth;
        vNeeded = height() - m_hScroll->height() < m_sngContentHeight;
        eachStep([&] { m_vScroll->Move(scaleWidth() - sb, 0, sb, scaleHeight() - (hNeeded ? sb : 0)); },
                 [&] { m_hScroll->Move(0, scaleHeight() - sb, scaleWidth() - (vNeeded ? sb : 0), sb); },
                 [&] { m_picScroll->Move(scaleWidth() - sb, scaleHeight() - sb, sb, sb); });
        const auto show = [](ui::Control& part, bool on) {
            part.setVisible(on);
            if (on)
                part.ZOrder(0);
        };
        eachStep([&] { show(*m_hScroll, hNeeded); }, [&] { show(*m_vScroll, vNeeded); },
                 [&] { show(*m_picScroll, hNeeded && vNeeded); });
        eachStep([&] { setRange(*m_hScroll, m_hScrollUnit, m_hScrollRange, hNeeded, m_sngContentWidth, scaleWidth() - m_vScroll->width()); },
                 [&] {
                     setRange(*m_vScroll, m_vScrollUnit, m_vScrollRange, vNeeded, m_sngContentHeight,
                              scaleHeight() - m_hScroll->height());
                 },
                 [&] { ApplyScrollOffset(); });
    }
    eachStep(
        [&] {
            m_containerFrame->setHeight(std::max(m_sngContentHeight, height()) + (vNeeded ? sb : 0));
            m_containerFrame->setWidth(std::max(m_sngContentWidth, width()) + (hNeeded ? sb : 0));
        },
        [&] {
            for (const auto& wrapper : *Wrappers())
                if (wrapper->ControlType() == aTabStripControl) {
                    wrapper->Resize(0, 0, m_containerFrame->width(), m_containerFrame->height());
                    break;
                }
        });
}

void Visualization::ApplyScrollOffset() {
    // A bar whose units are several twips can stand for a little more than the range; the
    // content moves no further than its end.
    const auto hScroll = std::min(static_cast<float>(m_hScroll->value() * m_hScrollUnit), m_hScrollRange);
    const auto vScroll = std::min(static_cast<float>(m_vScroll->value() * m_vScrollUnit), m_vScrollRange);
    m_containerFrame->Move(m_containerFrame->left() + m_sngAppliedHScroll - hScroll,
                           m_containerFrame->top() + m_sngAppliedVScroll - vScroll);
    m_sngAppliedHScroll = hScroll;
    m_sngAppliedVScroll = vScroll;
}

} // namespace ScreenPlayer
