/*
 * Escapes a value through the serializer's own routine, in attribute mode.
 */
#include "xml/AttributeText.h"

#include "xml/detail/Serializer.h"

namespace xml {

void appendAttributeText(std::string& out, std::string_view value) { detail::appendEscaped(out, value, true); }

} // namespace xml
