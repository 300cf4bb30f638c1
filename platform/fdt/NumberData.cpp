#include "fdt/NumberData.h"

#include "fdt/ElementIo.h"

namespace fdt {

void NumberData::LoadElement(xml::Node node)
{
    io::read(node, "fdt:number", m_number);
}

void NumberData::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:number", m_number);
}

} // namespace fdt
