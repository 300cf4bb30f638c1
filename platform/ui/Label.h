#pragma once
// A caption on the page; it takes no focus and has no window.

#include "ui/CaptionedControl.h"
#include "ui/OleDragSource.h"

#include <cstdint>

namespace ui {

class Label : public CaptionedControl, public OleDragSource {
public:
    Label();
    std::string typeName() const override;

    // 0 left, 1 right, 2 centre; others raise 380.
    int16_t alignment() const { return m_alignment; }
    void setAlignment(int16_t alignment);
    // A label that sizes itself takes the width of its caption in its font, keeping its left.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

protected:
    const com::DispatchTable& dispatchTable() const override;
    void captionChanged() override;
    void writeTreeStates(std::string& out) const override;

private:
    void fitCaption();

    int16_t m_alignment = 0;
    bool m_autoSize = false;
};

} // namespace ui
