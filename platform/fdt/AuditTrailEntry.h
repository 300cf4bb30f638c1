#pragma once
// One entry of an audit-trail document: an action text with either a parameter-change record or
// an event description. Written as "AuditTrailEntry" with the attribute actionText (when not
// empty) and a "ParameterChange" or "Event" child.

#include "fdt/AuditTrailEventDescription.h"
#include "fdt/AuditTrailParameterChange.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class AuditTrailEntry : public com::Object, public xml::StorableElement {
public:
    const std::string& actionText() const { return m_actionText; }
    void setActionText(std::string actionText) { m_actionText = std::move(actionText); }
    // Nothing until one is put.
    std::shared_ptr<AuditTrailParameterChange> ParameterChange() const { return m_parameterChange; }
    void setParameterChange(std::shared_ptr<AuditTrailParameterChange> change) { m_parameterChange = std::move(change); }
    std::shared_ptr<AuditTrailEventDescription> EventDescription() const { return m_eventDescription; }
    void setEventDescription(std::shared_ptr<AuditTrailEventDescription> description) {
        m_eventDescription = std::move(description);
    }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_actionText;
    std::shared_ptr<AuditTrailParameterChange> m_parameterChange;
    std::shared_ptr<AuditTrailEventDescription> m_eventDescription;
};

} // namespace fdt
