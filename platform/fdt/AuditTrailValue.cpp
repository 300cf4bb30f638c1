/*
 * Reads and writes a value's text and its optional index.
 */
#include "fdt/AuditTrailValue.h"

#include "fdt/ElementIo.h"

namespace fdt {

void AuditTrailValue::LoadElement(xml::Node node) {
    io::read(node, "text", m_text);
    // Without the attribute the member stays untouched, so a missing index is not mistaken for 0.
    if (node.getNamedItem("index")) {
        std::int32_t index = 0;
        io::read(node, "index", index);
        m_index = index;
    }
}

void AuditTrailValue::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "text", m_text);
    // Tests presence, not value: an index of 0 is written.
    if (m_index)
        io::write(helper, node, "index", *m_index);
}

} // namespace fdt
