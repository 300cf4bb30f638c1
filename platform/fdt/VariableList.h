#pragma once
// A named list of DTM variables, as the variable list of the DTM hands its variables out: the
// list holds the variable objects themselves, not copies.

#include "fdt/DtmVariable.h"

#include "com/Object.h"

#include <memory>
#include <string>

namespace fdt {

class VariableList : public com::Object {
public:
    VariableList();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<DtmVariableList> DtmVariables() const { return m_variables; }
    void setDtmVariables(std::shared_ptr<DtmVariableList> variables);

private:
    std::string m_name;
    std::shared_ptr<DtmVariableList> m_variables;
};

} // namespace fdt
