/*
 * Keeps an unstretched image as large as its picture. The size is worked out in fitPicture, which
 * setStretch calls after storing the new flag, since fitPicture reads it.
 */
#include "ui/Image.h"

#include "ui/Metrics.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kImageTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible, 0, 0};

} // namespace

Image::Image() : PictureControl(kImageTraits) {}

std::string Image::typeName() const { return "Image"; }

void Image::setStretch(bool stretch) {
    m_stretch = stretch;
    // Switching stretch on leaves the bounds alone; switching it off takes the picture's size
    // again.
    fitPicture();
}

void Image::fitPicture() {
    if (m_stretch || !picture())
        return;
    // Pixels become twips, and the top left corner stays where it is.
    setBounds(left(), top(), static_cast<float>(picture()->widthPixels() * Metrics::kTwipsPerPixel),
              static_cast<float>(picture()->heightPixels() * Metrics::kTwipsPerPixel));
}

const com::DispatchTable& Image::dispatchTable() const {
    return detail::classTable<Image>(kImageTraits.members, [](auto& t) {
        detail::property<&Image::picture, &Image::setPicture>(t, "Picture");
        detail::property<&Image::stretch, &Image::setStretch>(t, "Stretch");
    });
}

} // namespace ui
