#pragma once

#include <string>

#include "CommandArgs/CXML_Parameter.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace CommandArgs {

// The root "Parameters": the DTM variables of one data set. Loading appends them without
// keys; the variable list of the core keys them by variable name itself.
class CXML_Parameters : public models::Element {
public:
    using ParameterCollection = models::Children<CXML_Parameter>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const ParameterCollection& Parameter() { return m_Parameter.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void Parameter(ParameterCollection value) { m_Parameter.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::Children<CXML_Parameter> m_Parameter;
};

}  // namespace CommandArgs
