#pragma once
// A picture on the page without a window. Unless it stretches the picture, it takes its size.

#include "ui/PictureControl.h"

namespace ui {

class Image : public PictureControl {
public:
    Image();
    std::string typeName() const override;

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

protected:
    const com::DispatchTable& dispatchTable() const override;
    void fitPicture() override;

private:
    bool m_stretch = false;
};

} // namespace ui
