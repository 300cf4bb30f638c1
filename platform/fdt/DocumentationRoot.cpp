#include "fdt/DocumentationRoot.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kVersionInformation = "fdt:VersionInformation";
constexpr const char* kSection = "Section";

} // namespace

void DocumentationRoot::LoadElement(xml::Node node) {
    io::read(node, "title", m_title);
    io::read(node, "manufacturerId", m_manufacturerId);
    io::read(node, "deviceTypeId", m_deviceTypeId);
    io::read(node, "deviceTypeText", m_deviceTypeText);
    io::read(node, "deviceTypeNumber", m_deviceTypeNumber);
    io::loadChild(node, kVersionInformation, m_versionInformation);
    io::loadChild(node, kSection, m_section);
}

void DocumentationRoot::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    xml::XmlHelper helper;
    io::write(helper, node, "title", m_title);
    io::write(helper, node, "manufacturerId", m_manufacturerId);
    io::write(helper, node, "deviceTypeId", m_deviceTypeId);
    io::write(helper, node, "deviceTypeText", m_deviceTypeText);
    io::write(helper, node, "deviceTypeNumber", m_deviceTypeNumber);
    io::storeChild(node, kVersionInformation, m_versionInformation);
    io::storeChild(node, kSection, m_section);
}

} // namespace fdt
