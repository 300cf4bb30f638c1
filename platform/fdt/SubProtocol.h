#pragma once
// A sub-entry of a supported protocol: one number.

#include "com/Object.h"
#include "xml/StorableElement.h"

namespace fdt {

class SubProtocol : public com::Object, public xml::StorableElement {
public:
    double number() const { return m_number; }
    void setNumber(double number) { m_number = number; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    double m_number = 0;
};

} // namespace fdt
