#pragma once
// One object (device variable) of a description with the texts of its block; the converter
// keys them by name.

#include "com/Object.h"

#include <cstdint>
#include <string>

namespace DescriptionReader {

class CSVD_Object : public com::Object {
public:
    const std::string& Name() const { return m_Name; }
    void Name(std::string value) { m_Name = std::move(value); }
    // "UINT[8]", "FLOAT", ...: the size and, with Format, the data type follow from it.
    const std::string& TypeName() const { return m_TypeName; }
    void TypeName(std::string value) { m_TypeName = std::move(value); }
    const std::string& Format() const { return m_Format; }
    void Format(std::string value) { m_Format = std::move(value); }
    const std::string& Flags() const { return m_Flags; }
    void Flags(std::string value) { m_Flags = std::move(value); }
    const std::string& DefaultValue() const { return m_DefaultValue; }
    void DefaultValue(std::string value) { m_DefaultValue = std::move(value); }
    const std::string& ConvertOffset() const { return m_ConvertOffset; }
    void ConvertOffset(std::string value) { m_ConvertOffset = std::move(value); }
    const std::string& ConvertFactor() const { return m_ConvertFactor; }
    void ConvertFactor(std::string value) { m_ConvertFactor = std::move(value); }
    const std::string& Label() const { return m_Label; }
    void Label(std::string value) { m_Label = std::move(value); }
    // Bytes, from TypeName.
    int16_t Size() const { return m_Size; }
    void Size(int16_t value) { m_Size = value; }

private:
    std::string m_Name;
    std::string m_TypeName;
    std::string m_Format;
    std::string m_Flags;
    std::string m_DefaultValue;
    std::string m_ConvertOffset;
    std::string m_ConvertFactor;
    std::string m_Label;
    int16_t m_Size = 0;
};

} // namespace DescriptionReader
