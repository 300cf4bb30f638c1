#pragma once
// A value of an audit-trail record, as text.

#include "com/Object.h"

#include <string>

namespace fdt {

class AuditTrailValue : public com::Object {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
};

} // namespace fdt
