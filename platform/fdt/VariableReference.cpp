/*
 * Reads and writes a variable reference as the single attribute "name" of the given element.
 */
#include "fdt/VariableReference.h"

#include "fdt/ElementIo.h"

namespace fdt {

void VariableReference::LoadElement(xml::Node node) { io::read(node, "name", m_name); }

void VariableReference::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "name", m_name);
}

} // namespace fdt
