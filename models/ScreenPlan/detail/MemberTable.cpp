/*
 * Overloads picked by the member's type convert a variant by VB's rules; a conversion that raises
 * leaves the member unchanged.
 */
#include "ScreenPlan/detail/MemberTable.h"

#include "com/Conversions.h"

namespace ScreenPlan::detail {

void fromVariant(const com::Variant& value, std::string& member)
{
    member = com::CStr(value);
}

void fromVariant(const com::Variant& value, int16_t& member)
{
    member = com::CInt(value);
}

void fromVariant(const com::Variant& value, int32_t& member)
{
    member = com::CLng(value);
}

void fromVariant(const com::Variant& value, bool& member)
{
    member = com::CBool(value);
}

// No conversion: the member takes over the value together with its type.
void fromVariant(const com::Variant& value, com::Variant& member)
{
    member = value;
}

}  // namespace ScreenPlan::detail
