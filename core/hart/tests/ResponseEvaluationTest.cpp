// The evaluation of transaction answers: validity from the status evaluator's class and the
// command's own response codes, the status bytes, the success flags of an action, the values and
// the variables that follow commands 0, 40 and 48, the audit trail, and the failures.
#include "core/hart/CommandEvaluator.h"

#include "core/hart/HARTVersion.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "fdt/CommunicationError.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/SimulatedHartDevice.h"
#include "plinth/StatusEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using frame::HartBytes;
using frame::HartEncoding;
using Texts = std::vector<std::string>;

constexpr int32_t kUpload = 1900;
constexpr int32_t kOtherAction = 1908;

// The parameter manager with its response evaluation in reach.
struct EvaluatingParameterManager : ParameterManager {
    using ParameterManager::CommandEvaluator;
};

// The frame, counting the beginnings and ends of audit-trail entry lists.
struct CountingFrame : frame::FdtFrame {
    using FdtFrame::FdtFrame;
    bool AuditTrailBegin(const std::string& systemTag) override {
        ++begins;
        return FdtFrame::AuditTrailBegin(systemTag);
    }
    void AuditTrailEnd(const std::string& systemTag, bool success) override {
        ++ends;
        FdtFrame::AuditTrailEnd(systemTag, success);
    }
    int begins = 0;
    int ends = 0;
};

// A status evaluator that gives one verdict whatever the answer, or fails.
struct FixedVerdict {
    plinth::StatusEvaluator::Verdict verdict;
    bool fails = false;
};
FixedVerdict fixedVerdict;

struct FixedStatusEvaluator : plinth::StatusEvaluator {
    Verdict Evaluate(const fdt::HARTCommDocument&) override {
        if (fixedVerdict.fails)
            com::raise(com::err::InvalidProcedureCall, "FixedStatusEvaluator", "The status cannot be read");
        return fixedVerdict.verdict;
    }
};

std::string documentText(const fdt::HARTCommDocument& document) {
    std::string text;
    EXPECT_TRUE(fdt::HARTCommXml().GenerateXML(text, document));
    return text;
}

std::string answer(uint16_t command, std::optional<HartBytes> data, uint8_t code = 0, uint8_t deviceStatus = 0,
                   std::optional<uint8_t> communicationStatus = std::nullopt) {
    fdt::HARTCommDocument document;
    document.transactionResponse = fdt::HARTCommDocument::TransactionResponse{
        "REF", command, std::move(data), fdt::HARTCommDocument::Status{deviceStatus, communicationStatus, code}};
    return documentText(document);
}

std::string channelError(int32_t code, std::string description) {
    fdt::HARTCommDocument document;
    document.communicationError = std::make_shared<fdt::CommunicationError>();
    document.communicationError->setErrorCode(code);
    document.communicationError->setDescription(std::move(description));
    return documentText(document);
}

// Command 3: loop current, then PV, SV, TV and QV each with its unit.
HartBytes dynamicVariables(float current, float pv) {
    HartBytes data;
    HartEncoding::putFloat(data, current);
    for (float value : {pv, 21.5f, 1.0f, 12.5f}) {
        HartEncoding::putUnsigned(data, 57, 1);
        HartEncoding::putFloat(data, value);
    }
    return data;
}

HartBytes floatData(float value) {
    HartBytes data;
    HartEncoding::putFloat(data, value);
    return data;
}

class ResponseEvaluation : public test::InstalledDtm {
protected:
    ResponseEvaluation() {
        root().write("bin/PandevResources/9.xml", "<Resources languageId=\"9\"><Text id=\"1639\">T1639</Text>"
                                                  "<Text id=\"1640\">T1640</Text><Text id=\"1641\">T1641</Text>"
                                                  "<Text id=\"1644\">T1644 #1</Text><Text id=\"1645\">T1645</Text></Resources>");
        root().write("bin/ZEBResourceServerData/9.xml",
                     "<Resources languageId=\"9\"><Text id=\"1060\">Response code</Text>"
                     "<Text id=\"1105\">Too few data bytes received</Text><Text id=\"1132\">Busy</Text>"
                     "<Text id=\"1074\">Framing error</Text><Text id=\"1086\">Configuration changed</Text>"
                     "</Resources>");
        m_frame = m_countingFrame;
    }

    void SetUp() override {
        InstalledDtm::SetUp();
        com::ClassRegistry::instance().add(ParameterManager::ProgId, ParameterManager::ClassId,
                                           [] { return std::make_shared<EvaluatingParameterManager>(); });
        fixedVerdict = FixedVerdict{};
        m_main = open();
    }

    // Puts a status evaluator of the one verdict in the place of the framework's; before the
    // first evaluator() only.
    static void useFixedVerdicts() {
        com::ClassRegistry::instance().add(plinth::StatusEvaluator::kProgId, "",
                                           [] { return std::make_shared<FixedStatusEvaluator>(); });
    }

    CommandEvaluator& evaluator() {
        auto evaluator = std::static_pointer_cast<EvaluatingParameterManager>(parameters(m_main))->CommandEvaluator();
        evaluator->TargetParameterList(list());
        return *evaluator;
    }
    std::shared_ptr<ParameterListManager> list() { return offline(m_main); }

    std::shared_ptr<OnlineRequestEntry> request(int16_t command, int32_t entryPoint = PandevCommand::fdt_only,
                                                int32_t confirmationId = kOtherAction) {
        auto entry = std::make_shared<OnlineRequestEntry>();
        entry->commandNumber(command);
        entry->commandExtension("0");
        entry->entryPoint(entryPoint);
        entry->confirmationId(confirmationId);
        if (const auto definition = commands(m_main)->GetCommand(command, "0"))
            entry->response(definition->Response());
        entry->parameterList(list());
        return entry;
    }
    bool evaluate(int16_t command, const std::string& response, int32_t entryPoint = PandevCommand::fdt_only,
                  int32_t confirmationId = kOtherAction) {
        return evaluator().EvaluateResponse(*request(command, entryPoint, confirmationId), response);
    }
    double value(std::string_view name) { return com::CDbl(list()->GetValueByName(name)); }

    std::shared_ptr<CountingFrame> m_countingFrame = std::make_shared<CountingFrame>(
        project(), frame::UserInformation{2, "Ann", "Plant", false, false}, m_frameOutput);
    std::shared_ptr<Main> m_main;
};

TEST_F(ResponseEvaluation, ValidityFollowsTheClassAndTheCommandsOwnResponseCodes) {
    useFixedVerdicts();
    using plinth::ResponseClass;
    const struct {
        const char* what;
        ResponseClass responseClass;
        uint8_t code;
        bool valid;
        Texts texts;
        Texts details;
    } cases[] = {
        {"ok", ResponseClass::Ok, 0, true, {"E"}, {"D"}},
        {"no class", ResponseClass::Undefined, 0, true, {"E"}, {"D"}},
        {"warning", ResponseClass::Warning, 0, false, {"E"}, {"D"}},
        {"error", ResponseClass::Error, 0, false, {"E"}, {"D"}},
        {"ok, but the command defines the code as an error", ResponseClass::Ok, 6, false,
         {"E", "Device-Specific Command Error"}, {"D"}},
        {"ok, and the command defines the code as a warning", ResponseClass::Ok, 8, true, {"E"},
         {"D", "Update Failure"}},
        {"ok, and the command does not define the code", ResponseClass::Ok, 9, true, {"E"}, {"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixedVerdict.verdict = {c.responseClass, {"E"}, {"D"}, false, {}};
        list()->SetValueByName("PV", com::Variant(0.0), fdt::fdt_float);
        EXPECT_EQ(evaluate(3, answer(3, dynamicVariables(12, 50), c.code)), c.valid);
        EXPECT_EQ(evaluator().ResponseTexts(), c.texts);
        EXPECT_EQ(evaluator().ResponseDetailTexts(), c.details);
        EXPECT_EQ(value("PV"), c.valid ? 50 : 0) << "values are written for a valid answer only";
        EXPECT_EQ(evaluator().LastCommandNumber(), 3);
    }
}

TEST_F(ResponseEvaluation, StatusBytesAreWrittenForEveryAnswer) {
    const struct {
        const char* what;
        std::string response;
        bool valid;
        double com, byte0, byte1;
        Texts texts;
        Texts details;
    } cases[] = {
        {"good", answer(3, dynamicVariables(12, 50), 0, 0x40), true, 0, 0, 0x40, {}, {"Configuration changed"}},
        {"too few data bytes", answer(3, HartBytes{}, 5, 0x40), false, 0, 5, 0x40,
         {"Response code 5: Too few data bytes received"}, {"Configuration changed"}},
        {"communication status", answer(3, std::nullopt, 0, 0, 0x90), false, 0x90, 0, 0, {"Framing error"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(evaluate(3, c.response), c.valid);
        EXPECT_EQ(value("RESPONSE_COM"), c.com);
        EXPECT_EQ(value("RESPONSE_BYTE0"), c.byte0);
        EXPECT_EQ(value("RESPONSE_BYTE1"), c.byte1);
        EXPECT_EQ(evaluator().ResponseTexts(), c.texts);
        EXPECT_EQ(evaluator().ResponseDetailTexts(), c.details);
    }
}

TEST_F(ResponseEvaluation, TheSuccessFlagFollowsTheActionAndARepeatableAnswerLeavesItAlone) {
    const std::string good = answer(3, dynamicVariables(12, 50));
    const struct {
        const char* what;
        int32_t entryPoint;
        std::string response;
        bool uploadOK;
        bool repeatable;
        bool communicationError;
    } steps[] = {
        {"a good first answer", PandevCommand::fdt_first, good, true, false, false},
        {"a failing intermediate answer", PandevCommand::fdt_intermediate, answer(3, HartBytes{}, 5), false, false,
         false},
        {"a later good answer", PandevCommand::fdt_intermediate, good, false, false, false},
        {"the next upload starts", PandevCommand::fdt_first, good, true, false, false},
        {"no response", PandevCommand::fdt_intermediate, channelError(1, "No response from device"), true, true, true},
        {"busy", PandevCommand::fdt_intermediate, answer(3, HartBytes{}, 32), true, true, false},
        {"too few data bytes", PandevCommand::fdt_intermediate, answer(3, HartBytes{}, 5), false, false, false},
        {"the last answer", PandevCommand::fdt_last, good, false, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        evaluate(3, step.response, step.entryPoint, kUpload);
        EXPECT_EQ(evaluator().UploadOK(), step.uploadOK);
        EXPECT_EQ(evaluator().LastResponseRepeatable(), step.repeatable);
        EXPECT_EQ(evaluator().LastCommunicationError() != nullptr, step.communicationError);
    }
    EXPECT_EQ(evaluator().LastCommandNumber(), 3);
}

TEST_F(ResponseEvaluation, EachActionHasItsOwnFlag) {
    const struct {
        int32_t confirmationId;
        bool download, upload, selfTest;
    } cases[] = {
        {1900, false, true, false}, {1901, true, false, false}, {1903, false, false, true},
        {1905, true, false, false}, {1906, false, true, false}, {1908, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmationId);
        auto& evaluator = this->evaluator();
        evaluator.DownloadOK(false);
        evaluator.UploadOK(false);
        evaluator.SelfTestOK(false);
        evaluate(3, answer(3, dynamicVariables(12, 50)), PandevCommand::fdt_first, c.confirmationId);
        EXPECT_EQ(evaluator.DownloadOK(), c.download);
        EXPECT_EQ(evaluator.UploadOK(), c.upload);
        EXPECT_EQ(evaluator.SelfTestOK(), c.selfTest);
        evaluate(3, answer(3, HartBytes{}, 5), PandevCommand::fdt_intermediate, c.confirmationId);
        EXPECT_FALSE(evaluator.DownloadOK() || evaluator.UploadOK() || evaluator.SelfTestOK());
    }
}

TEST_F(ResponseEvaluation, Command0MarksTheUploadSetsTheRevisionAndResetsTheFunctionsOnce) {
    frame::SimulatedHartProfile profile;
    profile.deviceProfile = 129; // WirelessHART
    const frame::SimulatedHartDevice device(profile);
    list()->SetValueByName("ZEB_DEVICE_UPLOAD", com::Variant(0), fdt::fdt_byte);
    evaluator(); // loads the command definitions, which resets the functions once by itself
    const int resets = test::projectScript.resets;

    ASSERT_TRUE(evaluate(0, answer(0, device.identity())));
    EXPECT_EQ(value("ZEB_DEVICE_UPLOAD"), 1);
    EXPECT_EQ(value("UNIV_CMD_REV"), 7);
    EXPECT_EQ(value("DEVICE_PROFILE"), 129);
    EXPECT_EQ(list()->GetInstanceofHARTVersion()->GetVersion(), HART7Wireless);
    EXPECT_EQ(test::projectScript.resets, resets + 1);

    list()->SetValueByName("UNIV_CMD_REV", com::Variant(5), fdt::fdt_byte);
    ASSERT_TRUE(evaluate(3, answer(3, dynamicVariables(12, 50))));
    EXPECT_EQ(list()->GetInstanceofHARTVersion()->GetVersion(), HART7Wireless) << "other commands leave it";
    EXPECT_EQ(test::projectScript.resets, resets + 1);
}

// A manufacturer code is two unsigned bytes: 32768 to 65535 is a device like any other, its
// identity taken, never an answer that cannot be evaluated.
TEST_F(ResponseEvaluation, AManufacturerCodePastTheSignBitIsTakenAsTheDevicesIdentity) {
    frame::SimulatedHartProfile profile;
    profile.manufacturerId = 40000;
    const frame::SimulatedHartDevice device(profile);
    ASSERT_TRUE(evaluate(0, answer(0, device.identity())));
    EXPECT_EQ(value("MFR_ID_CODE"), 40000);
    EXPECT_EQ(commands(m_main)->ManufacturerID(), 40000);
}

// Whether the loop current is fixed is the status of every answer, whichever command it answers
// (a loop fixed by another master, or left fixed by a run that ended), never the memory of a 40
// sent. Once the loop returns, the fixed current is no longer the device's: it is no value until
// a read tells the current the device drives.
TEST_F(ResponseEvaluation, TheFixedLoopCurrentFollowsTheStatusOfEveryAnswer) {
    constexpr uint8_t kLoopCurrentFixed = 0x08;
    const auto fixed = [&] { return value("ZEB_OUTPUT_CURRENT_FIXED"); };
    list()->SetValueByName("PV_CURR", com::Variant(12.0), fdt::fdt_float);
    ASSERT_TRUE(evaluate(40, answer(40, floatData(4.0f), 0, kLoopCurrentFixed)));
    EXPECT_EQ(value("PV_CURR"), 4.0);
    EXPECT_EQ(fixed(), 1);

    ASSERT_TRUE(evaluate(40, answer(40, floatData(0.0f))));
    EXPECT_EQ(fixed(), 0);
    EXPECT_FALSE(list()->OriginOf("PV_CURR").hasValue()) << "the fixed current is not the current driven now";
    EXPECT_EQ(value("PV_CURR"), 0) << "and nothing keeps it as a number";

    EXPECT_FALSE(evaluate(40, answer(40, floatData(3.5f), 32)));
    EXPECT_EQ(fixed(), 0) << "a refused command's status says not fixed";

    // Another master fixed the loop: the answer to a read says so, and one without the device's
    // status (a communication error) changes nothing.
    ASSERT_TRUE(evaluate(2, answer(2, [] {
        HartBytes data = floatData(4.0f);
        HartEncoding::putFloat(data, 0.0f);
        return data;
    }(), 0, kLoopCurrentFixed)));
    EXPECT_EQ(fixed(), 1);
    EXPECT_FALSE(evaluate(3, answer(3, std::nullopt, 0, 0, uint8_t{0x88})));
    EXPECT_EQ(fixed(), 1);

    // Back in normal operation, the read that says so brings the current it drives.
    ASSERT_TRUE(evaluate(3, answer(3, dynamicVariables(12, 50))));
    EXPECT_EQ(fixed(), 0);
    EXPECT_EQ(value("PV_CURR"), 12.0);
    EXPECT_TRUE(list()->OriginOf("PV_CURR").hasValue());
}

TEST_F(ResponseEvaluation, Command48FillsItsFieldsAndTheWholeAdditionalStatus) {
    writeDefaults(test::kIdentity + test::command(48, "0", "read", "", "DEVICE_STATUS_0,DEVICE_STATUS_1") +
                  test::parameter("DEVICE_STATUS_0", "byte", "size=\"1\"") +
                  test::parameter("DEVICE_STATUS_1", "byte", "size=\"1\""));
    m_main = open();
    commands(m_main);
    ASSERT_FALSE(list()->GetVariableByName("ADDITIONAL_DEVICE_STATUS"));
    const HartBytes data{0x11, 0x22, 0x33, 0x44};
    ASSERT_TRUE(evaluate(48, answer(48, data)));
    EXPECT_EQ(value("DEVICE_STATUS_0"), 0x11);
    EXPECT_EQ(value("DEVICE_STATUS_1"), 0x22);
    EXPECT_EQ(list()->GetValueByName("ADDITIONAL_DEVICE_STATUS").bytes(), data);
}

TEST_F(ResponseEvaluation, TheDefaultCommand48HoldsTheWholeDataOnce) {
    HartBytes data(25, 0);
    data[0] = 0x80;
    ASSERT_TRUE(evaluate(48, answer(48, data)));
    EXPECT_EQ(list()->GetValueByName("ADDITIONAL_DEVICE_STATUS").bytes(), data);
}

TEST_F(ResponseEvaluation, TheAuditTrailHoldsChangedVariablesOfWritesAndTheActions) {
    HartBytes tagged;
    HartEncoding::putPackedAscii(tagged, "TT-101", 6);
    HartEncoding::putPackedAscii(tagged, "FIRST", 12);
    HartEncoding::putDate(tagged, {5, 3, 2024});
    HartBytes retagged;
    HartEncoding::putPackedAscii(retagged, "TT-102", 6);
    HartEncoding::putPackedAscii(retagged, "SECOND", 12);
    HartEncoding::putDate(retagged, {5, 3, 2024});
    ASSERT_TRUE(evaluate(18, answer(18, tagged)));

    const auto documents = auditTrail().size();
    const int begins = m_countingFrame->begins;
    const int ends = m_countingFrame->ends;
    ASSERT_TRUE(evaluate(18, answer(18, retagged)));
    EXPECT_EQ(m_countingFrame->begins, begins + 1);
    ASSERT_EQ(auditTrail().size(), documents + 2) << "tag and descriptor changed, the date did not";
    EXPECT_NE(auditTrail()[documents].find("TAG"), std::string::npos);
    EXPECT_NE(auditTrail()[documents + 1].find("DESCRIPTOR"), std::string::npos);
    EXPECT_NE(auditTrail()[documents].find("Online Parameterize"), std::string::npos);
    EXPECT_EQ(m_countingFrame->ends, ends + 1);

    ASSERT_TRUE(evaluate(18, answer(18, retagged)));
    EXPECT_EQ(m_countingFrame->begins, begins + 1) << "nothing changed, nothing written";
    EXPECT_EQ(auditTrail().size(), documents + 2);

    // An action names the command with the values before its answer.
    list()->SetValueByName("FIXED_OUTPUT_CURRENT", com::Variant(0.0), fdt::fdt_float);
    ASSERT_TRUE(evaluate(40, answer(40, floatData(4.0f))));
    ASSERT_EQ(auditTrail().size(), documents + 3);
    EXPECT_NE(auditTrail().back().find("HART Command: 40 (Enter/Exit Fixed Current Mode: 0)"), std::string::npos)
        << auditTrail().back();
    EXPECT_EQ(m_countingFrame->ends, ends + 2);
}

// An answer with fewer data bytes than its command lays out is a failed command: it says so, fails
// its action and leaves the data set as it was. Only where the protocol lets an answer end early at
// a field's end (an older identity or range, the primary variable alone, a flag reset without the
// counter), take what comes (the additional status) or end at a slot's end (the device variables,
// with or without their time stamp) is a shorter one whole.
TEST_F(ResponseEvaluation, AnAnswerShorterThanItsCommandFailsAndLeavesTheDataSet) {
    const struct {
        int16_t command;
        std::size_t dataBytes;
        bool whole;
    } cases[] = {
        {13, 21, true}, {13, 20, false}, {13, 18, false}, {13, 6, false}, {13, 0, false},
        {0, 22, true},  {0, 12, true},   {0, 11, false},  {0, 1, false},  {3, 24, true},
        {3, 9, true},   {3, 7, false},   {15, 17, true},  {15, 16, false}, {38, 0, true},
        {38, 1, false}, {48, 3, true},   {14, 15, false}, {769, 10, false},
        {9, 69, true},  {9, 37, true},   {9, 33, true},   {9, 9, true},    {9, 34, false},
        {9, 5, false},  {9, 1, false},   {9, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " with " + std::to_string(c.dataBytes) + " bytes");
        list()->SetValueByName("TAG", com::Variant(std::string("BEFORE")), fdt::fdt_packedAscii);
        list()->SetValueByName("PV", com::Variant(1.0), fdt::fdt_float);
        evaluator().UploadOK(true);
        const bool valid = evaluate(c.command, answer(c.command, HartBytes(c.dataBytes, 0x41)),
                                    PandevCommand::fdt_last, kUpload);
        EXPECT_EQ(valid, c.whole);
        EXPECT_EQ(evaluator().UploadOK(), c.whole);
        if (c.whole)
            continue;
        ASSERT_EQ(evaluator().ResponseTexts().size(), 1u);
        EXPECT_EQ(evaluator().ResponseTexts()[0].rfind("T1645 (" + std::to_string(c.dataBytes) + " / ", 0), 0u)
            << evaluator().ResponseTexts()[0];
        EXPECT_FALSE(evaluator().LastResponseRepeatable());
        EXPECT_EQ(com::CStr(list()->GetValueByName("TAG")), "BEFORE");
        EXPECT_EQ(value("PV"), 1.0);
    }
}

TEST_F(ResponseEvaluation, ATextThatIsNoDocumentShowsThreeMessagesAndChangesNothing) {
    ASSERT_FALSE(evaluate(3, answer(3, HartBytes{}, 5), PandevCommand::fdt_first, kUpload));
    evaluator().UploadOK(true);
    const auto notices = m_frame->notices().size();

    EXPECT_FALSE(evaluate(12, "no document", PandevCommand::fdt_intermediate, kUpload));
    const auto& shown = m_frame->notices();
    ASSERT_EQ(shown.size(), notices + 3);
    EXPECT_EQ(shown[notices], "Error [HART-1]: T1641");
    EXPECT_GT(shown[notices + 1].size(), std::string("Error [HART-1]: ").size()) << "the loader's text";
    EXPECT_EQ(shown[notices + 2], "Error [HART-1]: no document");
    EXPECT_EQ(evaluator().LastCommandNumber(), 3);
    EXPECT_TRUE(evaluator().UploadOK());
    EXPECT_EQ(evaluator().ResponseTexts(), Texts{"Response code 5: Too few data bytes received"});
}

TEST_F(ResponseEvaluation, FailuresInsideTheEvaluationNameThemselvesAndFailTheAction) {
    useFixedVerdicts();
    fixedVerdict.fails = true;
    EXPECT_FALSE(evaluate(3, answer(3, dynamicVariables(12, 50)), PandevCommand::fdt_first, kUpload));
    EXPECT_EQ(evaluator().ResponseTexts(), Texts{"T1639 3"}) << "the status could not be checked";
    EXPECT_FALSE(evaluator().UploadOK());

    fixedVerdict = FixedVerdict{};
    auto& evaluator = this->evaluator();
    evaluator.TargetParameterList(nullptr);
    EXPECT_FALSE(evaluator.EvaluateResponse(*request(3, PandevCommand::fdt_first, kUpload),
                                            answer(3, dynamicVariables(12, 50))));
    ASSERT_FALSE(evaluator.ResponseTexts().empty());
    EXPECT_EQ(evaluator.ResponseTexts()[0], "T1640") << "no list to write into";
    EXPECT_FALSE(evaluator.UploadOK());
}

TEST_F(ResponseEvaluation, TheParameterManagerKeepsOneEvaluator) {
    auto parameters = std::static_pointer_cast<EvaluatingParameterManager>(this->parameters(m_main));
    EXPECT_EQ(parameters->CommandEvaluator(), parameters->CommandEvaluator());
}

} // namespace
} // namespace PandevDtm
