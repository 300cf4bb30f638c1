#pragma once
// The errors the common controls and the common dialog raise beyond the run-time's own.

#include <string>

namespace ui {

namespace err {
constexpr long InvalidPropertyArrayIndex = 381;
constexpr long PropertyReadOnly = 383; // the Text of a drop-down list names no item
constexpr long CancelSelected = 32755; // a common dialog cancelled with CancelError set
constexpr long IndexOutOfBounds = 35600;
constexpr long ElementNotFound = 35601;
constexpr long KeyNotUnique = 35602;
} // namespace err

// Raises the error with the control library's text of its number.
[[noreturn]] void raiseError(long number, std::string source);

} // namespace ui
