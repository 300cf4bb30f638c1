/*
 * Stores a field's changed state in its own look, with no separate flag: the underline set here is
 * what the later queries read back.
 */
#include "PandevControls/common/ChangeMark.h"

#include "ui/Colors.h"
#include "ui/Control.h"
#include "ui/Font.h"

namespace PandevControls {

void SetChangeMark(ui::Control& field, bool changed) {
    field.font()->setUnderline(changed);
    field.setForeColor(changed ? ui::kColorHighlight : ui::kColorWindowText);
}

// The colour is not consulted, so a field underlined by other code also counts as changed.
bool HasChangeMark(const ui::Control& field) { return field.font()->underline(); }

bool IsNoEntry(const ui::Control& field, bool valueRead) { return !valueRead && !HasChangeMark(field); }

} // namespace PandevControls
