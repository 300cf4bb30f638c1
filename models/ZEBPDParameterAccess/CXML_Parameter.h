#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "com/Date.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmVariable.h"

namespace ZEBPDParameterAccess {

// One value read or written: the variable's id, its table code, when the value was taken, and
// the value itself or why the access failed. No attribute has a default.
class CXML_Parameter : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& id() const { return m_id.value; }
    int16_t tableCode() const { return m_tableCode.value; }
    // The zero date while never put or loaded.
    const com::Date& time() const { return m_time.value; }
    // Each single child: the object when exactly one is held, else nothing.
    std::shared_ptr<fdt::DtmVariable> DtmVariable() { return m_DtmVariable.single(); }
    std::shared_ptr<fdt::CommunicationError> CommunicationError() { return m_CommunicationError.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void id(std::string value) { m_id.put(std::move(value)); }
    void tableCode(int16_t value) { m_tableCode.put(value); }
    // Any time, the zero date included, is written once put.
    void time(com::Date value) { m_time.put(value); }
    // Each replaces the object when exactly one is held, else adds it to those held.
    void DtmVariable(std::shared_ptr<fdt::DtmVariable> value) { m_DtmVariable.putSingle(std::move(value)); }
    void CommunicationError(std::shared_ptr<fdt::CommunicationError> value)
    {
        m_CommunicationError.putSingle(std::move(value));
    }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_id;
    models::Int16Attribute m_tableCode;
    models::DateAttribute m_time;
    models::Children<fdt::DtmVariable> m_DtmVariable;
    models::Children<fdt::CommunicationError> m_CommunicationError;
};

}  // namespace ZEBPDParameterAccess
