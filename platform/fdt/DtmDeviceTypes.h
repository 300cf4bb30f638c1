#pragma once
// A container of device types in the DTM information (a "DtmDeviceTypes" element): its list of
// "fdt:DtmDeviceType" elements.

#include "fdt/DtmDeviceType.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

using DtmDeviceTypeList = com::Collection<std::shared_ptr<DtmDeviceType>>;

class DtmDeviceTypes : public com::Object, public xml::StorableElement {
public:
    DtmDeviceTypes();

    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<DtmDeviceTypeList> DeviceTypes() const { return m_deviceTypes; }
    void setDeviceTypes(std::shared_ptr<DtmDeviceTypeList> deviceTypes);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<DtmDeviceTypeList> m_deviceTypes;
};

} // namespace fdt
