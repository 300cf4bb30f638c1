#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_HARTSequence.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "fdt/DtmDeviceType.h"

namespace PandevCommand {

// The root "FDT" of a command-definition document: the device type, the commands, the
// command sequences and the parameters that the commands' data fields name.
class CXML_FDT : public models::Element {
public:
    using HARTCommandCollection = models::Children<CXML_HARTCommand>::CollectionPtr;
    using HARTSequenceCollection = models::Children<CXML_HARTSequence>::CollectionPtr;
    using CmdParameterCollection = models::Children<CXML_CmdParameter>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The only device type held, or nothing when none or several are held.
    std::shared_ptr<fdt::DtmDeviceType> DtmDeviceType() { return m_DtmDeviceType.single(); }
    const std::string& deviceComment() const { return m_deviceComment.value; }
    const std::string& hartRevision() const { return m_hartRevision.value; }
    const HARTCommandCollection& HARTCommand() { return m_HARTCommand.get(); }
    const HARTSequenceCollection& HARTSequence() { return m_HARTSequence.get(); }
    // Loading keys each parameter by its name (compared without case); callers that add
    // parameters themselves give whatever key they like.
    const CmdParameterCollection& CmdParameter() { return m_CmdParameter.get(); }
    // The names of the parameters that loading left out because an earlier parameter has the
    // same name, in the document's order: an editor that writes the document again would lose them.
    const std::vector<std::string>& RepeatedParameterNames() const { return m_repeatedParameterNames; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void DtmDeviceType(std::shared_ptr<fdt::DtmDeviceType> value) { m_DtmDeviceType.putSingle(std::move(value)); }
    void deviceComment(std::string value) { m_deviceComment.put(std::move(value)); }
    void hartRevision(std::string value) { m_hartRevision.put(std::move(value)); }
    void HARTCommand(HARTCommandCollection value) { m_HARTCommand.put(std::move(value)); }
    void HARTSequence(HARTSequenceCollection value) { m_HARTSequence.put(std::move(value)); }
    void CmdParameter(CmdParameterCollection value) { m_CmdParameter.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    void AddLoadedParameter(std::shared_ptr<CXML_CmdParameter> parameter);

    models::TextAttribute m_nodeId;
    models::Children<fdt::DtmDeviceType> m_DtmDeviceType;
    models::TextAttribute m_deviceComment;
    models::TextAttribute m_hartRevision;
    models::Children<CXML_HARTCommand> m_HARTCommand;
    models::Children<CXML_HARTSequence> m_HARTSequence;
    models::Children<CXML_CmdParameter> m_CmdParameter;
    std::vector<std::string> m_repeatedParameterNames;
};

}  // namespace PandevCommand
