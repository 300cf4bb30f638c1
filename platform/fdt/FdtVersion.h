#pragma once
// The FDT version a DTM implements (an "fdt:FDTVersion" element): major and minor number.

#include "com/Object.h"
#include "xml/StorableElement.h"

namespace fdt {

class FdtVersion : public com::Object, public xml::StorableElement {
public:
    double major() const { return m_major; }
    void setMajor(double major) { m_major = major; }
    double minor() const { return m_minor; }
    void setMinor(double minor) { m_minor = minor; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    double m_major = 0;
    double m_minor = 0;
};

} // namespace fdt
