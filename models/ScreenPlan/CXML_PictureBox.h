/*
 * Holds a picture element as four text attributes and two optional children. Typed callers use the
 * overloaded accessors, where the argument decides between get and put; late-bound callers reach
 * the same members through dispatchTable(), so both see one state.
 */
#pragma once

#include <memory>
#include <string>

#include "ScreenPlan/CXML_File.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "com/Dispatchable.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace ScreenPlan {

// A picture on a screen: the path chosen at design time and the embedded bytes.
class CXML_PictureBox : public models::Element, public com::Dispatchable {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& text() const { return m_text.value; }
    const std::string& path() const { return m_path.value; }
    // Null when no child is held. The child is shared, not copied, so a change made through the
    // returned pointer shows in this picture box.
    std::shared_ptr<CXML_Proportions> Proportions() { return m_Proportions.single(); }
    std::shared_ptr<CXML_File> File() { return m_File.single(); }

    // Setters go through put(), which also raises the attribute's flag; assigning value directly
    // would skip that.
    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void text(std::string value) { m_text.put(std::move(value)); }
    void path(std::string value) { m_path.put(std::move(value)); }
    void Proportions(std::shared_ptr<CXML_Proportions> value) { m_Proportions.putSingle(std::move(value)); }
    void File(std::shared_ptr<CXML_File> value) { m_File.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;
    const com::DispatchTable& dispatchTable() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_name;
    models::TextAttribute m_text;
    models::TextAttribute m_path;
    // Children<> can hold a list, but single() and putSingle() keep this one to at most one
    // element.
    models::Children<CXML_Proportions> m_Proportions;
    models::Children<CXML_File> m_File;
};

}  // namespace ScreenPlan
