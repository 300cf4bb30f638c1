/*
 * Moves one entry between its members and an XML element, using the same names for reading and
 * writing so that stored entries load again.
 */
#include "fdt/AuditTrailEntry.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kParameterChange = "ParameterChange";
constexpr const char* kEvent = "Event";

} // namespace

void AuditTrailEntry::LoadElement(xml::Node node) {
    io::read(node, "actionText", m_actionText);
    io::loadChild(node, kParameterChange, m_parameterChange);
    io::loadChild(node, kEvent, m_eventDescription);
}

void AuditTrailEntry::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    // An empty action text leaves the attribute out altogether.
    if (!m_actionText.empty())
        io::write(helper, node, "actionText", m_actionText);
    io::storeChild(node, kParameterChange, m_parameterChange);
    io::storeChild(node, kEvent, m_eventDescription);
}

} // namespace fdt
