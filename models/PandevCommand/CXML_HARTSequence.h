/*
 * Holds three text attributes and a list of child steps, which the layout() override describes to
 * the base element; each getter shares its name with a setter and is told apart from it by the
 * parameter.
 */
#pragma once

#include <string>

#include "PandevCommand/CXML_CommandSequence.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PandevCommand {

// A named, ordered list of commands.
class CXML_HARTSequence : public models::Element {
public:
    using CommandSequenceCollection = models::Children<CXML_CommandSequence>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& sequenceName() const { return m_sequenceName.value; }
    const std::string& sequenceComment() const { return m_sequenceComment.value; }
    // Not const, unlike the three text getters: code that needs the steps has to hold a non-const
    // sequence.
    const CommandSequenceCollection& CommandSequence() { return m_CommandSequence.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void sequenceName(std::string value) { m_sequenceName.put(std::move(value)); }
    void sequenceComment(std::string value) { m_sequenceComment.put(std::move(value)); }
    void CommandSequence(CommandSequenceCollection value) { m_CommandSequence.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_sequenceName;
    models::TextAttribute m_sequenceComment;
    models::Children<CXML_CommandSequence> m_CommandSequence;
};

}  // namespace PandevCommand
