#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/Fdt_dataType.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PandevCommand {

// One named data field that requests and responses refer to: its FDT id and data type (held
// as text), its size in bytes, its common table, two flags, a comment and its name.
class CXML_CmdParameter : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& id() const { return m_id.value; }
    Fdt_dataType dataType() const { return DataTypeFromText(m_dataType.value); }
    int16_t size() const { return m_size.value; }
    int16_t tableCode() const { return m_tableCode.value; }
    bool opc() const { return m_opc.value; }
    bool persistent() const { return m_persistent.value; }
    const std::string& parameterComment() const { return m_parameterComment.value; }
    // The only name held, or nothing when none or several are held.
    std::shared_ptr<CXML_ParameterName> ParameterName() { return m_ParameterName.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void id(std::string value) { m_id.put(std::move(value)); }
    void dataType(Fdt_dataType value) { m_dataType.put(DataTypeToText(value)); }
    // size and tableCode take 0 to 255: a put outside raises overflow (6).
    void size(int16_t value) { m_size.put(value); }
    void tableCode(int16_t value) { m_tableCode.put(value); }
    void opc(bool value) { m_opc.put(value); }
    void persistent(bool value) { m_persistent.put(value); }
    void parameterComment(std::string value) { m_parameterComment.put(std::move(value)); }
    void ParameterName(std::shared_ptr<CXML_ParameterName> value) { m_ParameterName.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_dataType DataTypeFromText(const std::string& text);
    static std::string DataTypeToText(Fdt_dataType value);

    models::TextAttribute m_nodeId;
    models::TextAttribute m_id;
    models::TextAttribute m_dataType;
    models::ByteAttribute m_size;
    models::ByteAttribute m_tableCode;
    models::BoolAttribute m_opc;
    models::BoolAttribute m_persistent;
    models::TextAttribute m_parameterComment;
    models::Children<CXML_ParameterName> m_ParameterName;
};

}  // namespace PandevCommand
