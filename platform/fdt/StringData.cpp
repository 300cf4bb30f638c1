#include "fdt/StringData.h"

#include "fdt/ElementIo.h"

namespace fdt {

void StringData::LoadElement(xml::Node node)
{
    io::read(node, "fdt:string", m_text);
}

void StringData::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:string", m_text);
}

} // namespace fdt
