#include "fdt/FunctionEntry.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

void FunctionEntry::LoadElement(xml::Node node) {
    io::read(node, "functionId", m_functionId);
    io::read(node, "name", m_name);
    io::read(node, "label", m_label);
    io::read(node, "descriptor", m_descriptor);
    io::read(node, "userInterface", m_userInterface);
    io::read(node, "modal", m_modal);
    io::read(node, "exclusive", m_exclusive);
    detail::loadAttributes(node, m_attributes);
}

void FunctionEntry::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "functionId", m_functionId);
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "label", m_label);
    io::write(helper, node, "descriptor", m_descriptor);
    io::write(helper, node, "userInterface", m_userInterface);
    io::write(helper, node, "modal", m_modal);
    io::write(helper, node, "exclusive", m_exclusive);
    detail::storeAttributes(node, m_attributes);
}

} // namespace fdt
