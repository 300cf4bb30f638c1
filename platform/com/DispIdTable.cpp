/*
 * Looks up the member name behind a DISPID and hands the call to the object under that name. The
 * calls go through checkedName, so an unknown number raises before the object is reached. The map
 * is filled by the constructor and not changed by the methods here.
 */
#include "com/DispIdTable.h"

#include "com/Error.h"

namespace com {

DispIdTable::DispIdTable(std::initializer_list<std::pair<int32_t, std::string_view>> members) {
    // Names are copied, so the views need not outlive the constructor. Two numbers may share a
    // name.
    for (const auto& [dispId, name] : members)
        if (!m_names.emplace(dispId, std::string(name)).second)
            raise(err::InvalidProcedureCall, "DispIdTable", "DISPID " + std::to_string(dispId) + " given twice");
}

// The pointer leads into the map and must not outlive the table.
const std::string* DispIdTable::name(int32_t dispId) const {
    const auto it = m_names.find(dispId);
    return it == m_names.end() ? nullptr : &it->second;
}

const std::string& DispIdTable::checkedName(int32_t dispId) const {
    const std::string* found = name(dispId);
    if (!found)
        raise(err::MemberNotSupported, "DispIdTable", "No member has DISPID " + std::to_string(dispId));
    return *found;
}

Variant DispIdTable::invoke(Dispatchable& object, int32_t dispId, std::vector<Variant>& args) const {
    return object.invoke(checkedName(dispId), args);
}

Variant DispIdTable::invoke(Dispatchable& object, int32_t dispId) const {
    return object.invoke(checkedName(dispId));
}

void DispIdTable::invokePut(Dispatchable& object, int32_t dispId, const Variant& value) const {
    object.invokePut(checkedName(dispId), value);
}

} // namespace com
