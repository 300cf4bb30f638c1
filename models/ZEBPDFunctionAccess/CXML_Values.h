#pragma once

#include <string>

#include "ZEBPDFunctionAccess/CXML_DevFunction.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ZEBPDFunctionAccess {

// The root "Values": one DevFunction per device function to execute.
class CXML_Values : public models::Element {
public:
    using DevFunctionCollection = models::Children<CXML_DevFunction>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The collection itself, created empty when absent.
    const DevFunctionCollection& DevFunction() { return m_DevFunction.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // Replaces the held collection; nothing drops it.
    void DevFunction(DevFunctionCollection value) { m_DevFunction.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::Children<CXML_DevFunction> m_DevFunction;
};

}  // namespace ZEBPDFunctionAccess
