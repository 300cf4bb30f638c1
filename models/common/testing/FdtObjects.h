#pragma once

// FDT objects the tests of the access models build alike: a command as an enumerator entry and
// a variable holding a number.

#include <cstdint>
#include <memory>

#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/NumberData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"

namespace models::testing {

// The command number as the entry's name, its extension as the index.
inline std::shared_ptr<fdt::EnumeratorEntry> command(const char* number, int32_t extension = 0)
{
    auto entry = std::make_shared<fdt::EnumeratorEntry>();
    entry->setName(number);
    entry->setIndex(extension);
    return entry;
}

inline std::shared_ptr<fdt::DtmVariable> numberVariable(const char* name, double number, fdt::Fdt_dataType dataType,
                                                        bool readAccess = false)
{
    auto data = std::make_shared<fdt::NumberData>();
    data->setNumber(number);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(dataType);
    variant->setNumberData(data);
    auto value = std::make_shared<fdt::Value>();
    value->setReadAccess(readAccess);
    value->setXML_Variant(variant);
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(name);
    variable->setValue(value);
    return variable;
}

}  // namespace models::testing
