#pragma once

#include <cstdint>
#include <string>

#include "common/Attribute.h"
#include "common/Element.h"

namespace CommandArgs {

// One response entry of a command that transfers a variable.
class CXML_Response : public models::Element {
public:
    int16_t responseId() const { return m_responseId.value; }
    const std::string& responseText() const { return m_responseText.value; }

    // A put outside 0 to 255 raises overflow (6).
    void responseId(int16_t value) { m_responseId.put(value); }
    void responseText(std::string value) { m_responseText.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::ByteAttribute m_responseId;
    models::TextAttribute m_responseText;
};

}  // namespace CommandArgs
