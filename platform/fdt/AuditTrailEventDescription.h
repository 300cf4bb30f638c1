#pragma once
// The description of an audit-trail event: its text, written as "Event" with the attribute
// description.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <string>

namespace fdt {

class AuditTrailEventDescription : public com::Object, public xml::StorableElement {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_text;
};

} // namespace fdt
