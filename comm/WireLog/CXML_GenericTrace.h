/*
 * Holds the data of one step between Trace_Xml, which fills it through the setters, and the XML
 * storing, which finds the members through layout(). Each setter overloads the getter of the same
 * name.
 */
#pragma once

#include "WireLog/CXML_BeginTrace.h"
#include "WireLog/CXML_EndTrace.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

#include <memory>
#include <string>

namespace WireLog {

// One communication step: who asked, what for, with which reference and result. Its element
// is named by the step (the instance's callingFunction); it holds the step's beginning or end.
class CXML_GenericTrace : public models::Element {
public:
    // The getters give the value without its defined flag, so a caller cannot tell an attribute
    // never put from one that holds the same value.
    const std::string& publisherInvokeId() const { return m_publisherInvokeId.value; }
    const std::string& subscriberInvokeId() const { return m_subscriberInvokeId.value; }
    const std::string& description() const { return m_description.value; }
    const std::string& commReff() const { return m_commReff.value; }
    bool result() const { return m_result.value; }
    const std::string& errorDescription() const { return m_errorDescription.value; }
    std::shared_ptr<CXML_BeginTrace> XML_beginTrace() { return m_beginTrace.single(); }
    std::shared_ptr<CXML_EndTrace> XML_endTrace() { return m_endTrace.single(); }

    // Putting an empty string still defines the attribute: a record without a subscriber shows
    // subscriberInvokeId="" rather than leaving it out.
    void publisherInvokeId(std::string value) { m_publisherInvokeId.put(std::move(value)); }
    void subscriberInvokeId(std::string value) { m_subscriberInvokeId.put(std::move(value)); }
    void description(std::string value) { m_description.put(std::move(value)); }
    void commReff(std::string value) { m_commReff.put(std::move(value)); }
    void result(bool value) { m_result.put(value); }
    void errorDescription(std::string value) { m_errorDescription.put(std::move(value)); }
    // Trace_Xml puts either a beginning or an end, and the child left unset writes no element. The
    // class itself does not enforce the choice.
    void XML_beginTrace(std::shared_ptr<CXML_BeginTrace> value) { m_beginTrace.putSingle(std::move(value)); }
    void XML_endTrace(std::shared_ptr<CXML_EndTrace> value) { m_endTrace.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_publisherInvokeId;
    models::TextAttribute m_subscriberInvokeId;
    models::TextAttribute m_description;
    models::TextAttribute m_commReff;
    models::BoolAttribute m_result;
    models::TextAttribute m_errorDescription;
    models::Children<CXML_BeginTrace> m_beginTrace;
    models::Children<CXML_EndTrace> m_endTrace;
};

} // namespace WireLog
