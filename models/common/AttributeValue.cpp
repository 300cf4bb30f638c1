#include "common/AttributeValue.h"

#include "xml/TypedValue.h"

namespace models {

void readAttributeValue(std::string& member, const xml::Node& attribute, std::string_view)
{
    // Texts, ids and enumeration texts are taken exactly as they stand.
    member = attribute.text();
}

void readAttributeValue(int16_t& member, const xml::Node& attribute, std::string_view xdrType)
{
    member = xml::fromText(attribute.text(), xdrType).toInt16();
}

void readAttributeValue(int32_t& member, const xml::Node& attribute, std::string_view xdrType)
{
    member = xml::fromText(attribute.text(), xdrType).toInt32();
}

void readAttributeValue(bool& member, const xml::Node& attribute, std::string_view xdrType)
{
    member = xml::fromText(attribute.text(), xdrType).toBool();
}

void readAttributeValue(com::Date& member, const xml::Node& attribute, std::string_view xdrType)
{
    member = xml::fromText(attribute.text(), xdrType).toDate();
}

void readAttributeValue(com::Variant& member, const xml::Node& attribute, std::string_view xdrType)
{
    member = xml::fromText(attribute.text(), xdrType);
}

}  // namespace models
