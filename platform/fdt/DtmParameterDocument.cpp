#include "fdt/DtmParameterDocument.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DtmParameterText.h"

namespace fdt {

namespace {

constexpr const char* kDeviceType = "fdt:DtmDeviceType";
constexpr const char* kParameter = "DtmParameter";

} // namespace

void DtmParameterDocument::LoadElement(xml::Node node) {
    io::read(node, "dataSetState", m_dataSetState);
    io::read(node, "storageState", m_storageState);
    io::loadChild(node, kDeviceType, m_deviceType);
    io::loadChild(node, kParameter, m_parameter);
}

void DtmParameterDocument::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    xml::XmlHelper helper;
    io::write(helper, node, "dataSetState", m_dataSetState);
    io::write(helper, node, "storageState", m_storageState);
    io::storeChild(node, kDeviceType, m_deviceType);
    io::storeChild(node, kParameter, m_parameter);
}

void DtmParameterDocument::writeDocumentText(std::string& text) const {
    detail::writeDataSetText(*this, kDeclaration, text);
}

} // namespace fdt
