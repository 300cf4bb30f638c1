#include "fdt/SystemTag.h"

#include "fdt/ElementIo.h"

namespace fdt {

void SystemTag::LoadElement(xml::Node node) { io::read(node, "systemTag", m_systemTag); }

void SystemTag::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "systemTag", m_systemTag);
}

} // namespace fdt
