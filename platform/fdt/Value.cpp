/*
 * Moves a value between its XML element and memory: the two access flags are attributes, and the
 * variant is a child element that reads and writes itself.
 */
#include "fdt/Value.h"

#include "fdt/ElementIo.h"

namespace fdt {

void Value::LoadElement(xml::Node node)
{
    io::read(node, "fdt:readAccess", m_readAccess);
    io::read(node, "fdt:writeAccess", m_writeAccess);
    // Without the child element, a variant held before the load stays.
    if (auto child = io::firstChild(node, "fdt:Variant")) {
        auto variant = std::make_shared<fdt::Variant>();
        variant->LoadElement(child);
        m_variant = std::move(variant);
    }
}

void Value::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:readAccess", m_readAccess);
    io::write(helper, node, "fdt:writeAccess", m_writeAccess);
    if (m_variant)
        m_variant->StoreElement(io::appendChild(node, "fdt:Variant"));
}

} // namespace fdt
