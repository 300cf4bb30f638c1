/*
 * Keeps a button's texts, its Proportions and its collection of commands. Commands are passed in
 * and out as a whole collection, while Proportions goes as one object. Each setter hands its value
 * to the attribute or child holder, and layout and dispatchTable make the same fields reachable by
 * name.
 */
#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_Commands.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// A command button that sends its HART commands in collection order.
class CXML_Button : public models::Element, public com::Dispatchable {
public:
    using CommandsList = models::Children<CXML_Commands>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    // Returns a reference, so copy the handle if it must outlive the button.
    const CommandsList& Commands() { return m_Commands.get(); }
    std::shared_ptr<CXML_Proportions> Proportions() { return m_Proportions.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void Commands(CommandsList value) { m_Commands.put(std::move(value)); }
    void Proportions(std::shared_ptr<CXML_Proportions> value) { m_Proportions.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    models::Children<CXML_Commands> m_Commands;
    // One object in use, though the holder type is the one used for lists.
    models::Children<CXML_Proportions> m_Proportions;
};

}  // namespace ScreenPlan
