#include "fdt/FdtVersion.h"

#include "fdt/ElementIo.h"

namespace fdt {

void FdtVersion::LoadElement(xml::Node node) {
    io::read(node, "fdt:major", m_major);
    io::read(node, "fdt:minor", m_minor);
}

void FdtVersion::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:major", m_major);
    io::write(helper, node, "fdt:minor", m_minor);
}

} // namespace fdt
