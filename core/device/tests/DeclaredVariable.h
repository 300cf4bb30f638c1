#pragma once
// A variable as a client may hand it: any data type declared over the value it holds.

#include "com/Conversions.h"
#include "com/Variant.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/NumberData.h"
#include "fdt/StringData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"

#include <memory>
#include <string>

namespace PandevDtm::test {

// A variable of the declared data type whose value object holds the value as it is: a number as
// a number, a text as a text, and nothing else.
inline std::shared_ptr<fdt::DtmVariable> declaredVariable(const std::string& name, fdt::Fdt_dataType declared,
                                                          const com::Variant& value) {
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(declared);
    if (value.type() == com::VarType::String) {
        auto text = std::make_shared<fdt::StringData>();
        text->setText(value.toString());
        variant->setStringData(std::move(text));
    } else {
        auto number = std::make_shared<fdt::NumberData>();
        number->setNumber(com::CDbl(value));
        variant->setNumberData(std::move(number));
    }
    auto holder = std::make_shared<fdt::Value>();
    holder->setReadAccess(true);
    holder->setWriteAccess(true);
    holder->setXML_Variant(std::move(variant));
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(name);
    variable->setValue(std::move(holder));
    return variable;
}

} // namespace PandevDtm::test
