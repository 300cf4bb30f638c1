#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "PandevCommand/Fdt_commandType.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PandevCommand {

// One command definition: its identity (commandNumber, commandExtension), its kind, the
// attributes a queued request takes over, and its request and response.
class CXML_HARTCommand : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    int16_t commandNumber() const { return m_commandNumber.value; }
    const std::string& commandExtension() const { return m_commandExtension.value; }
    const std::string& commandComment() const { return m_commandComment.value; }
    const std::string& confirmationId() const { return m_confirmationId.value; }
    Fdt_commandType commandType() const { return CommandTypeFromText(m_commandType.value); }
    bool confirmation() const { return m_confirmation.value; }
    bool generateErrorMessage() const { return m_generateErrorMessage.value; }
    bool cyclic() const { return m_cyclic.value; }
    Fdt_entryPoint entryPoint() const { return EntryPointFromText(m_entryPoint.value); }
    int16_t progress() const { return m_progress.value; }
    int16_t commandPriority() const { return m_commandPriority.value; }
    // Whether the priority was read or put; an absent one is written as the default "100".
    bool commandPriorityDefined() const { return m_commandPriority.defined; }
    // The only Request (Response) held, or nothing when none or several are held.
    std::shared_ptr<CXML_Request> Request() { return m_Request.single(); }
    std::shared_ptr<CXML_Response> Response() { return m_Response.single(); }
    // Whether no Request (Response) is held at all: a command without bytes may leave it out,
    // which is not the same as holding several.
    bool RequestAbsent() { return m_Request.get()->Count() == 0; }
    bool ResponseAbsent() { return m_Response.get()->Count() == 0; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // A put outside 0 to 32767 raises overflow (6).
    void commandNumber(int16_t value) { m_commandNumber.put(value); }
    void commandExtension(std::string value) { m_commandExtension.put(std::move(value)); }
    void commandComment(std::string value) { m_commandComment.put(std::move(value)); }
    void confirmationId(std::string value) { m_confirmationId.put(std::move(value)); }
    void commandType(Fdt_commandType value) { m_commandType.put(CommandTypeToText(value)); }
    void confirmation(bool value) { m_confirmation.put(value); }
    void generateErrorMessage(bool value) { m_generateErrorMessage.put(value); }
    void cyclic(bool value) { m_cyclic.put(value); }
    void entryPoint(Fdt_entryPoint value) { m_entryPoint.put(EntryPointToText(value)); }
    void progress(int16_t value) { m_progress.put(value); }
    void commandPriority(int16_t value) { m_commandPriority.put(value); }
    // Replaces the held one when exactly one is held, else adds beside the others.
    void Request(std::shared_ptr<CXML_Request> value) { m_Request.putSingle(std::move(value)); }
    void Response(std::shared_ptr<CXML_Response> value) { m_Response.putSingle(std::move(value)); }

    // A new definition with the same attributes, each as defined or not, that shares this one's
    // Request and Response: a holder of definitions shared between owners gives an owner that
    // changes attributes its own definition.
    std::shared_ptr<CXML_HARTCommand> CopyWithSharedData() const;

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_commandType CommandTypeFromText(const std::string& text);
    static std::string CommandTypeToText(Fdt_commandType value);
    static Fdt_entryPoint EntryPointFromText(const std::string& text);
    static std::string EntryPointToText(Fdt_entryPoint value);

    models::TextAttribute m_nodeId;
    models::UnsignedInt16Attribute m_commandNumber;
    models::TextAttribute m_commandExtension;
    models::TextAttribute m_commandComment;
    models::TextAttribute m_confirmationId;
    models::TextAttribute m_commandType;
    models::BoolAttribute m_confirmation;
    models::BoolAttribute m_generateErrorMessage;
    models::BoolAttribute m_cyclic;
    models::TextAttribute m_entryPoint;
    models::ByteAttribute m_progress;
    models::ByteAttribute m_commandPriority;
    models::Children<CXML_Request> m_Request;
    models::Children<CXML_Response> m_Response;
};

}  // namespace PandevCommand
