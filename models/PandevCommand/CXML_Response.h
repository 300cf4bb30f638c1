/*
 * Keeps the id of a response and two separate child lists, one of codes and one of data fields,
 * and describes them to the base element through layout().
 */
#pragma once

#include <string>

#include "PandevCommand/CXML_CmdResponseCode.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PandevCommand {

// The response codes and response data fields of a command; written codes first.
class CXML_Response : public models::Element {
public:
    using CmdResponseCodeCollection = models::Children<CXML_CmdResponseCode>::CollectionPtr;
    using ParameterNameCollection = models::Children<CXML_ParameterName>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const CmdResponseCodeCollection& CmdResponseCode() { return m_CmdResponseCode.get(); }
    const ParameterNameCollection& ParameterName() { return m_ParameterName.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void CmdResponseCode(CmdResponseCodeCollection value) { m_CmdResponseCode.put(std::move(value)); }
    void ParameterName(ParameterNameCollection value) { m_ParameterName.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    // With two lists, the mixing of codes and fields in a source text is not kept: a, 0, b, 5
    // becomes codes 0, 5 and names a, b.
    models::Children<CXML_CmdResponseCode> m_CmdResponseCode;
    models::Children<CXML_ParameterName> m_ParameterName;
};

}  // namespace PandevCommand
