/*
 * Stores a record's attributes and its step element by hand, since both depend on which step is
 * recorded.
 */
#include "WireLog/CXML_InstanceTrace.h"

#include "common/LayoutBuilder.h"
#include "xml/XmlHelper.h"

namespace WireLog {

namespace {

// Asks whether the attribute was put, not whether it has text, so an empty value is still written.
void storeIfDefined(xml::XmlHelper& helper, const xml::Node& node, std::string_view name,
                    const models::TextAttribute& attribute) {
    if (attribute.defined)
        helper.SetOrCreateAttribute(node, name, std::string_view(attribute.value), "string");
}

} // namespace

const models::ElementLayout& CXML_InstanceTrace::layout() const {
    static const models::ElementLayout layout =
        models::LayoutBuilder<CXML_InstanceTrace>()
            .attribute<&CXML_InstanceTrace::m_instanceId>("instanceId", "string")
            .attribute<&CXML_InstanceTrace::m_instanceDesc>("instanceDesc", "string")
            .attribute<&CXML_InstanceTrace::m_protocolId>("protocolId", "string")
            .attribute<&CXML_InstanceTrace::m_publisherInvokeId>("publisherInvokeId", "string")
            .build();
    return layout;
}

void CXML_InstanceTrace::StoreElement(xml::Node p_xmlNode) {
    xml::XmlHelper helper;
    storeIfDefined(helper, p_xmlNode, "instanceId", m_instanceId);
    storeIfDefined(helper, p_xmlNode, "instanceDesc", m_instanceDesc);
    // The step names its own element. An undefined step has an empty name, and the record then
    // ends up without text.
    helper.CreateElements(p_xmlNode, m_callingFunction.value, *m_genericTrace.get(), "");
    const std::string& step = m_callingFunction.value;
    // Trace_Xml puts a protocol id on every record, so this test is what keeps it out of the
    // others: "ConnectRequestTrace" shows it, "ConnectResponseTrace" does not.
    if (step == "ConnectRequestTrace")
        storeIfDefined(helper, p_xmlNode, "protocolId", m_protocolId);
    if (step == "AbortTrace" || step == "OnAbortTrace")
        storeIfDefined(helper, p_xmlNode, "publisherInvokeId", m_publisherInvokeId);
}

} // namespace WireLog
