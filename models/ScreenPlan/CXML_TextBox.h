#pragma once

#include "ScreenPlan/NamedTextElement.h"

namespace ScreenPlan {

// The value box of a parameter field: name is the box's control name, text the name of the
// DTM variable it shows and edits.
class CXML_TextBox final : public NamedTextElement {};

}  // namespace ScreenPlan
