/*
 * Ties the fields of a response code to their XML names and converts its severity between enum and
 * text. The field holds the text, so the public getter and put each pass through one of the two
 * conversions here.
 */
#include "PandevCommand/CXML_CmdResponseCode.h"

#include "common/EnumTable.h"
#include "common/LayoutBuilder.h"

namespace PandevCommand {

namespace {
// Both directions use this one table, so a new severity needs just one more pair.
const models::EnumTable kResponseCodeTypes{{fdt_error, "error"}, {fdt_warning, "warning"}, {fdt_ok, "ok"}};
}

Fdt_responseCodeType CXML_CmdResponseCode::ResponseCodeTypeFromText(const std::string& text)
{
    return static_cast<Fdt_responseCodeType>(kResponseCodeTypes.fromText(text));
}

std::string CXML_CmdResponseCode::ResponseCodeTypeToText(Fdt_responseCodeType value)
{
    return kResponseCodeTypes.toText(value);
}

const models::ElementLayout& CXML_CmdResponseCode::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CmdResponseCode>()
        .attribute<&CXML_CmdResponseCode::m_nodeId>("nodeId", "id")
        .attribute<&CXML_CmdResponseCode::m_responseCodeNumber>("responseCodeNumber", "ui1")
        .attribute<&CXML_CmdResponseCode::m_responseCodeMessage>("responseCodeMessage", "string")
        .attribute<&CXML_CmdResponseCode::m_responseCodeType>("responseCodeType", "enumeration")
        .build();
    return layout;
}

}  // namespace PandevCommand
