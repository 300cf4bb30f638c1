#pragma once
// The pages declare their forms with the layout table every page and editor shares.

#include "common/FormLayout.h"

namespace PandevControls {

using controls::Bounds;
using controls::DesignTexts;
using controls::FormLayout;
using controls::FormRow;
using controls::plain;
using controls::row;

} // namespace PandevControls
