/*
 * Maps one change record to two attributes and two child elements, with the child names shared by
 * loading and storing.
 */
#include "fdt/AuditTrailParameterChange.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kOldValue = "OldValue";
constexpr const char* kNewValue = "NewValue";

} // namespace

void AuditTrailParameterChange::LoadElement(xml::Node node) {
    io::read(node, "name", m_name);
    io::read(node, "descriptor", m_descriptor);
    io::loadChild(node, kOldValue, m_oldValue);
    io::loadChild(node, kNewValue, m_newValue);
}

void AuditTrailParameterChange::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    // Name and descriptor are written unconditionally, even when empty, unlike the action text of
    // an entry.
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "descriptor", m_descriptor);
    io::storeChild(node, kOldValue, m_oldValue);
    io::storeChild(node, kNewValue, m_newValue);
}

} // namespace fdt
