#include "fdt/DeviceTypeDocument.h"

#include "com/Error.h"

namespace fdt {

void DeviceTypeDocument::LoadElement(xml::Node node) {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->LoadElement(node);
    m_deviceType = std::move(deviceType);
}

void DeviceTypeDocument::StoreElement(xml::Node node) {
    if (!m_deviceType)
        com::raise(com::err::ObjectNotSet, "FDTDataTypes.DeviceTypeDocument",
                   "The device-type document has no device type");
    m_deviceType->StoreElement(node);
}

} // namespace fdt
