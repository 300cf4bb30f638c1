#pragma once
// A protocol a device type supports: its protocol id and its sub-entries.

#include "fdt/SubProtocol.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

using SubProtocolList = com::Collection<std::shared_ptr<SubProtocol>>;

class Protocol : public com::Object, public xml::StorableElement {
public:
    Protocol();

    const std::string& protocolId() const { return m_protocolId; }
    void setProtocolId(std::string protocolId) { m_protocolId = std::move(protocolId); }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<SubProtocolList> SubProtocols() const { return m_subProtocols; }
    void setSubProtocols(std::shared_ptr<SubProtocolList> subProtocols);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_protocolId;
    std::shared_ptr<SubProtocolList> m_subProtocols;
};

} // namespace fdt
