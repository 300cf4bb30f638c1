#pragma once
// What the key filters of page fields let through. A KeyPress handler passes its key code to a
// filter, which keeps it, changes it (a lower-case letter to its capital) or drops it (0).
// The predicates are the rules the filters are made of; pages that filter keys their own way
// use them directly.

#include <cstdint>
#include <string_view>

namespace PandevControls {

// 32 (blank) to 95 ("_"): the characters of HART packed ASCII.
bool IsPrintableUpperKey(int16_t key);
// "a" to "z".
bool IsLowerCaseLetter(int16_t key);
// Backspace (8).
bool IsBackspaceKey(int16_t key);
// Ctrl+C, Ctrl+V, Ctrl+X (3, 22, 24).
bool IsClipboardKey(int16_t key);
bool IsEditingKey(int16_t key);
// A digit, "+", ",", "-", ".", "e" or "E": the characters a number may be typed with.
bool IsNumericKey(int16_t key);

// Every character (Windows-1252) a numeric key; true for "".
bool IsNumericText(std::string_view text);
// Beyond the single-precision range, or nearer to 0 than its smallest number but not 0.
bool IsOutsideSingleRange(double x);
// Every character (Windows-1252) a printable upper key; true for "".
bool IsPrintableUpperText(std::string_view text);

// Packed ASCII fields: letters in capitals, then printable upper keys and editing keys.
void FilterUpperKey(int16_t& key);
// Whole-number fields: digits and editing keys.
void FilterDigitKey(int16_t& key);
// Number fields: numeric keys and editing keys.
void FilterNumericKey(int16_t& key);

} // namespace PandevControls
