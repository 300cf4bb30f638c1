/*
 * Ties the members of a command to their XML names and translates its type between text and enum.
 * Both directions use one table, so a new type needs a single row here.
 */
#include "CommandArgs/CXML_Commands.h"

#include "common/EnumTable.h"
#include "common/LayoutBuilder.h"

namespace CommandArgs {

namespace {
// The undefined value has no row: unknown text reads as fdt_commandType_Ndef, and a value without
// a row becomes empty text.
const models::EnumTable kCommandTypes{{fdt_read, "read"}, {fdt_write, "write"}, {fdt_readWrite, "readWrite"}};
}

Fdt_commandType CXML_Commands::CommandTypeFromText(const std::string& text)
{
    return static_cast<Fdt_commandType>(kCommandTypes.fromText(text));
}

std::string CXML_Commands::CommandTypeToText(Fdt_commandType value) { return kCommandTypes.toText(value); }

const models::ElementLayout& CXML_Commands::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Commands>()
        .attribute<&CXML_Commands::m_commandNumber>("commandNumber", "ui1")
        .attribute<&CXML_Commands::m_commandExtension>("commandExtension", "string", "0")
        .attribute<&CXML_Commands::m_commandType>("commandType", "enumeration")
        .children<&CXML_Commands::m_Response>("Response")
        .build();
    return layout;
}

}  // namespace CommandArgs
