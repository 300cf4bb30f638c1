#include "fdt/VariableList.h"

#include <utility>

namespace fdt {

VariableList::VariableList() : m_variables(std::make_shared<DtmVariableList>()) {}

std::shared_ptr<DtmVariableList> VariableList::DtmVariables() const
{
    if (m_maker) {
        // Taken out first: a maker that asks its own list again gets the empty one, not itself.
        const Maker maker = std::exchange(m_maker, nullptr);
        if (auto made = maker())
            m_variables = std::move(made);
    }
    return m_variables;
}

void VariableList::setDtmVariables(std::shared_ptr<DtmVariableList> variables)
{
    m_maker = nullptr;
    m_variables = variables ? std::move(variables) : std::make_shared<DtmVariableList>();
}

void VariableList::deferDtmVariables(Maker maker)
{
    m_variables = std::make_shared<DtmVariableList>();
    m_maker = std::move(maker);
}

} // namespace fdt
