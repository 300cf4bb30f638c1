#pragma once
// The device part of a data set: the device's tag with two flags, its variables and its bus
// address. Written as "DtmParameter" with the attributes tag, readAccess and writeAccess, a
// "Variables" child holding one "fdt:DtmVariable" per variable and a "BusAddress" child holding
// the "HARTAddress".

#include "fdt/HartAddress.h"
#include "fdt/VariableList.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class DtmParameter : public com::Object, public xml::StorableElement {
public:
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool readAccess() const { return m_readAccess; }
    void setReadAccess(bool readAccess) { m_readAccess = readAccess; }
    bool writeAccess() const { return m_writeAccess; }
    void setWriteAccess(bool writeAccess) { m_writeAccess = writeAccess; }
    // Nothing until one is put or loaded; the list keeps the variable objects themselves.
    std::shared_ptr<VariableList> Variables() const { return m_variables; }
    void setVariables(std::shared_ptr<VariableList> variables) { m_variables = std::move(variables); }
    std::shared_ptr<HartAddress> BusAddress() const { return m_busAddress; }
    void setBusAddress(std::shared_ptr<HartAddress> address) { m_busAddress = std::move(address); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_tag;
    bool m_readAccess = false;
    bool m_writeAccess = false;
    std::shared_ptr<VariableList> m_variables;
    std::shared_ptr<HartAddress> m_busAddress;
};

} // namespace fdt
