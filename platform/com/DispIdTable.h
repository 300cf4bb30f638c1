#pragma once
// The DISPIDs of a class's members: the numbers by which a late-bound caller that was compiled
// against the class's type library calls them. Each DISPID stands for one member of the class's
// by-name table (com::Dispatchable; a property's get and put share one), so a call by DISPID is
// the call by that member's name, with the same arguments, results and errors.
//
//   static const com::DispIdTable kIds = {{0x68030002, "MfrId"}, {0x60030005, "LoadSave_Initialize"}};
//   kIds.invoke(*bar, 0x60030005, args);

#include "com/Dispatchable.h"
#include "com/Variant.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com {

class DispIdTable {
public:
    // A DISPID given twice raises 5.
    DispIdTable(std::initializer_list<std::pair<int32_t, std::string_view>> members);

    // The member's name; nothing for a DISPID the class does not have.
    const std::string* name(int32_t dispId) const;
    // A method call, or a property get (no arguments); a DISPID the class lacks raises 438.
    Variant invoke(Dispatchable& object, int32_t dispId, std::vector<Variant>& args) const;
    Variant invoke(Dispatchable& object, int32_t dispId) const;
    // A property put.
    void invokePut(Dispatchable& object, int32_t dispId, const Variant& value) const;

private:
    const std::string& checkedName(int32_t dispId) const;

    std::unordered_map<int32_t, std::string> m_names;
};

} // namespace com
