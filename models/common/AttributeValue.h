#pragma once

#include <string>
#include <string_view>

#include "com/Variant.h"
#include "xml/TypedValue.h"

namespace models {

// Reading an attribute into a member: the attribute's text converted by its XDR type through the
// typed-value table, then to the member's type as VB converts (errors, overflow included, reach
// the caller). The writer takes com::Variant(member) the other way.
template<class T>
void readAttributeValue(T& member, std::string_view text, std::string_view xdrType)
{
    member = com::to<T>(xml::fromText(text, xdrType));
}

// Texts, ids and enumeration texts are taken exactly as they stand.
void readAttributeValue(std::string& member, std::string_view text, std::string_view xdrType);

}  // namespace models
