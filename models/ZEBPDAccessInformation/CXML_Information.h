#pragma once

#include <string>

#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ZEBPDAccessInformation {

// The root "Information": the variables a data-access client may reach, then the device
// functions.
class CXML_Information : public models::Element {
public:
    using ParameterCollection = models::Children<CXML_Parameter>::CollectionPtr;
    using DevFunctionCollection = models::Children<CXML_DevFunction>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The collections themselves, created empty when absent.
    const ParameterCollection& Parameter() { return m_Parameter.get(); }
    const DevFunctionCollection& DevFunction() { return m_DevFunction.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // Each replaces the held collection; nothing drops it.
    void Parameter(ParameterCollection value) { m_Parameter.put(std::move(value)); }
    void DevFunction(DevFunctionCollection value) { m_DevFunction.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::Children<CXML_Parameter> m_Parameter;
    models::Children<CXML_DevFunction> m_DevFunction;
};

}  // namespace ZEBPDAccessInformation
