// Descriptions are outside files: whatever the bytes, a conversion ends and never fails its
// caller. Every cut of the sample and every byte of it replaced by a character that upsets the
// structure converts through the in-memory entry, and what comes out loads.
#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace DescriptionReader {
namespace {

using testing::kSample;

class RobustnessTest : public testing::ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        withoutDefaultCommands();
    }

    // Converts without a failure; a text that comes out loads, and a description that gives
    // nothing to convert is refused with one message that says so.
    void convertsCleanly(const std::string& description) {
        m_service->ClearMessages();
        const std::string text = convert(description);
        if (!text.empty()) {
            ASSERT_TRUE(load(text)) << description;
            ASSERT_TRUE(messageBoxes().empty()) << description << "\n" << messageBoxes().front().text;
            return;
        }
        if (messageBoxes().empty())
            return;
        ASSERT_EQ(messageBoxes().size(), 1u) << description;
        ASSERT_TRUE(messageBoxes()[0].text.starts_with("The description gives no ")) << messageBoxes()[0].text;
    }
};

TEST_F(RobustnessTest, EveryPrefixOfTheSampleConverts) {
    const std::string sample = kSample;
    for (size_t length = 0; length <= sample.size(); ++length) {
        SCOPED_TRACE(length);
        convertsCleanly(sample.substr(0, length));
    }
}

TEST_F(RobustnessTest, EveryByteReplacedByBracePunctuationOrQuoteConverts) {
    const std::string sample = kSample;
    for (size_t at = 0; at < sample.size(); ++at) {
        for (char replacement : {'{', '}', ';', '"'}) {
            std::string changed = sample;
            changed[at] = replacement;
            SCOPED_TRACE(std::to_string(at) + " -> " + replacement);
            convertsCleanly(changed);
        }
    }
}

TEST_F(RobustnessTest, HostileShapesConvert) {
    std::string repeatedFields = "[RECORDS]\nRECORD R{FIELDS={5,32766,0,HL};READREQUEST=200,0;WRITEREQUEST=200,0";
    for (int i = 0; i < 1000; ++i)
        repeatedFields += ",FIELDS";
    const std::string cases[] = {
        repeatedFields + ";}\n",
        "[RECORDS]\nRECORD R { FIELDS = " + std::string(5000, '{') + "; }\n",
        "[RECORDS]\nRECORD R { FIELDS = " + std::string(5000, '}') + "{A,0,0,HL}; }\n",
        "[RECORDS]\nRECORD R { FIELDS = {,,,}, {}, {,}, {A,0,0,HL},,,,; READREQUEST = ,; WRITEREQUEST = ,,,; }\n",
        "[OBJECTS]\n" + std::string(3000, '\n') + "OBJECT\n" + std::string(3000, '\n'),
        "[SEQUENCES]\nSEQUENCE { } }\nSEQUENCE S\n{\n",
        std::string("[OBJECTS]\r") + "OBJECT A {\rTYPE = UINT[;\r}\rOBJECT B { TYPE = ]UINT[; }\r",
        std::string("\0\xFF\x80[GENERAL]\0VENDOR \"\0\"", 21),
    };
    for (const auto& description : cases)
        convertsCleanly(description);
}

} // namespace
} // namespace DescriptionReader
