/*
 * Carries four independent texts with a getter and a setter for each. Nothing here checks or
 * converts the value, so turning it into a number is left to whoever reads it. The setters take
 * their string by value and move it on, which spares a copy when the caller passes a temporary.
 */
#pragma once

#include <string>

#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace ScreenPlan {

// One request value of a button's command: text names the DTM variable, value is its value
// as text.
class CXML_CmdParam : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    // The inner value is the attribute's own field, not this method.
    const std::string& value() const { return m_value.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void value(std::string value) { m_value.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    models::TextAttribute m_value;
};

}  // namespace ScreenPlan
