#include "fdt/HartAddress.h"

#include "fdt/ElementIo.h"

namespace fdt {

void HartAddress::LoadElement(xml::Node node) {
    io::read(node, "pollingAddress", m_pollingAddress);
    io::read(node, "readAccess", m_readAccess);
    io::read(node, "writeAccess", m_writeAccess);
}

void HartAddress::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "pollingAddress", m_pollingAddress);
    io::write(helper, node, "readAccess", m_readAccess);
    io::write(helper, node, "writeAccess", m_writeAccess);
}

} // namespace fdt
