#pragma once
// A reference to a DTM variable by its name, as a channel names the variables of its range.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <string>

namespace fdt {

class VariableReference : public com::Object, public xml::StorableElement {
public:
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_name;
};

} // namespace fdt
