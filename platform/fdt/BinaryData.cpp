#include "fdt/BinaryData.h"

#include "fdt/ElementIo.h"

namespace fdt {

void BinaryData::LoadElement(xml::Node node)
{
    io::read(node, "fdt:binary", m_binary);
}

void BinaryData::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:binary", m_binary);
}

} // namespace fdt
