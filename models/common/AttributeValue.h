#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Date.h"
#include "com/Variant.h"
#include "xml/Node.h"

namespace models {

// Reading an attribute into a member of each member type: the attribute's text converted by
// its XDR type through the typed-value table (errors, overflow included, reach the caller).
void readAttributeValue(std::string& member, const xml::Node& attribute, std::string_view xdrType);
void readAttributeValue(int16_t& member, const xml::Node& attribute, std::string_view xdrType);
void readAttributeValue(int32_t& member, const xml::Node& attribute, std::string_view xdrType);
void readAttributeValue(bool& member, const xml::Node& attribute, std::string_view xdrType);
void readAttributeValue(com::Date& member, const xml::Node& attribute, std::string_view xdrType);
void readAttributeValue(com::Variant& member, const xml::Node& attribute, std::string_view xdrType);

// The value handed to the writer for each member type.
inline com::Variant attributeValue(const std::string& v) { return com::Variant(v); }
inline com::Variant attributeValue(int16_t v) { return com::Variant(v); }
inline com::Variant attributeValue(int32_t v) { return com::Variant(v); }
inline com::Variant attributeValue(bool v) { return com::Variant(v); }
inline com::Variant attributeValue(const com::Date& v) { return com::Variant(v); }
inline com::Variant attributeValue(const com::Variant& v) { return v; }

}  // namespace models
