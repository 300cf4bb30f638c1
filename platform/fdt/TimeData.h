#pragma once
// The value object of the date and time data types: one date value (a time of day alone is a
// date on day 0).

#include "com/Date.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

namespace fdt {

class TimeData : public com::Object, public xml::StorableElement {
public:
    com::Date time() const { return m_time; }
    void setTime(com::Date time) { m_time = time; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    com::Date m_time;
};

} // namespace fdt
