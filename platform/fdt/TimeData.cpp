#include "fdt/TimeData.h"

#include "fdt/ElementIo.h"

namespace fdt {

void TimeData::LoadElement(xml::Node node)
{
    io::read(node, "fdt:time", m_time);
}

void TimeData::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:time", m_time);
}

} // namespace fdt
