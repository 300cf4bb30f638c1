#include "fdt/CommunicationError.h"

#include "fdt/ElementIo.h"

namespace fdt {

void CommunicationError::LoadElement(xml::Node node)
{
    io::read(node, "fdt:errorCode", m_errorCode);
    io::read(node, "fdt:tag", m_tag);
    io::read(node, "fdt:description", m_description);
}

void CommunicationError::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:errorCode", m_errorCode);
    if (!m_tag.empty())
        io::write(helper, node, "fdt:tag", m_tag);
    io::write(helper, node, "fdt:description", m_description);
}

} // namespace fdt
