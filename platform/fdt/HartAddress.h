#pragma once
// The HART bus address of a device in its data set: the polling address with two flags.
// Written as "HARTAddress" with the attributes pollingAddress, readAccess and writeAccess.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>

namespace fdt {

class HartAddress : public com::Object, public xml::StorableElement {
public:
    std::int32_t pollingAddress() const { return m_pollingAddress; }
    void setPollingAddress(std::int32_t address) { m_pollingAddress = address; }
    bool readAccess() const { return m_readAccess; }
    void setReadAccess(bool readAccess) { m_readAccess = readAccess; }
    bool writeAccess() const { return m_writeAccess; }
    void setWriteAccess(bool writeAccess) { m_writeAccess = writeAccess; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_pollingAddress = 0;
    bool m_readAccess = false;
    bool m_writeAccess = false;
};

} // namespace fdt
