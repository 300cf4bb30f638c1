/*
 * Holds one command of a parameter together with its responses. The command type is kept as text
 * and translated on each get and put, so a loaded text the enum does not know is still written
 * back as it came, while the getter reports fdt_commandType_Ndef. The layout links the private
 * attributes to their XML names.
 */
#pragma once

#include <cstdint>
#include <string>

#include "CommandArgs/CXML_Response.h"
#include "CommandArgs/Fdt_commandType.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace CommandArgs {

// One HART command that transfers the variable, and whether it reads or writes it (held as
// text).
class CXML_Commands : public models::Element {
public:
    using ResponseCollection = models::Children<CXML_Response>::CollectionPtr;

    int16_t commandNumber() const { return m_commandNumber.value; }
    Fdt_commandType commandType() const { return CommandTypeFromText(m_commandType.value); }
    // A new command already gives a usable collection here, so a caller can add a response without
    // a put first.
    const ResponseCollection& Response() { return m_Response.get(); }
    const std::string& commandExtension() const { return m_commandExtension.value; }

    // Extended HART commands included; a put outside 0 to 32767 raises overflow (6).
    void commandNumber(int16_t value) { m_commandNumber.put(value); }
    // A value without a text, such as 4, still counts as a put: the attribute is then written
    // empty.
    void commandType(Fdt_commandType value) { m_commandType.put(CommandTypeToText(value)); }
    void Response(ResponseCollection value) { m_Response.put(std::move(value)); }
    void commandExtension(std::string value) { m_commandExtension.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_commandType CommandTypeFromText(const std::string& text);
    static std::string CommandTypeToText(Fdt_commandType value);

    models::UnsignedInt16Attribute m_commandNumber;
    models::TextAttribute m_commandExtension;
    models::TextAttribute m_commandType;
    models::Children<CXML_Response> m_Response;
};

}  // namespace CommandArgs
