#pragma once
// What the frame learns of one item open to single data access (a "DtmItemInfo" element of an
// item-list document): its id and name, data type, element count, descriptor, access rights and
// whether it is kept in the data set.

#include "fdt/Fdt_dataType.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>
#include <string>

namespace fdt {

class ItemInfo : public com::Object, public xml::StorableElement {
public:
    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Not written when undefined.
    Fdt_dataType dataType() const { return m_dataType; }
    void setDataType(Fdt_dataType dataType) { m_dataType = dataType; }
    // How many values the item holds (1: a single value); 0 means unknown and is not written.
    std::int32_t elementCount() const { return m_elementCount; }
    void setElementCount(std::int32_t count) { m_elementCount = count; }
    // Written only when not empty.
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
    bool readAccess() const { return m_readAccess; }
    void setReadAccess(bool readAccess) { m_readAccess = readAccess; }
    bool writeAccess() const { return m_writeAccess; }
    void setWriteAccess(bool writeAccess) { m_writeAccess = writeAccess; }
    bool persistent() const { return m_persistent; }
    void setPersistent(bool persistent) { m_persistent = persistent; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_id;
    std::string m_name;
    Fdt_dataType m_dataType = fdt_dataType_Ndef;
    std::int32_t m_elementCount = 0;
    std::string m_descriptor;
    bool m_readAccess = false;
    bool m_writeAccess = false;
    bool m_persistent = false;
};

} // namespace fdt
