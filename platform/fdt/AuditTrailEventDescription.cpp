/*
 * Keeps the event text in a single attribute, which is written even when the text is empty.
 */
#include "fdt/AuditTrailEventDescription.h"

#include "fdt/ElementIo.h"

namespace fdt {

void AuditTrailEventDescription::LoadElement(xml::Node node) { io::read(node, "description", m_text); }

void AuditTrailEventDescription::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "description", m_text);
}

} // namespace fdt
