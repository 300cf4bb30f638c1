/*
 * Declares a response code as an element whose attributes are read and put through overloads of
 * the same name. A put goes through the attribute's own put, and the layout tells the base class
 * which XML attribute belongs to which field.
 */
#pragma once

#include <cstdint>
#include <string>

#include "PandevCommand/Fdt_responseCodeType.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace PandevCommand {

// One response code of a command: its number, its message and its severity (held as text).
class CXML_CmdResponseCode : public models::Element {
public:
    // The reference is to the held text itself: it shows later puts and ends with this object, so
    // copy it to keep it.
    const std::string& nodeId() const { return m_nodeId.value; }
    int16_t responseCodeNumber() const { return m_responseCodeNumber.value; }
    const std::string& responseCodeMessage() const { return m_responseCodeMessage.value; }
    Fdt_responseCodeType responseCodeType() const { return ResponseCodeTypeFromText(m_responseCodeType.value); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // A put outside 0 to 255 raises overflow (6).
    void responseCodeNumber(int16_t value) { m_responseCodeNumber.put(value); }
    void responseCodeMessage(std::string value) { m_responseCodeMessage.put(std::move(value)); }
    void responseCodeType(Fdt_responseCodeType value) { m_responseCodeType.put(ResponseCodeTypeToText(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_responseCodeType ResponseCodeTypeFromText(const std::string& text);
    static std::string ResponseCodeTypeToText(Fdt_responseCodeType value);

    models::TextAttribute m_nodeId;
    // The accessors use int16_t, which is wider than the field: 256 fits the argument but its put
    // raises overflow.
    models::ByteAttribute m_responseCodeNumber;
    models::TextAttribute m_responseCodeMessage;
    models::TextAttribute m_responseCodeType;
};

}  // namespace PandevCommand
