#pragma once

#include <string>

#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ZEBPDParameterAccess {

// The root "Access": one Parameter per value read or written.
class CXML_Access : public models::Element {
public:
    using ParameterCollection = models::Children<CXML_Parameter>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The collection itself, created empty when absent.
    const ParameterCollection& Parameter() { return m_Parameter.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // Replaces the held collection; nothing drops it.
    void Parameter(ParameterCollection value) { m_Parameter.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::Children<CXML_Parameter> m_Parameter;
};

}  // namespace ZEBPDParameterAccess
