/*
 * Defines the virtual destructor that lets elements be deleted through StorableElement.
 */
#include "xml/StorableElement.h"

namespace xml {

StorableElement::~StorableElement() = default;

} // namespace xml
