/*
 * Keeps a request's id and its list of child fields, and describes both to the base element
 * through layout().
 */
#pragma once

#include <string>

#include "PandevCommand/CXML_ParameterName.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PandevCommand {

// The request data bytes of a command: its data fields in order.
class CXML_Request : public models::Element {
public:
    using ParameterNameCollection = models::Children<CXML_ParameterName>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // Not const, unlike the nodeId() getter, so a function handed a const request can read its id
    // but not its fields.
    const ParameterNameCollection& ParameterName() { return m_ParameterName.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void ParameterName(ParameterNameCollection value) { m_ParameterName.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::Children<CXML_ParameterName> m_ParameterName;
};

}  // namespace PandevCommand
