#include "fdt/SubProtocol.h"

#include "fdt/ElementIo.h"

namespace fdt {

void SubProtocol::LoadElement(xml::Node node)
{
    io::read(node, "fdt:number", m_number);
}

void SubProtocol::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:number", m_number);
}

} // namespace fdt
