#include "PandevTables/TableEntry.h"

#include "com/Conversions.h"

namespace PandevTables {

const com::DispatchTable& TableEntry::dispatchTable() const {
    // Users read rows by name too ("id", "Text"), so both properties are reachable late-bound.
    static const auto table =
        com::DispatchTableFor<TableEntry>()
            .property(
                "Text", [](TableEntry& e) { return com::Variant(e.text_); },
                [](TableEntry& e, const com::Variant& v) { e.text_ = com::CStr(v); })
            .property(
                "ID", [](TableEntry& e) { return com::Variant(e.id_); },
                [](TableEntry& e, const com::Variant& v) { e.id_ = com::CLng(v); });
    return table;
}

}  // namespace PandevTables
