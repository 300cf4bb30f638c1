// The classification of HART responses: class, texts, detail texts and the verdict on repeating,
// with the framework's texts from the files beside the programs.
#include "plinth/StatusEvaluator.h"

#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"

#include "com/ClassRegistry.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace plinth;

namespace {

using Texts = std::vector<std::string>;

// Builds a reply to command 3. The arguments start with the response code, so answer(32, 0x10)
// means code 32 with device status 0x10. A missing response code still leaves a status in the
// document, which is a different case from having no status at all.
fdt::HARTCommDocument answer(std::optional<uint8_t> responseCode, uint8_t deviceStatus = 0,
                             std::optional<uint8_t> communicationStatus = std::nullopt) {
    fdt::HARTCommDocument document;
    // The response has to exist before its fields can be set.
    document.transactionResponse.emplace();
    document.transactionResponse->commandNumber = 3;
    // The members are filled by position, device status first and response code last, unlike the
    // order of this function's parameters.
    document.transactionResponse->status = fdt::HARTCommDocument::Status{deviceStatus, communicationStatus, responseCode};
    return document;
}

// A document with an error from the channel and no transaction response, so the verdict can rest
// on the error's code and description alone.
fdt::HARTCommDocument channelError(int32_t code, std::string description) {
    fdt::HARTCommDocument document;
    document.communicationError = std::make_shared<fdt::CommunicationError>();
    document.communicationError->setErrorCode(code);
    document.communicationError->setDescription(std::move(description));
    return document;
}

class StatusEvaluatorTest : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so no test sees an evaluator that another one has
    // used. The resource server given here supplies the words of the verdicts.
    void SetUp() override { m_evaluator->Initialize(m_schemas, std::make_shared<ResourceServer>()); }

    std::shared_ptr<xml::SchemaCache> m_schemas = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<StatusEvaluator> m_evaluator = std::make_shared<StatusEvaluator>();
};

TEST_F(StatusEvaluatorTest, EachResponseIsClassifiedAsAHartMasterTreatsIt) {
    constexpr auto kOk = ResponseClass::Ok;
    constexpr auto kError = ResponseClass::Error;
    constexpr auto kNone = ResponseClass::Undefined;
    // Many codes sit on either side of a change of class: 27 is a warning and 28 an error, 95 an
    // error and 96 a warning, 111 a warning and 112 an error. A warning leaves the class Ok.
    // Communication status makes an error even when the response code is 0.
    const struct {
        const char* what;
        fdt::HARTCommDocument response;
        ResponseClass expectedClass;
        // Reasons for an error, compared in order. Status bits are named from the highest down:
        // 0x92 is 0x80 + 0x10 + 0x02 and gives the framing error, then the buffer overflow.
        Texts texts;
        // Remarks that leave the class as it is: warnings and device status bits. The response
        // code's text comes first, so code 8 with 0x40 gives the warning and then "Configuration
        // changed".
        Texts details;
        // True where sending again may help: busy, a delayed response initiated or running (32 to
        // 34), a communication status fault, and channel errors 1 and 2. Codes 35 and 36 end the
        // delayed response and are not repeated.
        bool repeatable;
    } cases[] = {
        {"success", answer(0), kOk, {}, {}, false},
        {"no response code", answer(std::nullopt), kOk, {}, {}, false},
        {"no status", [] { auto a = answer(0); a.transactionResponse->status.reset(); return a; }(), kNone, {}, {},
         false},
        {"no transaction response and no error", fdt::HARTCommDocument{}, kNone, {}, {}, false},
        {"undefined 1", answer(1), kError, {"Response code 1: Undefined response code"}, {}, false},
        {"too few data bytes", answer(5), kError, {"Response code 5: Too few data bytes received"}, {}, false},
        {"warning 8", answer(8), kOk, {}, {"Response code 8: Command-specific warning"}, false},
        {"command-specific error 9", answer(9), kError, {"Response code 9: Command-specific error"}, {}, false},
        {"warning 14", answer(14), kOk, {}, {"Response code 14: Command-specific warning"}, false},
        {"access restricted", answer(16), kError, {"Response code 16: Access restricted"}, {}, false},
        {"warning 24", answer(24), kOk, {}, {"Response code 24: Command-specific warning"}, false},
        {"warning 27", answer(27), kOk, {}, {"Response code 27: Command-specific warning"}, false},
        {"error 28", answer(28), kError, {"Response code 28: Command-specific error"}, {}, false},
        {"warning 30", answer(30), kOk, {}, {"Response code 30: Command-specific warning"}, false},
        {"warning 31", answer(31), kOk, {}, {"Response code 31: Command-specific warning"}, false},
        {"busy", answer(32), kError, {"Response code 32: Busy"}, {}, true},
        {"delayed response initiated", answer(33), kError, {"Response code 33: Delayed response initiated"}, {}, true},
        {"delayed response running", answer(34), kError, {"Response code 34: Delayed response running"}, {}, true},
        {"delayed response dead", answer(35), kError, {"Response code 35: Delayed response dead"}, {}, false},
        {"delayed response conflict", answer(36), kError, {"Response code 36: Delayed response conflict"}, {},
         false},
        {"not implemented", answer(64), kError, {"Response code 64: Command not implemented"}, {}, false},
        {"error 95", answer(95), kError, {"Response code 95: Command-specific error"}, {}, false},
        {"warning 96", answer(96), kOk, {}, {"Response code 96: Command-specific warning"}, false},
        {"warning 111", answer(111), kOk, {}, {"Response code 111: Command-specific warning"}, false},
        {"error 112", answer(112), kError, {"Response code 112: Command-specific error"}, {}, false},
        {"beyond 127", answer(200), kError, {"Response code 200: Undefined response code"}, {}, false},
        {"device status bits with success",
         answer(0, 0x81),
         kOk,
         {},
         {"Device malfunction", "Primary variable out of limits"},
         false},
        {"device status bits after a warning",
         answer(8, 0x40),
         kOk,
         {},
         {"Response code 8: Command-specific warning", "Configuration changed"},
         false},
        {"device status bits with busy", answer(32, 0x10), kError, {"Response code 32: Busy"}, {"More status available"},
         true},
        {"communication status bits, repeated", answer(0, 0, 0x92), kError, {"Framing error", "Buffer overflow"}, {},
         true},
        {"communication status without a fault bit, repeated", answer(0, 0, 0x80), kError, {"Communication error 128"},
         {}, true},
        {"channel: no response", channelError(1, "No response from device"), kError, {"No response from device"}, {},
         true},
        {"channel: invalid response without description", channelError(2, ""), kError, {"Communication error 2"}, {},
         true},
        {"channel: any other error", channelError(7, "Aborted"), kError, {"Aborted"}, {}, false},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message; the checks do not stop the loop, so one run
        // reports all the failing rows.
        SCOPED_TRACE(c.what);
        const auto verdict = m_evaluator->Evaluate(c.response);
        EXPECT_EQ(verdict.responseClass, c.expectedClass);
        EXPECT_EQ(verdict.texts, c.texts);
        EXPECT_EQ(verdict.detailTexts, c.details);
        EXPECT_EQ(verdict.repeatable, c.repeatable);
    }
}

TEST_F(StatusEvaluatorTest, EveryCodeAndStatusBitHasAFrameworkText) {
    // Starts at 1 because code 0 is success and has no text. The counter is an int since a uint8_t
    // would wrap after 255 and the loop would never end.
    for (int code = 1; code <= 255; ++code) {
        SCOPED_TRACE(code);
        const auto verdict = m_evaluator->Evaluate(answer(static_cast<uint8_t>(code)));
        // A warning puts its words in detailTexts and an error in texts, so the class decides
        // which list must hold the single text.
        const Texts& texts = verdict.responseClass == ResponseClass::Ok ? verdict.detailTexts : verdict.texts;
        ASSERT_EQ(texts.size(), 1u);
        const std::string prefix = "Response code " + std::to_string(code) + ": ";
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(texts[0].rfind(prefix, 0), 0u) << texts[0];
        // The prefix alone would mean that the number was formatted but no words were found: for
        // code 200 the text must be longer than the 19 characters of "Response code 200: ".
        EXPECT_GT(texts[0].size(), prefix.size()) << "no text for the code";
    }
    // All eight bits are set, and each device status bit gives one text.
    EXPECT_EQ(m_evaluator->Evaluate(answer(0, 0xFF)).detailTexts.size(), 8u);
    const auto communication = m_evaluator->Evaluate(answer(0, 0, 0xFF)).texts;
    // Seven, not eight: the top bit 0x80 adds no text beside the others. Alone it reads
    // "Communication error 128", as in the table above.
    ASSERT_EQ(communication.size(), 7u);
    for (const auto& text : communication)
        EXPECT_FALSE(text.empty());
}

TEST_F(StatusEvaluatorTest, ATextIsReadAsADocumentAndOneThatIsNoneIsAnError) {
    std::string text;
    // Writes the document as XML first, so that the verdict on the text can be compared with what
    // the same response gives as a document.
    ASSERT_TRUE(fdt::HARTCommXml().GenerateXML(text, answer(32, 0x40)));
    const auto verdict = m_evaluator->EvaluateText(text);
    EXPECT_EQ(verdict.responseClass, ResponseClass::Error);
    EXPECT_EQ(verdict.texts, Texts{"Response code 32: Busy"});
    EXPECT_EQ(verdict.detailTexts, Texts{"Configuration changed"});
    EXPECT_TRUE(verdict.repeatable);

    // XML cut off inside a tag must come back as an error verdict with one non-empty text, not as
    // an exception, and must not ask for a repeat, since reading the same text again would fail
    // the same way.
    const auto broken = m_evaluator->EvaluateText("<FDT><TransactionResponse");
    EXPECT_EQ(broken.responseClass, ResponseClass::Error);
    ASSERT_EQ(broken.texts.size(), 1u);
    EXPECT_NE(broken.texts[0], "");
    EXPECT_FALSE(broken.repeatable);
}

TEST_F(StatusEvaluatorTest, TheRegistryCreatesItAndTextsFollowTheLanguage) {
    // The classes have to be registered before the registry can create one by its ProgId.
    registerClasses(com::ClassRegistry::instance());
    auto created = com::ClassRegistry::instance().createAs<StatusEvaluator>(StatusEvaluator::kProgId);
    auto server = std::make_shared<ResourceServer>();
    server->SetLanguageId(7); // no German file: the texts fall back to English
    // An evaluator from the registry starts without schemas or texts, so the test initializes it
    // itself, with its own server because the language differs from the fixture's.
    created->Initialize(m_schemas, server);
    EXPECT_EQ(created->Evaluate(answer(64)).texts, Texts{"Response code 64: Command not implemented"});
    // Without a resource server the verdict stands, only the words are missing.
    auto bare = std::make_shared<StatusEvaluator>();
    // Initialize was never called here. Class and repeatability must come from code 32 alone, so
    // callers can still decide whether to send again; the texts are left unchecked.
    const auto verdict = bare->Evaluate(answer(32));
    EXPECT_EQ(verdict.responseClass, ResponseClass::Error);
    EXPECT_TRUE(verdict.repeatable);
}

} // namespace
