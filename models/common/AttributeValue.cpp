#include "common/AttributeValue.h"

namespace models {

void readAttributeValue(std::string& member, const xml::Node& attribute, std::string_view)
{
    member = attribute.text();
}

}  // namespace models
