#pragma once

#include "WireLog/CXML_InstanceTrace.h"
#include "common/Children.h"
#include "common/Element.h"

#include <memory>

namespace WireLog {

// The root "FdtTrace" of a trace document: it holds one record.
class CXML_FDT : public models::Element {
public:
    std::shared_ptr<CXML_InstanceTrace> XML_instanceTrace() { return m_instanceTrace.single(); }
    void XML_instanceTrace(std::shared_ptr<CXML_InstanceTrace> value) { m_instanceTrace.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::Children<CXML_InstanceTrace> m_instanceTrace;
};

} // namespace WireLog
