#pragma once
// How a host closed the configuration form: the form asks whether to keep unapplied changes only
// while the host has stored nothing else than None.

#include <cstdint>

namespace PandevControls {

enum class CloseKind : int32_t { None = 0, OK = 1, Cancel = 2 };

} // namespace PandevControls
