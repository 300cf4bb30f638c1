#pragma once

#include <cstdint>
#include <string>

#include "AlertLexicon/Fdt_byteInterpretation.h"
#include "AlertLexicon/Fdt_classification.h"
#include "common/Attribute.h"
#include "common/Element.h"

namespace AlertLexicon {

// One status condition: which status byte, which bits or value, how the bytes are read, how
// grave it is and the text to show. "highIsAlarm" is always written, "1" while never put.
class CXML_MessageEntry : public models::Element {
public:
    int16_t byteIndex() const { return m_byteIndex.value; }
    int16_t byteValue() const { return m_byteValue.value; }
    bool highIsAlarm() const { return m_highIsAlarm.value; }
    // Texts outside the table (the empty one included) read as the undefined member.
    Fdt_classification classification() const { return ClassificationFromText(m_classification.value); }
    const std::string& messageText() const { return m_messageText.value; }
    Fdt_byteInterpretation byteInterpretation() const { return ByteInterpretationFromText(m_byteInterpretation.value); }
    int16_t size() const { return m_size.value; }

    // The three numbers take 0 to 255: a put outside raises overflow (6).
    void byteIndex(int16_t value) { m_byteIndex.put(value); }
    void byteValue(int16_t value) { m_byteValue.put(value); }
    void highIsAlarm(bool value) { m_highIsAlarm.put(value); }
    // A value outside the table (0 included) stores the empty text, which is then written.
    void classification(Fdt_classification value) { m_classification.put(ClassificationToText(value)); }
    void messageText(std::string value) { m_messageText.put(std::move(value)); }
    void byteInterpretation(Fdt_byteInterpretation value) { m_byteInterpretation.put(ByteInterpretationToText(value)); }
    void size(int16_t value) { m_size.put(value); }

protected:
    const models::ElementLayout& layout() const override;

private:
    static Fdt_classification ClassificationFromText(const std::string& text);
    static std::string ClassificationToText(Fdt_classification value);
    static Fdt_byteInterpretation ByteInterpretationFromText(const std::string& text);
    static std::string ByteInterpretationToText(Fdt_byteInterpretation value);

    models::ByteAttribute m_byteIndex;
    models::ByteAttribute m_byteValue;
    models::BoolAttribute m_highIsAlarm;
    models::TextAttribute m_classification;
    models::TextAttribute m_messageText;
    models::TextAttribute m_byteInterpretation;
    models::ByteAttribute m_size;
};

}  // namespace AlertLexicon
