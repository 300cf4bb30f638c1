#pragma once
// The status of a device as its DTM read it (the "DtmDeviceStatus" element of an FDT device
// status document, "DTMDeviceStatusSchema.xml"): a status value and the status texts, each an
// entry with a number and a text. DeviceStatusConverter turns it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/EnumeratorEntry.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>

namespace fdt {

class DeviceStatusDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMDeviceStatusSchema.xml";
    static constexpr const char* kElement = "DtmDeviceStatus";

    DeviceStatusDocument();

    std::int32_t statusFlag() const { return m_statusFlag; }
    void setStatusFlag(std::int32_t statusFlag) { m_statusFlag = statusFlag; }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<EnumeratorEntryList> StatusInformation() const { return m_statusInformation; }
    void setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation);

    // Loading appends the status entries to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_statusFlag = 0;
    std::shared_ptr<EnumeratorEntryList> m_statusInformation;
};

using DeviceStatusConverter = DocumentConverter<DeviceStatusDocument>;

} // namespace fdt
