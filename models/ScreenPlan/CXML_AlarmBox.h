/*
 * Holds an alarm box's three texts and its Comment and Proportions children. Getter and setter
 * share one name and are told apart by the argument. Changes go through put or putSingle, and the
 * two protected overrides supply the tables that name the private fields.
 */
#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_Comment.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// An alarm box: held, read and written by the model only.
class CXML_AlarmBox : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    // Not const, so a const alarm box gives out its texts but neither child.
    std::shared_ptr<CXML_Comment> Comment() { return m_Comment.single(); }
    std::shared_ptr<CXML_Proportions> Proportions() { return m_Proportions.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void Comment(std::shared_ptr<CXML_Comment> value) { m_Comment.putSingle(std::move(value)); }
    void Proportions(std::shared_ptr<CXML_Proportions> value) { m_Proportions.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    // Children also serves for lists elsewhere; here just its single() and putSingle() side is
    // used.
    models::Children<CXML_Comment> m_Comment;
    models::Children<CXML_Proportions> m_Proportions;
};

}  // namespace ScreenPlan
