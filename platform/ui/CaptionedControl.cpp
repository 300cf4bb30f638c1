/*
 * Writes the caption into the tree text, quoted after a space.
 */
#include "ui/CaptionedControl.h"

namespace ui {

void CaptionedControl::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, m_caption);
}

} // namespace ui
