/*
 * Loads and stores the variables document at its root element. The constructor and the setter keep
 * m_variables from being null, so loading and storing use it unchecked.
 */
#include "fdt/VariablesDocument.h"

#include "fdt/ElementIo.h"

namespace fdt {

VariablesDocument::VariablesDocument() : m_variables(std::make_shared<DtmVariableList>()) {}

void VariablesDocument::setDtmVariables(std::shared_ptr<DtmVariableList> variables)
{
    m_variables = variables ? std::move(variables) : std::make_shared<DtmVariableList>();
}

void VariablesDocument::LoadElement(xml::Node node)
{
    io::read(node, "nodeId", m_nodeId);
    for (auto child : node.selectNodes("fdt:DtmVariable")) {
        auto variable = std::make_shared<DtmVariable>();
        variable->LoadElement(child);
        // The list is shared: whoever got it from DtmVariables earlier sees the loaded variables
        // too.
        m_variables->Add(std::move(variable));
    }
}

void VariablesDocument::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    if (!m_nodeId.empty())
        io::write(helper, node, "nodeId", m_nodeId);
    helper.CreateElements(node, "fdt:DtmVariable", *m_variables, "fdt");
}

} // namespace fdt
