// The events of the wrapped parts: relayed clicks, the tab switch, the picture's paint and load.
#include "ScreenPlayer/ControlWrapper.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/Visualization.h"

#include "os/Files.h"
#include "os/Paths.h"
#include "ui/Frame.h"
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
    return [weak, handler](auto&&...) {
        if (auto self = weak.lock())
            handler(*self);
    };
}

} // namespace

void ControlWrapper::sinkClickRelay(const std::shared_ptr<ui::Control>& part) {
    const std::weak_ptr<ui::Control> weakPart = part;
    m_partSinks.push_back(part->Click.connect(guarded(self(), [weakPart](ControlWrapper& w) {
        if (auto p = weakPart.lock())
            w.relay()->RaiseClick(p->name());
    })));
}

void ControlWrapper::sinkTabStrip(std::shared_ptr<ui::TabStrip> strip) {
    m_TabStrip = std::move(strip);
    m_mainSink.clear();
    m_mainSink.push_back(m_TabStrip->Click.connect(guarded(self(), [](ControlWrapper& w) { w.tabStripClick(); })));
}

void ControlWrapper::sinkTabStripFrame(std::shared_ptr<ui::Frame> frame) {
    m_TabStripFrame = std::move(frame);
    m_tabFrameSink.clear();
    if (m_TabStripFrame)
        m_tabFrameSink.push_back(
            m_TabStripFrame->Click.connect(guarded(self(), [](ControlWrapper& w) { w.tabFrameClick(); })));
}

void ControlWrapper::sinkPictureBox(std::shared_ptr<ui::PictureBox> picture) {
    m_PictureBox = std::move(picture);
    m_mainSink.clear();
    m_mainSink.push_back(m_PictureBox->Resize.connect(guarded(self(), [](ControlWrapper& w) { w.pictureResize(); })));
    m_mainSink.push_back(m_PictureBox->Paint.connect(guarded(self(), [](ControlWrapper& w) { w.picturePaint(); })));
    sinkClickRelay(m_PictureBox);
}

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
    if (!m_bTabSetByCode)
        relay()->RaiseClick(tab->key());
    m_bTabSetByCode = false;
    screen->Show();
}

void ControlWrapper::tabFrameClick() {
    if (!m_bTabSetByCode)
        relay()->RaiseClick(m_TabStrip->selectedItem()->key());
    m_bTabSetByCode = false;
    screen()->Show();
    relay()->RaiseClick(m_TabStrip->name());
}

void ControlWrapper::picturePaint() { m_PictureBox->ZOrder(1); }

void ControlWrapper::pictureResize() {
    if (m_PictureBox->tag().empty())
        return;
    com::trap([&] {
        if (m_TempPictureBox->tag() == m_PictureBox->tag())
            return;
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
    if (!picture)
        return;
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
