#pragma once
// The outcome of an online compare that could be carried out (a "CompareResult" element of an
// online-compare document): whether the device holds the data set's values.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>

namespace fdt {

class CompareResult : public com::Object, public xml::StorableElement {
public:
    // The status flags, written as "equal", "notEqual" and "noComparableData"; none (0, or any
    // other number) is written as the empty text.
    static constexpr std::int32_t kEqual = 1;
    static constexpr std::int32_t kNotEqual = 2;
    static constexpr std::int32_t kNoComparableData = 3;

    std::int32_t statusFlag() const { return m_statusFlag; }
    void setStatusFlag(std::int32_t statusFlag) { m_statusFlag = statusFlag; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_statusFlag = 0;
};

} // namespace fdt
