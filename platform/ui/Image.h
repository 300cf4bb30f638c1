#pragma once
// A picture on the page without a window. Unless it stretches the picture, it takes its size.

#include "ui/Control.h"

#include <memory>

namespace ui {

class Picture;

class Image : public Control {
public:
    Image();
    std::string typeName() const override;

    const std::shared_ptr<Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<Picture> picture);
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

protected:
    const com::DispatchTable& dispatchTable() const override;
    void writeTreePicture(std::string& out) const override;

private:
    void fitPicture();

    std::shared_ptr<Picture> m_picture;
    bool m_stretch = false;
};

} // namespace ui
