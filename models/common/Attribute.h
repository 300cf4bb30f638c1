#pragma once

#include <cstdint>
#include <string>

#include "com/Date.h"
#include "com/Variant.h"

namespace models {

// One attribute member of an element class: its value and the presence flag that decides
// whether StoreElement writes it. The flag goes up when LoadElement finds the attribute or
// when the property is put; it is never lowered by a put.
template<class T>
struct Attribute {
    T value{};
    bool defined = false;

    void put(T v)
    {
        value = std::move(v);
        defined = true;
    }
};

using TextAttribute = Attribute<std::string>;      // "string", "id"; enumerations are held as text too
using Int16Attribute = Attribute<int16_t>;         // "ui1", "ui2", "int"
using Int32Attribute = Attribute<int32_t>;         // "ui4", "i4"
using BoolAttribute = Attribute<bool>;             // "boolean"
using DateAttribute = Attribute<com::Date>;        // "dateTime"
using VariantAttribute = Attribute<com::Variant>;  // "bin.base64": the typed value as held

}  // namespace models
