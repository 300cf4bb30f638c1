#pragma once
// Name, vendor, version and date of a DTM or a device type, with its two flags.

#include "com/Date.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <string>

namespace fdt {

class VersionInformation : public com::Object, public xml::StorableElement {
public:
    bool supported() const { return m_supported; }
    void setSupported(bool supported) { m_supported = supported; }
    bool obsolete() const { return m_obsolete; }
    void setObsolete(bool obsolete) { m_obsolete = obsolete; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& vendor() const { return m_vendor; }
    void setVendor(std::string vendor) { m_vendor = std::move(vendor); }
    const std::string& version() const { return m_version; }
    void setVersion(std::string version) { m_version = std::move(version); }
    // Day 0 means no date and is not written.
    com::Date date() const { return m_date; }
    void setDate(com::Date date) { m_date = date; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    bool m_supported = false;
    bool m_obsolete = false;
    std::string m_name;
    std::string m_vendor;
    std::string m_version;
    com::Date m_date;
};

} // namespace fdt
