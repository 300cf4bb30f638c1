#pragma once
// A process channel of a HART device: its tag and id, how its value travels (the device
// variable code, the FDT data type number, the byte length and the signal type) and its range
// group. Written as "FDTChannel" with a "RangeGroup" of "Range" children.

#include "fdt/ChannelRange.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

using ChannelRangeList = com::Collection<std::shared_ptr<ChannelRange>>;

class FdtChannel : public com::Object, public xml::StorableElement {
public:
    FdtChannel();

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }
    std::int32_t deviceVariableCode() const { return m_deviceVariableCode; }
    void setDeviceVariableCode(std::int32_t code) { m_deviceVariableCode = code; }
    std::int32_t dataType() const { return m_dataType; }
    void setDataType(std::int32_t dataType) { m_dataType = dataType; }
    std::int32_t byteLength() const { return m_byteLength; }
    void setByteLength(std::int32_t byteLength) { m_byteLength = byteLength; }
    std::int32_t signalType() const { return m_signalType; }
    void setSignalType(std::int32_t signalType) { m_signalType = signalType; }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<ChannelRangeList> RangeGroup() const { return m_rangeGroup; }
    void setRangeGroup(std::shared_ptr<ChannelRangeList> rangeGroup);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_tag;
    std::string m_id;
    std::int32_t m_deviceVariableCode = 0;
    std::int32_t m_dataType = 0;
    std::int32_t m_byteLength = 0;
    std::int32_t m_signalType = 0;
    std::shared_ptr<ChannelRangeList> m_rangeGroup;
};

} // namespace fdt
