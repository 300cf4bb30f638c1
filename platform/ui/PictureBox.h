#pragma once
// A box that shows a picture and holds controls (not menus). With AutoSize it takes the size of
// its picture plus its border.

#include "ui/PictureControl.h"

#include <cstdint>

namespace ui {

class PictureBox : public PictureControl {
public:
    PictureBox();
    std::string typeName() const override;

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    // 0 none, 1 fixed single (2 pixels of border on each side); others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);

    bool canContain(const Control& child) const override;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void fitPicture() override;

private:
    bool m_autoSize = false;
    int16_t m_borderStyle = 1;
};

} // namespace ui
