#pragma once

#include <cstdint>
#include <span>

namespace PandevTables {

// The English tables compiled into the library (generated into BuiltInTablesData.cpp by
// tools/make_tables.py from the same data as the English tables files).
struct BuiltInRow {
    int32_t id;
    const char* text;
};

// Rows [first, first + count) of builtInRows() form table `number`, in table order.
struct BuiltInTable {
    int32_t number;
    uint32_t first;
    uint32_t count;
};

std::span<const BuiltInRow> builtInRows();
std::span<const BuiltInTable> builtInTables();

}  // namespace PandevTables
