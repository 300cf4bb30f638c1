#pragma once
// A control that shows a picture (picture box, image); each class decides how the picture
// sizes it.

#include "ui/Control.h"

#include <memory>

namespace ui {

class Picture;

class PictureControl : public Control {
public:
    // Nothing when the control shows no picture.
    const std::shared_ptr<Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<Picture> picture);

protected:
    using Control::Control;
    // Sizes the control to its picture where the class does; called after every change that may.
    virtual void fitPicture() = 0;
    // " picture=<name>".
    void writeTreePicture(std::string& out) const override;

private:
    std::shared_ptr<Picture> m_picture;
};

} // namespace ui
