#pragma once

#include "ScreenPlan/NamedTextElement.h"

namespace ScreenPlan {

// The caption of a parameter field: name is the caption control's name, text the caption.
class CXML_Label final : public NamedTextElement {};

}  // namespace ScreenPlan
