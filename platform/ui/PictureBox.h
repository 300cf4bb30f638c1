#pragma once
// A box that shows a picture and holds controls (not menus). With AutoSize it takes the size of
// its picture plus its border.

#include "ui/OleDragSource.h"
#include "ui/PictureControl.h"
#include "ui/OleDropTarget.h"

#include <cstdint>

namespace ui {

class PictureBox : public PictureControl, public OleDropTarget, public OleDragSource {
public:
    PictureBox();
    std::string typeName() const override;

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    // 0 none, 1 fixed single (2 pixels of border on each side); others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);

    bool canContain(const Control& child) const override;

    // Whether what was painted stays (headless, it always does; the flag is kept for the tree).
    bool autoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool autoRedraw) { m_autoRedraw = autoRedraw; }
    // Paints a picture into the box at a place and size (twips); the tree shows what was painted.
    void PaintPicture(const std::shared_ptr<Picture>& picture, float x, float y, float width, float height);
    // Clears what was painted.
    void Cls() { m_painted.reset(); }
    const std::shared_ptr<Picture>& painted() const { return m_painted; }
    // Has the box paint itself: raises Paint.
    void Refresh() { Paint.raise(); }

    // Raised inside the size setters when the size changed.
    com::Event<> Resize;
    com::Event<> Paint;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void fitPicture() override;
    void sizeChanged() override { Resize.raise(); }
    void writeTreePicture(std::string& out) const override;

private:
    bool m_autoSize = false;
    int16_t m_borderStyle = 1;
    bool m_autoRedraw = false;
    std::shared_ptr<Picture> m_painted;
    float m_paintedWidth = 0;
    float m_paintedHeight = 0;
};

} // namespace ui
