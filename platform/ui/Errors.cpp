/*
 * Raises control errors by number, looking the text up here so that callers give only the number
 * and the source.
 */
#include "ui/Errors.h"

#include "com/Error.h"

namespace ui {

namespace {

std::string textOf(long number) {
    switch (number) {
    case err::InvalidPropertyArrayIndex: return "Invalid property array index";
    case err::PropertyReadOnly: return "'Text' property is read-only";
    case err::CancelSelected: return "Cancel was selected.";
    case err::IndexOutOfBounds: return "Index out of bounds";
    case err::ElementNotFound: return "Element not found";
    case err::KeyNotUnique: return "Key is not unique in collection";
    // An unlisted number still raises its error, with an empty text.
    default: return {};
    }
}

} // namespace

void raiseError(long number, std::string source) { com::raise(number, std::move(source), textOf(number)); }

} // namespace ui
