#pragma once

#include <string>

#include "common/Attribute.h"
#include "common/Element.h"

namespace PandevCommand {

// One data field of a request or response, or the name of a parameter. A name whose first
// non-blank character is "$" stands for a constant data byte rather than a parameter.
class CXML_ParameterName : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
};

}  // namespace PandevCommand
