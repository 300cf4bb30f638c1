#pragma once
// A box that shows a picture and holds controls (not menus). With AutoSize it takes the size of
// its picture plus its border.

#include "ui/Control.h"

#include <cstdint>
#include <memory>

namespace ui {

class Picture;

class PictureBox : public Control {
public:
    PictureBox();
    std::string typeName() const override;

    // Nothing when the box shows no picture.
    const std::shared_ptr<Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<Picture> picture);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    // 0 none, 1 fixed single (2 pixels of border on each side); others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);

    bool canContain(const Control& child) const override;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void writeTreePicture(std::string& out) const override;

private:
    void fitPicture();

    std::shared_ptr<Picture> m_picture;
    bool m_autoSize = false;
    int16_t m_borderStyle = 1;
};

} // namespace ui
