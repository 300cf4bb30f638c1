#pragma once
// A named list of DTM variables, as the variable list of the DTM hands its variables out: the
// list holds the variable objects themselves, not copies.
//
// A list may be handed out before its variables are made: the maker runs the first time anyone
// asks for them. A data set of a thousand variables that nobody reads then costs nothing.

#include "fdt/DtmVariable.h"

#include "com/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace fdt {

class VariableList : public com::Object {
public:
    using Maker = std::function<std::shared_ptr<DtmVariableList>()>;

    VariableList();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<DtmVariableList> DtmVariables() const;
    void setDtmVariables(std::shared_ptr<DtmVariableList> variables);
    // The variables are made by maker when first asked for (a maker answering nothing gives an
    // empty list).
    void deferDtmVariables(Maker maker);
    // Whether the variables are still to be made.
    bool deferred() const { return static_cast<bool>(m_maker); }

private:
    std::string m_name;
    mutable std::shared_ptr<DtmVariableList> m_variables;
    mutable Maker m_maker;
};

} // namespace fdt
