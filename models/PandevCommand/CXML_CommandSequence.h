/*
 * Declares a sequence step as an element of four attributes, read and put through overloads of the
 * same name. The step holds only the number and extension of its command, not a pointer to the
 * definition.
 */
#pragma once

#include <cstdint>
#include <string>

#include "common/Attribute.h"
#include "common/Element.h"

namespace PandevCommand {

// One step of a command sequence, naming its command by number and extension.
class CXML_CommandSequence : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    int16_t commandNumber() const { return m_commandNumber.value; }
    const std::string& commandExtension() const { return m_commandExtension.value; }
    const std::string& commandComment() const { return m_commandComment.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // A put outside 0 to 255 raises overflow (6).
    void commandNumber(int16_t value) { m_commandNumber.put(value); }
    void commandExtension(std::string value) { m_commandExtension.put(std::move(value)); }
    void commandComment(std::string value) { m_commandComment.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    // One byte wide, while a command definition takes numbers up to 32767: a step can name command
    // 255, but putting 300 raises overflow.
    models::ByteAttribute m_commandNumber;
    models::TextAttribute m_commandExtension;
    models::TextAttribute m_commandComment;
};

}  // namespace PandevCommand
