#include "AlertLexicon/CXML_MessageEntry.h"

#include "common/EnumTable.h"
#include "common/LayoutBuilder.h"

namespace AlertLexicon {

namespace {
const models::EnumTable kClassifications{{fdt_info, "info"}, {fdt_warning, "warning"}, {fdt_error, "error"}};
const models::EnumTable kByteInterpretations{
    {fdt_bit, "bit"},
    {fdt_oneByteInteger, "oneByteInteger"},
    {fdt_twoByteInteger, "twoByteInteger"},
    {fdt_fourByteInteger, "fourByteInteger"},
    {fdt_string, "string"},
    {fdt_float, "float"},
};
}  // namespace

Fdt_classification CXML_MessageEntry::ClassificationFromText(const std::string& text)
{
    return static_cast<Fdt_classification>(kClassifications.fromText(text));
}

std::string CXML_MessageEntry::ClassificationToText(Fdt_classification value)
{
    return kClassifications.toText(value);
}

Fdt_byteInterpretation CXML_MessageEntry::ByteInterpretationFromText(const std::string& text)
{
    return static_cast<Fdt_byteInterpretation>(kByteInterpretations.fromText(text));
}

std::string CXML_MessageEntry::ByteInterpretationToText(Fdt_byteInterpretation value)
{
    return kByteInterpretations.toText(value);
}

const models::ElementLayout& CXML_MessageEntry::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_MessageEntry>()
        .attribute<&CXML_MessageEntry::m_byteIndex>("byteIndex", "ui1")
        .attribute<&CXML_MessageEntry::m_byteValue>("byteValue", "ui1")
        .attribute<&CXML_MessageEntry::m_highIsAlarm>("highIsAlarm", "boolean", "1")
        .attribute<&CXML_MessageEntry::m_classification>("classification", "enumeration")
        .attribute<&CXML_MessageEntry::m_messageText>("messageText", "string")
        .attribute<&CXML_MessageEntry::m_byteInterpretation>("byteInterpretation", "enumeration")
        .attribute<&CXML_MessageEntry::m_size>("size", "ui1")
        .build();
    return layout;
}

}  // namespace AlertLexicon
