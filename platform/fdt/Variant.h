#pragma once
// The variant of a variable's value (the "XML_Variant"): its FDT data type and at most one value
// object. Putting a value object replaces whichever one was held.

#include "fdt/BinaryData.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/NumberData.h"
#include "fdt/StringData.h"
#include "fdt/TimeData.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace fdt {

class Variant : public com::Object, public xml::StorableElement {
public:
    Fdt_dataType dataType() const { return m_dataType; }
    void setDataType(Fdt_dataType dataType) { m_dataType = dataType; }
    // The value's length in bytes; 0 when unknown (and then not written).
    std::int32_t byteLength() const { return m_byteLength; }
    void setByteLength(std::int32_t byteLength) { m_byteLength = byteLength; }

    // Each get answers nothing unless that kind of value object is held.
    std::shared_ptr<fdt::NumberData> NumberData() const;
    std::shared_ptr<fdt::StringData> StringData() const;
    std::shared_ptr<fdt::TimeData> TimeData() const;
    std::shared_ptr<fdt::BinaryData> BinaryData() const;
    // Each put replaces the held value object; putting nothing leaves the variant without one.
    void setNumberData(std::shared_ptr<fdt::NumberData> data);
    void setStringData(std::shared_ptr<fdt::StringData> data);
    void setTimeData(std::shared_ptr<fdt::TimeData> data);
    void setBinaryData(std::shared_ptr<fdt::BinaryData> data);
    bool hasValueObject() const { return m_data.index() != 0; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    template <class T>
    void hold(std::shared_ptr<T> data);

    Fdt_dataType m_dataType = fdt_dataType_Ndef;
    std::int32_t m_byteLength = 0;
    std::variant<std::monostate, std::shared_ptr<fdt::NumberData>, std::shared_ptr<fdt::StringData>,
                 std::shared_ptr<fdt::TimeData>, std::shared_ptr<fdt::BinaryData>>
        m_data;
};

} // namespace fdt
