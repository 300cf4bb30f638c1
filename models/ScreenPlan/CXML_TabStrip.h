/*
 * Joins a tab's texts to the one control container that holds its content. Typed and late-bound
 * access share the same members.
 */
#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_Control.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// One tab of a screen's tab strip: name is the tab's key, text its caption.
class CXML_TabStrip : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    // Null until a control has been put, so check it before going on to the controls inside.
    std::shared_ptr<CXML_Control> Control() { return m_Control.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    // Replaces the control held before. The tab shares ownership with the caller, so the control
    // can still be filled after it is put here.
    void Control(std::shared_ptr<CXML_Control> value) { m_Control.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    models::Children<CXML_Control> m_Control;
};

}  // namespace ScreenPlan
