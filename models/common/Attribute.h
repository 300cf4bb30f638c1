#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "com/Date.h"
#include "com/Error.h"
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

// An integer attribute whose XDR type holds less than its member (a "ui1" in a 16-bit member,
// an unsigned type that has no negative half): a put outside Min..Max raises overflow (6), as
// the typed value refuses it, and leaves value and flag as they were. So the element never
// holds a number that its schema refuses when the written document is loaded again.
template<class T, T Min, T Max>
struct BoundedAttribute : Attribute<T> {
    void put(T v)
    {
        if (v < Min || v > Max) {
            com::raise(com::err::Overflow);
        }
        Attribute<T>::put(v);
    }
};

using TextAttribute = Attribute<std::string>;      // "string", "id"; enumerations are held as text too
// A 16-bit member whose schema type admits the member's whole range: "int", and the "ui2"
// attributes whose negative values are real (positions, limits), widened in the schema.
using Int16Attribute = Attribute<int16_t>;
// "ui1": 0 to 255.
using ByteAttribute = BoundedAttribute<int16_t, 0, 255>;
// "ui2" (and a "ui1" command number that holds extended commands): 0 to 32767.
using UnsignedInt16Attribute = BoundedAttribute<int16_t, 0, std::numeric_limits<int16_t>::max()>;
// "i4", and the "ui4" attributes widened in the schema (positions and sizes).
using Int32Attribute = Attribute<int32_t>;
// "ui4": 0 to 2147483647.
using UnsignedInt32Attribute = BoundedAttribute<int32_t, 0, std::numeric_limits<int32_t>::max()>;
using BoolAttribute = Attribute<bool>;             // "boolean"
using DateAttribute = Attribute<com::Date>;        // "dateTime"
using VariantAttribute = Attribute<com::Variant>;  // "bin.base64": the typed value as held

}  // namespace models
