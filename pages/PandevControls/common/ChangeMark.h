#pragma once
// The mark of a field whose shown value differs from the data set: an underlined font in the
// highlight colour; an unmarked field has no underline and the window-text colour.

namespace ui {
class Control;
}

namespace PandevControls {

void SetChangeMark(ui::Control& field, bool changed);
bool HasChangeMark(const ui::Control& field);
// A field whose value was never read and that the user left alone is no entry: no check demands
// it and no write carries it.
bool IsNoEntry(const ui::Control& field, bool valueRead);

} // namespace PandevControls
