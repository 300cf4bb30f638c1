#pragma once
// The audit-trail record of one changed variable: its name and descriptor, the old and the new
// value. Written as "ParameterChange" with the attributes name and descriptor and the children
// "OldValue" and "NewValue".

#include "fdt/AuditTrailValueHolder.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class AuditTrailParameterChange : public com::Object, public xml::StorableElement {
public:
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
    // Nothing until one is put.
    std::shared_ptr<AuditTrailValueHolder> OldValue() const { return m_oldValue; }
    void setOldValue(std::shared_ptr<AuditTrailValueHolder> value) { m_oldValue = std::move(value); }
    std::shared_ptr<AuditTrailValueHolder> NewValue() const { return m_newValue; }
    void setNewValue(std::shared_ptr<AuditTrailValueHolder> value) { m_newValue = std::move(value); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_name;
    std::string m_descriptor;
    std::shared_ptr<AuditTrailValueHolder> m_oldValue;
    std::shared_ptr<AuditTrailValueHolder> m_newValue;
};

} // namespace fdt
