#include "common/AttributeValue.h"

namespace models {

void readAttributeValue(std::string& member, std::string_view text, std::string_view)
{
    member.assign(text);
}

}  // namespace models
