#include "ui/Image.h"

#include "ui/Metrics.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible, 0, 0};

} // namespace

Image::Image() : Control(kTraits) {}

std::string Image::typeName() const { return "Image"; }

void Image::setPicture(std::shared_ptr<Picture> picture) {
    m_picture = std::move(picture);
    fitPicture();
}

void Image::setStretch(bool stretch) {
    m_stretch = stretch;
    fitPicture();
}

void Image::fitPicture() {
    if (m_stretch || !m_picture)
        return;
    setBounds(left(), top(), m_picture->widthPixels() * Metrics::kTwipsPerPixel,
              m_picture->heightPixels() * Metrics::kTwipsPerPixel);
}

void Image::writeTreePicture(std::string& out) const {
    if (m_picture)
        out += " picture=" + m_picture->name();
}

const com::DispatchTable& Image::dispatchTable() const {
    return detail::classTable<Image>(kTraits.members, [](auto& t) {
        t.property(
            "Picture", [](Image& i) { return com::Variant(i.picture()); },
            [](Image& i, const com::Variant& v) { i.setPicture(v.objectAs<Picture>()); });
        detail::property<&Image::stretch, &Image::setStretch>(t, "Stretch");
    });
}

} // namespace ui
