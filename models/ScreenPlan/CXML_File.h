#pragma once

#include <string>

#include "com/Dispatchable.h"
#include "com/Variant.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace ScreenPlan {

// A picture embedded in the document; data holds its bytes, written in Base64.
class CXML_File : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& mime_type() const { return m_mime_type.value; }
    // A copy of what is held; empty until loaded or put.
    com::Variant data() const { return m_data.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void mime_type(std::string value) { m_mime_type.put(std::move(value)); }
    void data(com::Variant value) { m_data.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_mime_type;
    models::VariantAttribute m_data;
};

}  // namespace ScreenPlan
