#include "fdt/VariableList.h"

namespace fdt {

VariableList::VariableList() : m_variables(std::make_shared<DtmVariableList>()) {}

void VariableList::setDtmVariables(std::shared_ptr<DtmVariableList> variables)
{
    m_variables = variables ? std::move(variables) : std::make_shared<DtmVariableList>();
}

} // namespace fdt
