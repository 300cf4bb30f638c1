#pragma once
// The holder of one audit-trail value (the old or the new value of a parameter change).

#include "fdt/AuditTrailValue.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class AuditTrailValueHolder : public com::Object, public xml::StorableElement {
public:
    // A holder with a new value object of that text and integer.
    static std::shared_ptr<AuditTrailValueHolder> Create(std::string text,
                                                         std::optional<std::int32_t> index = std::nullopt);

    // Nothing until one is put.
    std::shared_ptr<AuditTrailValue> Value() const { return m_value; }
    void setValue(std::shared_ptr<AuditTrailValue> value) { m_value = std::move(value); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<AuditTrailValue> m_value;
};

} // namespace fdt
