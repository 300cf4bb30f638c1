#include "fdt/DocumentationEntry.h"

#include "fdt/ElementIo.h"

namespace fdt {

DocumentationEntry::DocumentationEntry() : m_statusInformation(std::make_shared<EnumeratorEntryList>()) {}

void DocumentationEntry::setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation) {
    m_statusInformation = statusInformation ? std::move(statusInformation) : std::make_shared<EnumeratorEntryList>();
}

void DocumentationEntry::LoadElement(xml::Node node) {
    io::read(node, "name", m_name);
    io::read(node, "comment", m_comment);
    io::read(node, "value", m_value);
    io::loadStatusInformation(node, *m_statusInformation);
}

void DocumentationEntry::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "comment", m_comment);
    io::write(helper, node, "value", m_value);
    io::storeStatusInformation(node, *m_statusInformation);
}

} // namespace fdt
