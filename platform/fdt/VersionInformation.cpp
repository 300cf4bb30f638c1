/*
 * Maps version information to the attributes of one element; an empty vendor and a zero date are
 * left out.
 */
#include "fdt/VersionInformation.h"

#include "fdt/ElementIo.h"

namespace fdt {

void VersionInformation::LoadElement(xml::Node node)
{
    io::read(node, "fdt:supported", m_supported);
    io::read(node, "fdt:obsolete", m_obsolete);
    io::read(node, "fdt:name", m_name);
    io::read(node, "fdt:vendor", m_vendor);
    io::read(node, "fdt:version", m_version);
    io::read(node, "fdt:date", m_date);
}

// writeVersionInformation in DtmParameterText.cpp writes the same attributes in the same order
// straight into text, so a change here needs its counterpart there.
void VersionInformation::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:supported", m_supported);
    io::write(helper, node, "fdt:obsolete", m_obsolete);
    io::write(helper, node, "fdt:name", m_name);
    if (!m_vendor.empty())
        io::write(helper, node, "fdt:vendor", m_vendor);
    io::write(helper, node, "fdt:version", m_version);
    if (!m_date.isZero())
        io::write(helper, node, "fdt:date", m_date);
}

} // namespace fdt
