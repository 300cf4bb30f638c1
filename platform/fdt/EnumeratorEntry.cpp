#include "fdt/EnumeratorEntry.h"

#include "fdt/ElementIo.h"

namespace fdt {

void EnumeratorEntry::LoadElement(xml::Node node)
{
    io::read(node, "fdt:index", m_index);
    io::read(node, "fdt:name", m_name);
    io::read(node, "fdt:descriptor", m_descriptor);
}

void EnumeratorEntry::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:index", m_index);
    io::write(helper, node, "fdt:name", m_name);
    if (!m_descriptor.empty())
        io::write(helper, node, "fdt:descriptor", m_descriptor);
}

} // namespace fdt
