#pragma once

#include "WireLog/CXML_GenericTrace.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

#include <memory>
#include <string>

namespace WireLog {

// One record of the trace: the DTM instance that made it and the one step it records. The
// step's element is named by callingFunction ("TransactionRequestTrace", ...); the protocol id
// belongs to a connect request only and the instance's own publisherInvokeId to an abort only.
class CXML_InstanceTrace : public models::Element {
public:
    const std::string& instanceId() const { return m_instanceId.value; }
    const std::string& instanceDesc() const { return m_instanceDesc.value; }
    const std::string& protocolId() const { return m_protocolId.value; }
    const std::string& publisherInvokeId() const { return m_publisherInvokeId.value; }
    const std::string& callingFunction() const { return m_callingFunction.value; }
    std::shared_ptr<CXML_GenericTrace> genericTrace() { return m_genericTrace.single(); }

    void instanceId(std::string value) { m_instanceId.put(std::move(value)); }
    void instanceDesc(std::string value) { m_instanceDesc.put(std::move(value)); }
    void protocolId(std::string value) { m_protocolId.put(std::move(value)); }
    void publisherInvokeId(std::string value) { m_publisherInvokeId.put(std::move(value)); }
    void callingFunction(std::string value) { m_callingFunction.put(std::move(value)); }
    void genericTrace(std::shared_ptr<CXML_GenericTrace> value) { m_genericTrace.putSingle(std::move(value)); }

    // Writes which attributes it writes by the calling function, so it does not follow the
    // layout; the layout serves loading, which reads the attributes alone.
    void StoreElement(xml::Node p_xmlNode) override;

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_instanceId;
    models::TextAttribute m_instanceDesc;
    models::TextAttribute m_protocolId;
    models::TextAttribute m_publisherInvokeId;
    models::TextAttribute m_callingFunction;
    models::Children<CXML_GenericTrace> m_genericTrace;
};

} // namespace WireLog
