#pragma once
// One entry of an enumeration: its number and its text (an "fdt:EnumeratorEntry" element).

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class EnumeratorEntry : public com::Object, public xml::StorableElement {
public:
    std::int32_t index() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Written only when not empty.
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_index = 0;
    std::string m_name;
    std::string m_descriptor;
};

// A status information: the entries of an "fdt:StatusInformation" element.
using EnumeratorEntryList = com::Collection<std::shared_ptr<EnumeratorEntry>>;

} // namespace fdt
