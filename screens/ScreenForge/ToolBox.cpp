/*
 * Builds the palette from a table of controls, turns presses on its items into OLE drags and
 * scrolls the items when the box is too small. A press goes through Item_MouseDown to OLEDrag, and
 * the source's OLEStartDrag handler then supplies the text. Showing the box measures the items and
 * runs the resize step, which sets up the scroll bars and calls ScrollContents. The measured
 * extents and the last applied scroll values are the state these steps share.
 */
#include "ScreenForge/ToolBox.h"

#include "ScreenForge/ILayoutHost.h"

#include "common/FormLayout.h"
#include "common/Localization.h"
#include "plinth/ResourceServer.h"
#include "ui/Colors.h"
#include "ui/CommandButton.h"
#include "ui/DataObject.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Label.h"
#include "ui/Metrics.h"
#include "ui/PictureBox.h"
#include "ui/Screen.h"
#include "ui/Tab.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"
#include "ui/VScrollBar.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <string_view>

namespace ScreenForge {

namespace {

constexpr int16_t kArrowPointer = 1;
// Both bars use this one metric, scaled by the twips per pixel of the direction: 20 pixels at 15
// twips each would be 300.
constexpr int kScrollBarMetric = 20; // the vertical arrow's height, taken for both bars
constexpr int32_t kColorInfoBackground = ui::systemColor(24);
constexpr float kMeasureMarginPixels = 8;

bool isScrollBar(const ui::Control& control) {
    const auto type = control.typeName();
    return type == "HScrollBar" || type == "VScrollBar";
}

// Goes by the names given in build(), so renaming a scroll part there must be followed here. The
// type would not do: the corner piece is a picture box like one of the palette items.
bool isScrollPart(const ui::Control& control) {
    const auto& name = control.name();
    return name == "PicScroll" || name == "VScroll" || name == "HScroll";
}

// Twips of the scroll bars' thickness by the screen's pixel size in one direction.
float barThickness(int twipsPerPixel) {
    return com::CInt(com::Variant(static_cast<double>(ui::Metrics::systemMetric(kScrollBarMetric)) * twipsPerPixel));
}

// The int16_t result limits extents and scroll ranges to 32767 twips.
int16_t rounded(double value) { return com::CInt(com::Variant(value)); }

} // namespace

// Construction takes separate steps because connectHandlers calls shared_from_this, which needs a
// shared_ptr that already owns the box. build() has to come first, as the handlers attach to the
// controls it makes.
std::shared_ptr<ToolBox> ToolBox::create() {
    std::shared_ptr<ToolBox> box(new ToolBox());
    box->build();
    box->connectHandlers();
    return box;
}

void ToolBox::build() {
    using controls::row;
    using P = ToolBox;
    // Shared by all boxes, since the rows name members and not objects. The numeric tags and tool
    // tips are text numbers that LoadResStrings looks up; the captions written here show until
    // then.
    static const controls::FormLayout<ToolBox> kForm = {
        row(&P::CommandButton, "CommandButton", {120, 120, 975, 375}, {.tag = "1117", .caption = "Sequence", .toolTipText = "1118"}),
        row(&P::Label, "Label", {120, 600, 615, 255}, {.tag = "1119", .caption = "Label:", .toolTipText = "1120"}),
        row(&P::TextBox, "TextBox", {720, 600, 855, 255}, {.tag = "1121", .caption = "Parameter", .toolTipText = "1122"}),
        row(&P::Comment, "Comment", {1560, 600, 855, 255}, {.tag = "1123", .caption = "Comment", .toolTipText = "1124"}),
        row(&P::Frame, "Frame", {120, 960, 1410, 675}, {.caption = "Frame", .toolTipText = "Frame"}),
        row(&P::SingleLabel, "SingleLabel", {120, 1800, 1410, 252}, {.tag = "1119", .caption = "Label", .toolTipText = "1125"}),
        row(&P::PictureBox, "PictureBox", {120, 2280, 1410, 690}, {.toolTipText = "1126"}),
        row(&P::TabStrip, "TabStrip", {120, 3120, 1812, 612}, {.toolTipText = "1127"}),
        row(&P::HScroll, "HScroll", {0, 0, 0, 255}),
        row(&P::VScroll, "VScroll", {0, 0, 255, 0}),
        row(&P::PicScroll, "PicScroll", {0, 0, 255, 255}),
    };
    kForm.build(*this);
    // A text box would otherwise show the text cursor, though here it is an item to drag.
    TextBox->setMousePointer(kArrowPointer);
    PictureBox->setBackColor(kColorInfoBackground);
    // A tab strip starts with one tab.
    TabStrip->Tabs()->Item(1)->setText("1");
    for (const char* caption : {"2", "3"})
        TabStrip->Tabs()->Add(0, {}, caption);
    // isScrollBar does not match this picture box, so being hidden is what keeps it out of the
    // content measurement.
    PicScroll->setVisible(false);
}

void ToolBox::connectHandlers() {
    // The box stores these connections itself, so a handler holding a shared_ptr to it would keep
    // the box alive for good.
    std::weak_ptr<ToolBox> weak = std::static_pointer_cast<ToolBox>(shared_from_this());
    m_connections.push_back(Resize.connect([weak] {
        if (auto self = weak.lock())
            self->UserControl_Resize();
    }));
    m_connections.push_back(Show.connect([weak] {
        if (auto self = weak.lock())
            self->UserControl_Show();
    }));
    for (const auto& bar : {std::static_pointer_cast<ui::ScrollBar>(HScroll), std::static_pointer_cast<ui::ScrollBar>(VScroll)}) {
        // Change reports a new value and Scroll the thumb while it is dragged, so the items follow
        // the thumb at once.
        for (auto* event : {&bar->Change, &bar->Scroll})
            m_connections.push_back(event->connect([weak] {
                if (auto self = weak.lock())
                    self->ScrollContents();
            }));
    }

    // What a press on each palette control drags. The three parts of the parameter item drag its
    // text box; the single label drags under the name of the parameter's label part.
    const std::pair<std::shared_ptr<ui::Control>, std::shared_ptr<ui::Control>> pressed[] = {
        {CommandButton, CommandButton}, {Label, TextBox},         {TextBox, TextBox},       {Comment, TextBox},
        {Frame, Frame},                 {SingleLabel, SingleLabel}, {PictureBox, PictureBox}, {TabStrip, TabStrip},
    };
    for (const auto& [control, dragged] : pressed) {
        std::weak_ptr<ui::Control> target = dragged;
        m_connections.push_back(control->MouseDown.connect([weak, target](int16_t button, int16_t, float, float) {
            auto self = weak.lock();
            auto item = target.lock();
            if (self && item)
                self->Item_MouseDown(*item, button);
        }));
    }
    // Label and Comment are left out because a press on either drags TextBox, which is therefore
    // the source that raises the event.
    const std::pair<ui::OleDragSource*, std::string_view> texts[] = {
        {CommandButton.get(), "CommandButton"}, {TextBox.get(), "TextBox"},         {Frame.get(), "Frame"},
        {SingleLabel.get(), "Label"},           {PictureBox.get(), "PictureBox"}, {TabStrip.get(), "TabStrip"},
    };
    for (const auto& [source, kind] : texts)
        m_connections.push_back(source->OLEStartDrag.connect(
            [text = std::string(kind)](const std::shared_ptr<ui::DataObject>& data, int32_t& allowedEffects) {
                // Emptying the object first leaves the kind's name as its only content. Offering
                // copy alone tells the target that the palette item stays where it is.
                data->Clear();
                data->SetData(com::Variant(text), ui::DataObject::kFormatText);
                allowedEffects = ui::OleDragSource::kDropEffectCopy;
            }));
}

void ToolBox::Item_MouseDown(ui::Control& dragged, int16_t button) {
    if (button != ui::UserInput::kLeftButton)
        return;
    // A control that cannot be an OLE drag source is passed over without an error.
    auto* source = dynamic_cast<ui::OleDragSource*>(&dragged);
    if (!source)
        return;
    if (&dragged == TabStrip.get()) {
        // An error raised while dragging the tab strip is swallowed; for the other items it goes
        // on to the caller.
        com::trap([&] { source->OLEDrag(); });
        return;
    }
    source->OLEDrag();
}

void ToolBox::LoadResStrings() {
    com::trap([&] {
        const auto host = std::dynamic_pointer_cast<ILayoutHost>(Parent());
        // A box placed on something other than a layout host keeps the texts from build().
        if (!host)
            return;
        const auto server = host->ResourceServer();
        const auto base = host->ResourceBase();
        controls::LocalizeControls(*this, server, base);
        if (!server)
            return;
        // Beyond the pages' rule: a tab strip's own tool tip, and a text box's text from its Tag.
        const auto textOf = [&](const std::string& id) { return server->GetText(com::CInt(com::Variant(id)), base); };
        for (const auto& control : Controls()) {
            // A trap for each control lets the loop go on with the next one after a failure; the
            // return statements inside likewise end one control's turn, not the loop.
            com::trap([&] {
                if (control->typeName() == "TabStrip") {
                    // Once replaced by ordinary text, the tool tip is no longer numeric and a
                    // later call leaves it alone.
                    if (com::IsNumeric(com::Variant(control->toolTipText())))
                        control->setToolTipText(textOf(control->toolTipText()));
                    return;
                }
                if (control->tag().empty() || !com::IsNumeric(com::Variant(control->tag())))
                    return;
                const auto text = textOf(control->tag());
                // The property is set by name on whatever control has a numeric tag, so one that
                // rejects Text is simply skipped.
                com::trap([&] { control->invokePut("Text", com::Variant(text)); });
            });
        }
    });
}

// An extent of 0 stands for not yet measured, so a resize that comes before the first show
// measures on demand.
float ToolBox::ContentWidth() {
    if (m_sngContentWidth == 0)
        m_sngContentWidth = MeasureContentWidth();
    return m_sngContentWidth;
}

float ToolBox::ContentHeight() {
    if (m_sngContentHeight == 0)
        m_sngContentHeight = MeasureContentHeight();
    return m_sngContentHeight;
}

// The furthest right edge among the visible items plus a margin. With the positions from build()
// and 15 twips per pixel, Comment decides it: 1560 + 855 + 120 = 2535.
float ToolBox::MeasureContentWidth() const {
    float extent = 0;
    const float margin = kMeasureMarginPixels * static_cast<float>(ui::Screen::TwipsPerPixelX());
    for (const auto& child : Controls()) {
        if (isScrollBar(*child) || !child->visible())
            continue;
        const float right = child->left() + child->width() + margin;
        if (right > extent)
            extent = rounded(right);
    }
    // With no visible item, the area left beside a vertical bar counts as the content.
    return extent != 0 ? extent : ScaleWidth() - barThickness(ui::Screen::TwipsPerPixelX());
}

float ToolBox::MeasureContentHeight() const {
    float extent = 0;
    const float margin = kMeasureMarginPixels * static_cast<float>(ui::Screen::TwipsPerPixelY());
    for (const auto& child : Controls()) {
        if (isScrollBar(*child) || !child->visible())
            continue;
        const float bottom = child->top() + child->height() + margin;
        if (bottom > extent)
            extent = rounded(bottom);
    }
    return extent != 0 ? extent : ScaleHeight() - barThickness(ui::Screen::TwipsPerPixelY());
}

// Nearly every step has its own trap, so a property that fails to set does not stop the rest of
// the layout.
void ToolBox::UserControl_Resize() {
    // At design time nothing scrolls, so the scroll parts are hidden and the layout is left as it
    // is.
    if (!ambientUserMode()) {
        for (const auto& part : {std::static_pointer_cast<ui::Control>(HScroll), std::static_pointer_cast<ui::Control>(VScroll),
                                 std::static_pointer_cast<ui::Control>(PicScroll)})
            com::trap([&] { part->setVisible(false); });
        return;
    }
    const float tv = barThickness(ui::Screen::TwipsPerPixelX());
    const float th = barThickness(ui::Screen::TwipsPerPixelY());
    bool needH = false;
    bool needV = false;
    // The other bar's thickness is taken off even if that bar stays hidden. With 300 twip bars,
    // content of 2535 needs a box at least 2835 wide to do without the horizontal bar.
    com::trap([&] { needH = ContentWidth() > ScaleWidth() - VScroll->width(); });
    com::trap([&] { needV = ContentHeight() > ScaleHeight() - HScroll->height(); });
    // Each bar gives up its last stretch only when the other one shows, which leaves the corner
    // for PicScroll.
    com::trap([&] { VScroll->Move(ScaleWidth() - tv, 0, tv, ScaleHeight() - (needH ? th : 0)); });
    com::trap([&] { HScroll->Move(0, ScaleHeight() - th, ScaleWidth() - (needV ? tv : 0), th); });
    com::trap([&] { PicScroll->Move(ScaleWidth() - tv, ScaleHeight() - th, tv, th); });
    com::trap([&] { HScroll->setVisible(needH); });
    com::trap([&] { VScroll->setVisible(needV); });
    com::trap([&] { PicScroll->setVisible(needH && needV); });

    if (needH) {
        float visible = 0;
        com::trap([&] { visible = ScaleWidth() - VScroll->width(); });
        // The range is the part that does not fit: content of 2535 with 1700 visible gives a
        // maximum of 835. The large change is then capped at 835, and the small change is a tenth
        // of that, rounded to 84.
        com::trap([&] { HScroll->setMax(rounded(ContentWidth() - visible)); });
        com::trap([&] {
            // A box that grew has a smaller range, so an old value may lie beyond it; the new
            // maximum must be set before this check.
            if (HScroll->value() > HScroll->max())
                HScroll->setValue(HScroll->max());
        });
        com::trap([&] { HScroll->setLargeChange(visible >= HScroll->max() ? HScroll->max() : rounded(visible)); });
        com::trap([&] { HScroll->setSmallChange(rounded(HScroll->largeChange() / 10.0)); });
        com::trap([&] { HScroll->setEnabled(true); });
    } else {
        com::trap([&] { HScroll->setMax(0); });
        // Back at 0, the ScrollContents call below returns the items to their unscrolled left
        // edge.
        com::trap([&] { HScroll->setValue(0); });
    }
    if (needV) {
        float visible = 0;
        com::trap([&] { visible = ScaleHeight() - HScroll->height(); });
        com::trap([&] { VScroll->setMax(rounded(ContentHeight() - visible)); });
        com::trap([&] { VScroll->setLargeChange(visible >= VScroll->max() ? VScroll->max() : rounded(visible)); });
        com::trap([&] { VScroll->setSmallChange(rounded(VScroll->largeChange() / 10.0)); });
        com::trap([&] { VScroll->setEnabled(true); });
        com::trap([&] {
            if (VScroll->value() > VScroll->max())
                VScroll->setValue(VScroll->max());
        });
    } else {
        com::trap([&] { VScroll->setMax(0); });
        com::trap([&] { VScroll->setValue(0); });
    }
    com::trap([&] { ScrollContents(); });
    // ZOrder(0) brings a control to the front; the scrolled items would otherwise be able to cover
    // the bars.
    com::trap([&] { HScroll->ZOrder(0); });
    com::trap([&] { VScroll->ZOrder(0); });
    com::trap([&] { PicScroll->ZOrder(0); });
}

// Moves each item by the difference between the last applied and the current values, so a repeated
// call with unchanged values moves nothing. An item at 120 goes to -180 for a value of 300, and
// then for 100 to -180 + 300 - 100 = 20.
void ToolBox::ScrollContents() {
    const float horizontal = HScroll->value();
    const float vertical = VScroll->value();
    for (const auto& child : Controls()) {
        if (isScrollPart(*child))
            continue;
        child->Move(child->left() + m_sngScrollPosition[0] - horizontal, child->top() + m_sngScrollPosition[1] - vertical);
    }
    // Stored after the loop, because every item needs the old values; storing them earlier would
    // make the difference zero.
    m_sngScrollPosition[0] = horizontal;
    m_sngScrollPosition[1] = vertical;
}

void ToolBox::UserControl_Show() {
    // Measures anew instead of taking the cached extents, and does so before the resize step that
    // relies on them.
    m_sngContentHeight = MeasureContentHeight();
    m_sngContentWidth = MeasureContentWidth();
    UserControl_Resize();
}

} // namespace ScreenForge
