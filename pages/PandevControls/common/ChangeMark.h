#pragma once
// The mark of a field whose shown value differs from the data set: an underlined font in the
// highlight colour; an unmarked field has no underline and the window-text colour.

namespace ui {
class Control;
}

namespace PandevControls {

void SetChangeMark(ui::Control& field, bool changed);
bool HasChangeMark(const ui::Control& field);

} // namespace PandevControls
