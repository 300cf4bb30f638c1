#include "fdt/DocumentationRoot.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kDocumentationRootVersionInformation = "fdt:VersionInformation";
constexpr const char* kDocumentationRootSection = "Section";

} // namespace

void DocumentationRoot::LoadElement(xml::Node node) {
    io::read(node, "title", m_title);
    io::read(node, "manufacturerId", m_manufacturerId);
    io::read(node, "deviceTypeId", m_deviceTypeId);
    io::read(node, "deviceTypeText", m_deviceTypeText);
    io::read(node, "deviceTypeNumber", m_deviceTypeNumber);
    io::loadChild(node, kDocumentationRootVersionInformation, m_versionInformation);
    io::loadChild(node, kDocumentationRootSection, m_section);
}

void DocumentationRoot::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    xml::XmlHelper helper;
    io::write(helper, node, "title", m_title);
    io::write(helper, node, "manufacturerId", m_manufacturerId);
    io::write(helper, node, "deviceTypeId", m_deviceTypeId);
    io::write(helper, node, "deviceTypeText", m_deviceTypeText);
    io::write(helper, node, "deviceTypeNumber", m_deviceTypeNumber);
    io::storeChild(node, kDocumentationRootVersionInformation, m_versionInformation);
    io::storeChild(node, kDocumentationRootSection, m_section);
}

} // namespace fdt
