#pragma once
// The device type a frame hands a new DTM instance: a device-type document
// ("DTMDeviceTypeSchema.xml") whose root holds one "fdt:DtmDeviceType". Read and written by
// DeviceTypeConverter.

#include "fdt/DocumentConverter.h"
#include "fdt/DtmDeviceType.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class DeviceTypeDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMDeviceTypeSchema.xml";
    static constexpr const char* kElement = "fdt:DtmDeviceType";

    // Nothing until one is put or loaded; a put keeps the object itself.
    std::shared_ptr<fdt::DtmDeviceType> DtmDeviceType() const { return m_deviceType; }
    void setDtmDeviceType(std::shared_ptr<fdt::DtmDeviceType> deviceType) { m_deviceType = std::move(deviceType); }

    // On the device type's element. Storing without a device type raises 91.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<fdt::DtmDeviceType> m_deviceType;
};

using DeviceTypeConverter = DocumentConverter<DeviceTypeDocument>;

} // namespace fdt
