#include "fdt/DtmDeviceTypes.h"

#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {
constexpr const char* kDeviceTypeElement = "fdt:DtmDeviceType";
}

DtmDeviceTypes::DtmDeviceTypes() : m_deviceTypes(std::make_shared<DtmDeviceTypeList>()) {}

void DtmDeviceTypes::setDeviceTypes(std::shared_ptr<DtmDeviceTypeList> deviceTypes) {
    m_deviceTypes = deviceTypes ? std::move(deviceTypes) : std::make_shared<DtmDeviceTypeList>();
}

void DtmDeviceTypes::LoadElement(xml::Node node) { detail::loadChildren(node, kDeviceTypeElement, *m_deviceTypes); }

void DtmDeviceTypes::StoreElement(xml::Node node) {
    if (m_deviceTypes->Count() > 0)
        xml::XmlHelper().CreateElements(node, kDeviceTypeElement, *m_deviceTypes, "fdt");
}

} // namespace fdt
