#pragma once
// The value object of the byte-string data types: one byte array.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <vector>

namespace fdt {

class BinaryData : public com::Object, public xml::StorableElement {
public:
    const std::vector<std::uint8_t>& binary() const { return m_binary; }
    void setBinary(std::vector<std::uint8_t> binary) { m_binary = std::move(binary); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::vector<std::uint8_t> m_binary;
};

} // namespace fdt
