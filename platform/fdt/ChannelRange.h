#pragma once
// One range of a channel: the variables that hold its lower and upper range value and its unit.
// Written as "Range" with the children "LowerRange", "UpperRange" and "Unit".

#include "fdt/VariableReference.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class ChannelRange : public com::Object, public xml::StorableElement {
public:
    // Nothing until one is put.
    std::shared_ptr<VariableReference> LowerRange() const { return m_lowerRange; }
    void setLowerRange(std::shared_ptr<VariableReference> reference) { m_lowerRange = std::move(reference); }
    std::shared_ptr<VariableReference> UpperRange() const { return m_upperRange; }
    void setUpperRange(std::shared_ptr<VariableReference> reference) { m_upperRange = std::move(reference); }
    std::shared_ptr<VariableReference> Unit() const { return m_unit; }
    void setUnit(std::shared_ptr<VariableReference> reference) { m_unit = std::move(reference); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<VariableReference> m_lowerRange;
    std::shared_ptr<VariableReference> m_upperRange;
    std::shared_ptr<VariableReference> m_unit;
};

} // namespace fdt
