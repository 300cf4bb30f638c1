/*
 * Stores the shared picture before calling fitPicture, since the concrete class reads its size
 * from there.
 */
#include "ui/PictureControl.h"

#include "ui/Picture.h"

namespace ui {

void PictureControl::setPicture(std::shared_ptr<Picture> picture) {
    m_picture = std::move(picture);
    fitPicture();
}

void PictureControl::writeTreePicture(std::string& out) const {
    if (m_picture)
        out += " picture=" + m_picture->name();
}

} // namespace ui
