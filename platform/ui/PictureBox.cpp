#include "ui/PictureBox.h"

#include "ui/Colors.h"
#include "ui/Menu.h"
#include "ui/Metrics.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kTraits{Control::HasAll, kColorButtonFace, kColorButtonText};
constexpr int kBorderPixels = 2;

} // namespace

PictureBox::PictureBox() : Control(kTraits) {}

std::string PictureBox::typeName() const { return "PictureBox"; }

void PictureBox::setPicture(std::shared_ptr<Picture> picture) {
    m_picture = std::move(picture);
    fitPicture();
}

void PictureBox::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitPicture();
}

void PictureBox::setBorderStyle(int16_t style) {
    if (style != 0 && style != 1)
        com::raise(com::err::InvalidPropertyValue, "PictureBox");
    m_borderStyle = style;
    fitPicture();
}

void PictureBox::fitPicture() {
    if (!m_autoSize || !m_picture)
        return;
    const int border = m_borderStyle == 1 ? 2 * kBorderPixels : 0;
    setBounds(left(), top(), (m_picture->widthPixels() + border) * Metrics::kTwipsPerPixel,
              (m_picture->heightPixels() + border) * Metrics::kTwipsPerPixel);
}

bool PictureBox::canContain(const Control& child) const { return dynamic_cast<const Menu*>(&child) == nullptr; }

void PictureBox::writeTreePicture(std::string& out) const {
    if (m_picture)
        out += " picture=" + m_picture->name();
}

const com::DispatchTable& PictureBox::dispatchTable() const {
    return detail::classTable<PictureBox>(kTraits.members, [](auto& t) {
        t.property(
            "Picture", [](PictureBox& p) { return com::Variant(p.picture()); },
            [](PictureBox& p, const com::Variant& v) { p.setPicture(v.objectAs<Picture>()); });
        detail::property<&PictureBox::autoSize, &PictureBox::setAutoSize>(t, "AutoSize");
        detail::property<&PictureBox::borderStyle, &PictureBox::setBorderStyle>(t, "BorderStyle");
    });
}

} // namespace ui
