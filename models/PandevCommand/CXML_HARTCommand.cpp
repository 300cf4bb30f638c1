/*
 * Ties the fields of a command definition to their XML names, converts its two enumerations and
 * makes copies that share request and response. Kind and entry point are held as text, so the
 * getters convert on each read and the puts before storing. The enum tables, the copy and the
 * layout each list their items by hand and have to be kept in step with the class.
 */
#include "PandevCommand/CXML_HARTCommand.h"

#include "common/EnumTable.h"
#include "common/LayoutBuilder.h"

namespace PandevCommand {

namespace {
// Each table serves both directions, so the text written for a value is the one recognised on
// reading.
const models::EnumTable kCommandTypes{{fdt_read, "read"}, {fdt_write, "write"}, {fdt_action, "action"}};
const models::EnumTable kEntryPoints{
    {fdt_first, "first"}, {fdt_intermediate, "intermediate"}, {fdt_last, "last"}, {fdt_only, "only"}};
}  // namespace

Fdt_commandType CXML_HARTCommand::CommandTypeFromText(const std::string& text)
{
    return static_cast<Fdt_commandType>(kCommandTypes.fromText(text));
}

std::string CXML_HARTCommand::CommandTypeToText(Fdt_commandType value) { return kCommandTypes.toText(value); }

Fdt_entryPoint CXML_HARTCommand::EntryPointFromText(const std::string& text)
{
    return static_cast<Fdt_entryPoint>(kEntryPoints.fromText(text));
}

std::string CXML_HARTCommand::EntryPointToText(Fdt_entryPoint value) { return kEntryPoints.toText(value); }

std::shared_ptr<CXML_HARTCommand> CXML_HARTCommand::CopyWithSharedData() const
{
    // The attribute objects are assigned whole, which carries the defined flag along with the
    // value. Going through the puts would mark absent attributes as defined. A field added to the
    // class has to be added here too, or the copy silently keeps its initial value.
    auto copy = std::make_shared<CXML_HARTCommand>();
    copy->m_nodeId = m_nodeId;
    copy->m_commandNumber = m_commandNumber;
    copy->m_commandExtension = m_commandExtension;
    copy->m_commandComment = m_commandComment;
    copy->m_confirmationId = m_confirmationId;
    copy->m_commandType = m_commandType;
    copy->m_confirmation = m_confirmation;
    copy->m_generateErrorMessage = m_generateErrorMessage;
    copy->m_cyclic = m_cyclic;
    copy->m_entryPoint = m_entryPoint;
    copy->m_progress = m_progress;
    copy->m_commandPriority = m_commandPriority;
    // Request and response are shared, not cloned: a change made inside the request through the
    // copy is seen through the original as well.
    copy->m_Request = m_Request;
    copy->m_Response = m_Response;
    return copy;
}

const models::ElementLayout& CXML_HARTCommand::layout() const
{
    // The third text is the default for an absent attribute, so a priority never put is written as
    // "100". The default "only" has to stay one of the texts in kEntryPoints.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_HARTCommand>()
        .attribute<&CXML_HARTCommand::m_nodeId>("nodeId", "id")
        .attribute<&CXML_HARTCommand::m_commandNumber>("commandNumber", "ui2")
        .attribute<&CXML_HARTCommand::m_commandExtension>("commandExtension", "string", "0")
        .attribute<&CXML_HARTCommand::m_commandComment>("commandComment", "string")
        .attribute<&CXML_HARTCommand::m_confirmationId>("confirmationId", "string")
        .attribute<&CXML_HARTCommand::m_commandType>("commandType", "enumeration")
        .attribute<&CXML_HARTCommand::m_confirmation>("confirmation", "boolean", "1")
        .attribute<&CXML_HARTCommand::m_generateErrorMessage>("generateErrorMessage", "boolean", "1")
        .attribute<&CXML_HARTCommand::m_cyclic>("cyclic", "boolean", "0")
        .attribute<&CXML_HARTCommand::m_entryPoint>("entryPoint", "enumeration", "only")
        .attribute<&CXML_HARTCommand::m_progress>("progress", "ui1")
        .attribute<&CXML_HARTCommand::m_commandPriority>("commandPriority", "ui1", "100")
        .children<&CXML_HARTCommand::m_Request>("Request")
        .children<&CXML_HARTCommand::m_Response>("Response")
        .build();
    return layout;
}

}  // namespace PandevCommand
