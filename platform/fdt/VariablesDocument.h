#pragma once
// The variables document: a node id ("REQUIRED" for variables to read, write or apply,
// "CHANGED" for changed ones) and the variables, one "fdt:DtmVariable" element each below the
// root "Variables". VariablesConverter turns it into text and back.

#include "fdt/DtmVariable.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class VariablesDocument : public com::Object, public xml::StorableElement {
public:
    VariablesDocument();

    // Written only when not empty.
    const std::string& nodeId() const { return m_nodeId; }
    void setNodeId(std::string nodeId) { m_nodeId = std::move(nodeId); }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<DtmVariableList> DtmVariables() const { return m_variables; }
    void setDtmVariables(std::shared_ptr<DtmVariableList> variables);

    // On the root element "Variables"; loading appends the variables to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_nodeId;
    std::shared_ptr<DtmVariableList> m_variables;
};

} // namespace fdt
