#include "fdt/Language.h"

#include "fdt/ElementIo.h"

namespace fdt {

void Language::LoadElement(xml::Node node)
{
    io::read(node, "fdt:languageId", m_languageId);
}

void Language::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:languageId", m_languageId);
}

} // namespace fdt
