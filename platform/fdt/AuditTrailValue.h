#pragma once
// A value of an audit-trail record: its text and, when the variable has one, its integer
// attribute. Written as "Value" with the attributes text and index.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fdt {

class AuditTrailValue : public com::Object, public xml::StorableElement {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    // None until one is put; written only when there is one.
    std::optional<std::int32_t> index() const { return m_index; }
    void setIndex(std::optional<std::int32_t> index) { m_index = index; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_text;
    std::optional<std::int32_t> m_index;
};

} // namespace fdt
