#pragma once
// The holder of one audit-trail value (the old or the new value of a parameter change).

#include "fdt/AuditTrailValue.h"

#include "com/Object.h"

#include <memory>

namespace fdt {

class AuditTrailValueHolder : public com::Object {
public:
    // Nothing until one is put.
    std::shared_ptr<AuditTrailValue> Value() const { return m_value; }
    void setValue(std::shared_ptr<AuditTrailValue> value) { m_value = std::move(value); }

private:
    std::shared_ptr<AuditTrailValue> m_value;
};

} // namespace fdt
