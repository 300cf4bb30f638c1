#include "fdt/DeviceStatusDocument.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kDeviceStatusDocumentStatusFlag = "fdt:statusFlag";

} // namespace

DeviceStatusDocument::DeviceStatusDocument() : m_statusInformation(std::make_shared<EnumeratorEntryList>()) {}

void DeviceStatusDocument::setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation) {
    m_statusInformation = statusInformation ? std::move(statusInformation) : std::make_shared<EnumeratorEntryList>();
}

void DeviceStatusDocument::LoadElement(xml::Node node) {
    io::read(node, kDeviceStatusDocumentStatusFlag, m_statusFlag);
    io::loadStatusInformation(node, *m_statusInformation);
}

void DeviceStatusDocument::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    xml::XmlHelper helper;
    io::write(helper, node, kDeviceStatusDocumentStatusFlag, m_statusFlag);
    io::storeStatusInformation(node, *m_statusInformation);
}

} // namespace fdt
