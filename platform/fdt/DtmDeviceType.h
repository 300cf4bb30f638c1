#pragma once
// A device type a DTM supports (an "fdt:DtmDeviceType" element): its two flags, manufacturer and
// device type ids, its text, its version information, its languages and its protocols.

#include "fdt/Language.h"
#include "fdt/Protocol.h"
#include "fdt/VersionInformation.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace fdt {

using LanguageList = com::Collection<std::shared_ptr<Language>>;
using ProtocolList = com::Collection<std::shared_ptr<Protocol>>;

class DtmDeviceType : public com::Object, public xml::StorableElement {
public:
    DtmDeviceType();

    bool supported() const { return m_supported; }
    void setSupported(bool supported) { m_supported = supported; }
    bool obsolete() const { return m_obsolete; }
    void setObsolete(bool obsolete) { m_obsolete = obsolete; }
    std::int32_t manufacturerId() const { return m_manufacturerId; }
    void setManufacturerId(std::int32_t manufacturerId) { m_manufacturerId = manufacturerId; }
    std::int32_t deviceTypeId() const { return m_deviceTypeId; }
    void setDeviceTypeId(std::int32_t deviceTypeId) { m_deviceTypeId = deviceTypeId; }
    // The element's node id: written back only when one was loaded or put, so a file that
    // names none gets none and one that names it keeps it.
    const std::optional<std::string>& nodeId() const { return m_nodeId; }
    void setNodeId(std::optional<std::string> nodeId) { m_nodeId = std::move(nodeId); }
    // Written only when not empty.
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Nothing until one is put or loaded; a put keeps the object itself, not a copy.
    std::shared_ptr<fdt::VersionInformation> VersionInformation() const { return m_versionInformation; }
    void setVersionInformation(std::shared_ptr<fdt::VersionInformation> versionInformation)
    {
        m_versionInformation = std::move(versionInformation);
    }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<LanguageList> SupportedLanguages() const { return m_supportedLanguages; }
    void setSupportedLanguages(std::shared_ptr<LanguageList> languages);
    std::shared_ptr<ProtocolList> Protocols() const { return m_protocols; }
    void setProtocols(std::shared_ptr<ProtocolList> protocols);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    bool m_supported = false;
    bool m_obsolete = false;
    std::int32_t m_manufacturerId = 0;
    std::int32_t m_deviceTypeId = 0;
    std::optional<std::string> m_nodeId;
    std::string m_name;
    std::shared_ptr<fdt::VersionInformation> m_versionInformation;
    std::shared_ptr<LanguageList> m_supportedLanguages;
    std::shared_ptr<ProtocolList> m_protocols;
};

} // namespace fdt
