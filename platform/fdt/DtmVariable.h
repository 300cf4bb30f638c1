#pragma once
// A DTM variable (an "fdt:DtmVariable" element): name, descriptor, an integer attribute, its value
// and the status information that came with it. The helpers of the DTM core create, read, write
// and compare variables; this class only holds and renders them.

#include "fdt/EnumeratorEntry.h"
#include "fdt/Value.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fdt {

class DtmVariable : public com::Object, public xml::StorableElement {
public:
    DtmVariable();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Written only when not empty.
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
    // The variable's integer attribute; 0 means none and is not written.
    std::int32_t index() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }
    // Nothing until one is put or loaded.
    std::shared_ptr<fdt::Value> Value() const { return m_value; }
    void setValue(std::shared_ptr<fdt::Value> value) { m_value = std::move(value); }
    // Never nothing: a new variable holds an empty list, and putting nothing puts an empty one.
    std::shared_ptr<EnumeratorEntryList> StatusInformation() const;
    void setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation);
    // The list when one was made, without making one (a variable that never held a status).
    const EnumeratorEntryList* statusInformationIfMade() const { return m_statusInformation.get(); }

    // Loading keeps what the element does not carry and appends status entries to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_name;
    std::string m_descriptor;
    std::int32_t m_index = 0;
    std::shared_ptr<fdt::Value> m_value;
    // Made when first asked for: most variables never hold a status, and a data set holds
    // thousands of variables.
    mutable std::shared_ptr<EnumeratorEntryList> m_statusInformation;
};

} // namespace fdt

namespace fdt {

using DtmVariableList = com::Collection<std::shared_ptr<DtmVariable>>;

} // namespace fdt
