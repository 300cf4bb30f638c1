#include "PandevCommand/CXML_FDT.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

void CXML_FDT::AddLoadedParameter(std::shared_ptr<CXML_CmdParameter> parameter)
{
    // Requests and responses find a parameter by its name alone, so one that has no single
    // name, has an empty one or repeats an earlier one is left out and the load goes on.
    const std::shared_ptr<CXML_ParameterName> name = parameter->ParameterName();
    if (!name || name->name().empty()) {
        return;
    }
    const CmdParameterCollection& parameters = m_CmdParameter.get();
    if (parameters->Exists(name->name())) {
        m_repeatedParameterNames.push_back(name->name());
        return;
    }
    parameters->Add(std::move(parameter), name->name());
}

const models::ElementLayout& CXML_FDT::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_FDT>()
        .attribute<&CXML_FDT::m_nodeId>("nodeId", "id")
        .children<&CXML_FDT::m_DtmDeviceType>("fdt:DtmDeviceType", "fdt")
        .attribute<&CXML_FDT::m_deviceComment>("deviceComment", "string")
        .attribute<&CXML_FDT::m_hartRevision>("hartRevision", "string")
        .children<&CXML_FDT::m_HARTCommand>("HARTCommand")
        .children<&CXML_FDT::m_HARTSequence>("HARTSequence")
        .children<&CXML_FDT::m_CmdParameter, &CXML_FDT::AddLoadedParameter>("CmdParameter")
        .build();
    return layout;
}

}  // namespace PandevCommand
