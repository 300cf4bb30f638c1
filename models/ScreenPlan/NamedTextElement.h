#pragma once

#include <string>

#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace ScreenPlan {

// The shape that Label, TextBox and Comment share: a node id, a name and a text, no children.
class NamedTextElement : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
};

}  // namespace ScreenPlan
