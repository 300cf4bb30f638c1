#pragma once

#include <cstdint>
#include <string>

#include "ZEBPDAccessInformation/Fdt_dataType.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace ZEBPDAccessInformation {

// Access information of one variable. The access flags, opc and persistent are always
// written: readAccess "1", the others "0" while never put.
class CXML_Parameter : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& id() const { return m_id.value; }
    const std::string& name() const { return m_name.value; }
    const std::string& descriptor() const { return m_descriptor.value; }
    bool readAccess() const { return m_readAccess.value; }
    bool writeAccess() const { return m_writeAccess.value; }
    // A text outside the table (the empty one included) reads as fdt_dataType_Ndef.
    Fdt_dataType dataType() const { return DataTypeFromText(m_dataType.value); }
    int32_t byteLength() const { return m_byteLength.value; }
    int16_t tableCode() const { return m_tableCode.value; }
    bool opc() const { return m_opc.value; }
    bool persistent() const { return m_persistent.value; }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void id(std::string value) { m_id.put(std::move(value)); }
    void name(std::string value) { m_name.put(std::move(value)); }
    void descriptor(std::string value) { m_descriptor.put(std::move(value)); }
    void readAccess(bool value) { m_readAccess.put(value); }
    void writeAccess(bool value) { m_writeAccess.put(value); }
    // A value outside the table (0 included) stores the empty text, which is then written.
    void dataType(Fdt_dataType value) { m_dataType.put(DataTypeToText(value)); }
    // byteLength takes no negative value and tableCode 0 to 255: a put outside raises overflow (6).
    void byteLength(int32_t value) { m_byteLength.put(value); }
    void tableCode(int16_t value) { m_tableCode.put(value); }
    void opc(bool value) { m_opc.put(value); }
    void persistent(bool value) { m_persistent.put(value); }

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_dataType DataTypeFromText(const std::string& text);
    static std::string DataTypeToText(Fdt_dataType value);

    models::TextAttribute m_nodeId;
    models::TextAttribute m_id;
    models::TextAttribute m_name;
    models::TextAttribute m_descriptor;
    models::BoolAttribute m_readAccess;
    models::BoolAttribute m_writeAccess;
    models::TextAttribute m_dataType;
    models::UnsignedInt32Attribute m_byteLength;
    models::ByteAttribute m_tableCode;
    models::BoolAttribute m_opc;
    models::BoolAttribute m_persistent;
};

}  // namespace ZEBPDAccessInformation
