#pragma once
// A push button. Setting Value True from code clicks it (Click inside the setter); Value reads False.
// A graphical button (Style 1) shows its Picture beside or instead of its caption.

#include "ui/CaptionedControl.h"
#include "ui/OleDragSource.h"
#include "ui/OleDropTarget.h"

#include <cstdint>
#include <memory>

namespace ui {

class Picture;

class CommandButton : public CaptionedControl, public OleDropTarget, public OleDragSource {
public:
    static constexpr int16_t kStyleStandard = 0;
    static constexpr int16_t kStyleGraphical = 1;

    CommandButton();
    std::string typeName() const override;

    bool value() const { return false; }
    void setValue(bool value);
    // 0 standard, 1 graphical; any other value raises 380.
    int16_t Style() const { return m_style; }
    void setStyle(int16_t style);
    // Nothing when the button has no picture; a standard button keeps but does not show it.
    const std::shared_ptr<Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<Picture> picture) { m_picture = std::move(picture); }

protected:
    const com::DispatchTable& dispatchTable() const override;
    void writeTreePicture(std::string& out) const override;

private:
    int16_t m_style = kStyleStandard;
    std::shared_ptr<Picture> m_picture;
};

} // namespace ui
