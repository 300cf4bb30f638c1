#pragma once

#include "ScreenPlan/NamedTextElement.h"

namespace ScreenPlan {

// The comment beside a parameter field's value box, or the comment of an alarm box.
class CXML_Comment final : public NamedTextElement {};

}  // namespace ScreenPlan
