#include "fdt/FunctionAttributes.h"

#include "fdt/ElementIo.h"

namespace fdt {

void FunctionAttributes::LoadElement(xml::Node node) {
    io::read(node, "hidden", m_hidden);
    io::read(node, "checked", m_checked);
    io::read(node, "enabled", m_enabled);
    io::read(node, "default", m_default);
    io::read(node, "separator", m_separator);
}

void FunctionAttributes::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "hidden", m_hidden);
    io::write(helper, node, "checked", m_checked);
    io::write(helper, node, "enabled", m_enabled);
    io::write(helper, node, "default", m_default);
    io::write(helper, node, "separator", m_separator);
}

} // namespace fdt
