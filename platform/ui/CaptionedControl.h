#pragma once
// A control that shows a caption (label, check box, option button, command button, frame, menu).

#include "ui/Control.h"

#include <string>

namespace ui {

class CaptionedControl : public Control {
public:
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption) {
        m_caption = std::move(caption);
        captionChanged();
    }

protected:
    using Control::Control;
    // The caption in quotes.
    void writeTreeValue(std::string& out) const override;
    // After every new caption (a label that sizes itself to it).
    virtual void captionChanged() {}

private:
    std::string m_caption;
};

} // namespace ui
