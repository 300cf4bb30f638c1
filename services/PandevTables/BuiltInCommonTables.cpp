/*
 * Answers table queries from rows compiled into the library: a linear search finds the table's
 * span in the one shared row array, which Table copies into items and TableIndex searches in
 * place.
 */
#include "PandevTables/BuiltInCommonTables.h"

#include "PandevTables/BuiltInTablesData.h"

#include "com/Error.h"

#include <limits>

namespace PandevTables {
namespace {

std::span<const BuiltInRow> rowsOf(int32_t table) {
    for (const BuiltInTable& t : builtInTables()) {
        if (t.number == table)
            return builtInRows().subspan(t.first, t.count);
    }
    // An unknown number gives an empty span, hence no items from Table and 0 from TableIndex.
    return {};
}

}  // namespace

void BuiltInCommonTables::Initialize(std::shared_ptr<ResourceLanguages>) {
    // One language only: nothing to choose.
}

std::vector<CommonTablesItem> BuiltInCommonTables::Table(int32_t table) {
    std::vector<CommonTablesItem> items;
    const auto rows = rowsOf(table);
    items.reserve(rows.size());
    for (const BuiltInRow& row : rows)
        items.push_back({row.text, row.id});
    return items;
}

int16_t BuiltInCommonTables::TableIndex(int32_t table, int32_t code) {
    const auto rows = rowsOf(table);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == code) {
            // 32767 is the last position that fits; a later one raises instead of wrapping to a
            // negative index.
            if (i > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
                com::raise(com::err::Overflow, "PandevTables.Server");
            return static_cast<int16_t>(i);
        }
    }
    return 0;
}

}  // namespace PandevTables
