#include "fdt/DocumentationPicture.h"

#include "fdt/ElementIo.h"

namespace fdt {

void DocumentationPicture::LoadElement(xml::Node node) {
    io::read(node, "fileName", m_fileName);
    io::read(node, "caption", m_caption);
}

void DocumentationPicture::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "fileName", m_fileName);
    io::write(helper, node, "caption", m_caption);
}

} // namespace fdt
