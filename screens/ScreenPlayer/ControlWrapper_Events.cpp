// The events of the wrapped parts: relayed clicks, the tab switch, the picture's paint and load.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/Visualization.h"

#include "os/Files.h"
#include "os/Locale.h"
#include "os/Paths.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/LoadPicture.h"
#include "ui/Picture.h"
#include "ui/PictureBox.h"
#include "ui/TabStrip.h"

#include <filesystem>

namespace ScreenPlayer {

namespace {

// The handler runs only while the wrapper lives.
template <class F>
auto guarded(const std::weak_ptr<ControlWrapper>& weak, F handler) {
    // Accepts and drops whatever arguments the event passes, so one wrapper-only handler fits
    // events of different signatures. Handlers that need an argument, such as the key code,
    // connect directly. The locked pointer keeps the wrapper alive until the handler returns.
    return [weak, handler](auto&&...) {
        if (auto self = weak.lock())
            handler(*self);
    };
}

constexpr int16_t kLeftButton = 1;
constexpr int16_t kEnter = 13;

} // namespace

// Connects a part's mouse press, with the source fixed at connection time; partMouseDownOf uses it
// to decide which control and which x are reported.
void ControlWrapper::sinkMouseDown(const std::shared_ptr<ui::Control>& part, MouseSource source) {
    const std::weak_ptr<ui::Control> weakPart = part;
    m_partSinks.push_back(part->MouseDown.connect([weak = std::weak_ptr<ControlWrapper>(self()), weakPart,
                                                   source](int16_t button, int16_t shift, float x, float y) {
        const auto w = weak.lock();
        const auto p = weakPart.lock();
        if (w && p)
            w->partMouseDownOf(p, source, button, shift, x, y);
    }));
}

void ControlWrapper::partMouseDownOf(const std::shared_ptr<ui::Control>& part, MouseSource source, int16_t button,
                                     int16_t shift, float x, float y) {
    // For sources other than Part the press is reported as one on the value box, provided there is
    // one.
    std::shared_ptr<ui::Control> from = part;
    if (source != MouseSource::Part && m_TextBox)
        from = m_TextBox;
    // The row's X: where the press lies counted from the label part's left edge.
    if (source == MouseSource::ValueBoxAtRowX && m_Label)
        x = part->left() + x - m_Label->left();
    PartMouseDown(button, shift, x, y, from);
}

// The left button is relayed with the control type; any other button clears the screen's
// selections instead.
void ControlWrapper::PartMouseDown(int16_t Button, int16_t, float X, float Y, const std::shared_ptr<ui::Control>& Source) {
    if (Button == kLeftButton) {
        relay()->RaiseMouseDown(self(), Source, X, Y, m_eControlType);
        return;
    }
    screen()->ResetAllSelections();
}

void ControlWrapper::sinkValueBox() {
    const std::weak_ptr<ControlWrapper> weak = self();
    m_partSinks.push_back(m_TextBox->Click.connect(guarded(weak, [](ControlWrapper& w) { w.valueBoxClick(); })));
    // GotFocus sets the flag, and LostFocus, a key press or a click clears it. It thus marks a
    // click that brought the focus, as opposed to one in a box already being edited.
    m_partSinks.push_back(m_TextBox->GotFocus.connect(guarded(weak, [](ControlWrapper& w) { w.m_bFocusArrived = true; })));
    m_partSinks.push_back(m_TextBox->LostFocus.connect(guarded(weak, [](ControlWrapper& w) { w.m_bFocusArrived = false; })));
    // Connected without guarded, because the handler has to change the key code by reference.
    m_partSinks.push_back(m_TextBox->KeyPress.connect([weak](int16_t& keyAscii) {
        if (auto w = weak.lock())
            w->valueBoxKeyPress(keyAscii);
    }));
    m_partSinks.push_back(m_TextBox->Validate.connect(guarded(weak, [](ControlWrapper& w) { w.valueBoxValidate(); })));
}

void ControlWrapper::sinkComboBox(std::shared_ptr<ui::ComboBox> combo) {
    m_ComboBox = std::move(combo);
    const std::weak_ptr<ControlWrapper> weak = self();
    m_partSinks.push_back(m_ComboBox->Click.connect(guarded(weak, [](ControlWrapper& w) { w.comboBoxClick(); })));
    // Zeroing the code discards the key, so a value can be picked from the list but not typed.
    m_partSinks.push_back(m_ComboBox->KeyPress.connect([](int16_t& keyAscii) { keyAscii = 0; }));
}

void ControlWrapper::sinkMonthView(std::shared_ptr<ui::MonthView> view) {
    m_MonthView = std::move(view);
    m_partSinks.push_back(m_MonthView->DateClick.connect([weak = std::weak_ptr<ControlWrapper>(self())](com::Date date) {
        if (auto w = weak.lock())
            w->monthViewDateClick(date);
    }));
}

// Opens the calendar or the list, if the box has one, and relays the click in either case. The
// calendar wins if both are set.
void ControlWrapper::valueBoxClick() {
    // Copied and cleared before a chooser takes the focus, because the value box's LostFocus
    // handler writes the same flag.
    const bool focusArrived = m_bFocusArrived;
    m_bFocusArrived = false;
    bool opened = false;
    if (m_MonthView) {
        m_MonthView->setVisible(true);
        m_MonthView->ZOrder(0);
        m_MonthView->SetFocus();
        opened = true;
    } else if (m_ComboBox) {
        // The list is laid exactly over the value box. The container comes first, since left and
        // top count from it, and the current text is copied so the list starts with the box's
        // value.
        m_ComboBox->setContainer(m_TextBox->container());
        m_ComboBox->Move(m_TextBox->left(), m_TextBox->top(), m_TextBox->width());
        m_ComboBox->setText(m_TextBox->text());
        m_ComboBox->setVisible(true);
        m_ComboBox->ZOrder(0);
        m_ComboBox->SetFocus();
        opened = true;
    }
    // A click into the box the caret is in already keeps the old value: the text typed before it
    // is still to be checked when the box is left.
    if (opened || focusArrived)
        m_strOldValue = m_TextBox->text();
    relay()->RaiseClick(m_TextBox->name());
}

void ControlWrapper::valueBoxKeyPress(int16_t& keyAscii) {
    // After a key the next click must not take the half-typed text as the old value, or
    // valueBoxValidate would see no change.
    m_bFocusArrived = false;
    if (m_MonthView) {
        // A date is typed as well as picked: the key goes into the box, the calendar steps aside,
        // and the write takes the typed date or refuses it naming the field.
        m_MonthView->setVisible(false);
        if (keyAscii == kEnter)
            valueBoxValidate();
    } else if (HasValueChooser()) {
        // With a chooser other than the calendar the key is discarded and the chooser opens
        // instead.
        keyAscii = 0;
        valueBoxClick();
    } else if (keyAscii == kEnter) {
        valueBoxValidate();
    }
}

// Relays the text for checking if it differs from m_strOldValue. Boxes with a list are skipped, as
// their values come from the list. The old value isn't updated here.
void ControlWrapper::valueBoxValidate() {
    if (m_TextBox->text() == m_strOldValue || m_ComboBox)
        return;
    com::Variant value(m_TextBox->text());
    relay()->RaiseValidate(self(), m_TextBox->tag(), value);
}

void ControlWrapper::comboBoxClick() {
    m_TextBox->setText(m_ComboBox->text());
    m_strOldValue = m_TextBox->text();
    m_ComboBox->setVisible(false);
}

// Writes the picked date in the locale's short form and takes it as the old value too, so leaving
// the box afterwards doesn't raise a validation for it.
void ControlWrapper::monthViewDateClick(com::Date date) {
    m_TextBox->setText(os::Locale::current().shortDateText(date));
    m_strOldValue = m_TextBox->text();
    m_MonthView->setVisible(false);
}

// The name is read when the click comes, not when connecting, so a later rename is respected.
void ControlWrapper::sinkClickRelay(const std::shared_ptr<ui::Control>& part) {
    const std::weak_ptr<ui::Control> weakPart = part;
    m_partSinks.push_back(part->Click.connect(guarded(self(), [weakPart](ControlWrapper& w) {
        if (auto p = weakPart.lock())
            w.relay()->RaiseClick(p->name());
    })));
}

void ControlWrapper::sinkTabStrip(std::shared_ptr<ui::TabStrip> strip) {
    m_TabStrip = std::move(strip);
    // Drops the handlers of an earlier strip. The OLE handler from sinkOleDrops is in the same
    // list and must be connected after this.
    m_mainSink.clear();
    m_mainSink.push_back(m_TabStrip->Click.connect(guarded(self(), [](ControlWrapper& w) { w.tabStripClick(); })));
}

// Makes a frame the current one and moves the click and drop handlers over to it. A null frame
// just releases the old handlers.
void ControlWrapper::sinkTabStripFrame(std::shared_ptr<ui::Frame> frame) {
    m_TabStripFrame = std::move(frame);
    m_tabFrameSink.clear();
    if (!m_TabStripFrame)
        return;
    m_tabFrameSink.push_back(
        m_TabStripFrame->Click.connect(guarded(self(), [](ControlWrapper& w) { w.tabFrameClick(); })));
    sinkTabFrameDrops();
}

void ControlWrapper::sinkSliderScroll() {
    m_partSinks.push_back(m_Slider->Scroll.connect(guarded(self(), [](ControlWrapper& w) {
        // Set before the relay, so listeners to the scroll already find the flag set.
        w.m_bSliderHoldsValue = true;
        w.relay()->RaiseScroll(w.m_Slider);
    })));
}

void ControlWrapper::sinkPictureBox(std::shared_ptr<ui::PictureBox> picture) {
    m_PictureBox = std::move(picture);
    // Only the resize and paint handlers are replaced here; the click relay goes into m_partSinks.
    m_mainSink.clear();
    m_mainSink.push_back(m_PictureBox->Resize.connect(guarded(self(), [](ControlWrapper& w) { w.pictureResize(); })));
    m_mainSink.push_back(m_PictureBox->Paint.connect(guarded(self(), [](ControlWrapper& w) { w.picturePaint(); })));
    sinkClickRelay(m_PictureBox);
}

// Swaps the visible tab frame. The old one is hidden first, because sinkTabStripFrame overwrites
// m_TabStripFrame. The new one is looked up by the selected tab's tag and must exist, as it is
// used right after.
void ControlWrapper::tabStripClick() {
    if (m_TabStripFrame)
        m_TabStripFrame->setVisible(false);
    if (!m_colTabFrames)
        m_colTabFrames = std::make_shared<com::Collection<std::shared_ptr<ui::Frame>>>();
    const auto tab = m_TabStrip->selectedItem();
    sinkTabStripFrame(m_colTabFrames->Item(std::string_view(tab->tag())));
    m_TabStripFrame->setVisible(true);
    m_TabStripFrame->ZOrder(0);
    const auto screen = this->screen();
    screen->ChangedZOrder();
    // A tab switched by code isn't relayed as a user's click. The flag holds for one event and is
    // then cleared.
    if (!m_bTabSetByCode)
        relay()->RaiseClick(tab->key());
    m_bTabSetByCode = false;
    screen->Show();
}

// Relays two clicks, first the selected tab's key, then the strip's name. The flag suppresses only
// the first.
void ControlWrapper::tabFrameClick() {
    if (!m_bTabSetByCode)
        relay()->RaiseClick(m_TabStrip->selectedItem()->key());
    m_bTabSetByCode = false;
    screen()->Show();
    relay()->RaiseClick(m_TabStrip->name());
}

// Sends the picture to the back on each paint, so it doesn't cover controls lying over it.
void ControlWrapper::picturePaint() { m_PictureBox->ZOrder(1); }

// Redraws the picture at the box's new size. The tag holds the picture's path; with an empty tag
// nothing happens.
void ControlWrapper::pictureResize() {
    if (m_PictureBox->tag().empty())
        return;
    com::trap([&] {
        // Leaves only this trapped block: the picture is already loaded, and the repaint below
        // still runs.
        if (m_TempPictureBox->tag() == m_PictureBox->tag())
            return;
        // Marked before loading, so a path that fails isn't tried again at every resize.
        m_TempPictureBox->setTag(m_PictureBox->tag());
        LoadPictureBuffer(m_PictureBox->tag());
        m_TempPictureBox->setAutoSize(true);
    });
    com::trap([&] {
        m_PictureBox->Cls();
        if (const auto& picture = m_TempPictureBox->picture())
            m_PictureBox->PaintPicture(picture, 0, 0, m_PictureBox->width(), m_PictureBox->height());
    });
    com::trap([&] { m_PictureBox->setAutoRedraw(true); });
    com::trap([&] { m_PictureBox->ZOrder(1); });
}

// Loads the picture into the hidden box and paints it, scaled, onto the visible one. Bytes already
// in m_ImageBuffer take precedence over the file, and the path then supplies just the name.
// Decoding and reading errors are kept in m_pictureError and not thrown.
void ControlWrapper::LoadPictureBuffer(const std::string& path) {
    const auto name = os::nativePath(path).filename().string();
    std::shared_ptr<ui::Picture> picture;
    // The bytes are decoded where they are held: nothing is written beside the program, so no
    // other screen's picture can be overwritten and no file is left behind.
    if (!m_ImageBuffer.empty()) {
        if (auto e = com::trap([&] { picture = ui::LoadPicture(m_ImageBuffer, name); }))
            m_pictureError = *e;
    } else {
        com::trap([&] { m_PictureBox->Cls(); });
        bool exists = false;
        // An empty path, a missing file and a failing check all leave exists false, and the method
        // returns without recording an error.
        com::trap([&] { exists = !path.empty() && os::fileExists(os::nativePath(path)); });
        if (!exists)
            return;
        if (auto e = com::trap([&] {
                const auto text = os::readFile(os::nativePath(path));
                std::vector<uint8_t> bytes(text.begin(), text.end());
                picture = ui::LoadPicture(bytes, name);
                // Only a picture is kept: other bytes would travel with the wrapper as its image.
                m_ImageBuffer = std::move(bytes);
            }))
            m_pictureError = *e;
    }
    // Without a decoded picture the hidden box keeps the one it had.
    if (!picture)
        return;
    // The hidden box takes the picture's own size and serves as the source for later resizes; the
    // visible box keeps its size and gets a stretched copy.
    com::trap([&] {
        m_TempPictureBox->setPicture(picture);
        m_TempPictureBox->setAutoSize(true);
    });
    com::trap([&] {
        m_PictureBox->Cls();
        m_PictureBox->PaintPicture(picture, 0, 0, m_PictureBox->width(), m_PictureBox->height());
        m_PictureBox->setAutoRedraw(true);
    });
}

} // namespace ScreenPlayer
