// The communication status byte of an answer, written afresh by every evaluation.
#include "core/hart/CommandEvaluator.h"

#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "frame/device/HartEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace PandevDtm {
namespace {

using frame::HartBytes;

// The parameter manager with its response evaluation in reach.
struct EvaluatingParameterManager : ParameterManager {
    using ParameterManager::CommandEvaluator;
};

// Runs answers built in memory through the evaluator of an opened Main, so no device takes part.
// The tests read the outcome back from the same offline list the evaluation was given.
class ResponseStatus : public test::InstalledDtm {
protected:
    void SetUp() override {
        InstalledDtm::SetUp();
        // Must come before open(): evaluate() casts the manager of that Main to this type without
        // a check, so the type has to be registered by the time the Main is opened.
        com::ClassRegistry::instance().add(ParameterManager::ProgId, ParameterManager::ClassId,
                                           [] { return std::make_shared<EvaluatingParameterManager>(); });
        m_main = open();
    }

    // Command 3's answer with the status bytes given; no communication status unless one is given.
    static std::string answer(std::optional<HartBytes> data, uint8_t deviceStatus,
                              std::optional<uint8_t> communicationStatus) {
        fdt::HARTCommDocument document;
        document.transactionResponse = fdt::HARTCommDocument::TransactionResponse{
            "REF", 3, std::move(data), fdt::HARTCommDocument::Status{deviceStatus, communicationStatus, 0}};
        std::string text;
        EXPECT_TRUE(fdt::HARTCommXml().GenerateXML(text, document));
        return text;
    }

    // Command 3's data: loop current, then PV, SV, TV and QV each with its unit.
    static HartBytes dynamicVariables() {
        // 24 bytes in all: 4 for the current, then four times one unit byte and a 4-byte float.
        HartBytes data;
        frame::HartEncoding::putFloat(data, 12);
        for (float value : {50.0f, 21.5f, 1.0f, 12.5f}) {
            frame::HartEncoding::putUnsigned(data, 57, 1);
            frame::HartEncoding::putFloat(data, value);
        }
        return data;
    }

    bool evaluate(const std::string& response) {
        const auto list = offline(m_main);
        auto evaluator = std::static_pointer_cast<EvaluatingParameterManager>(parameters(m_main))->CommandEvaluator();
        // The evaluator and the request entry get the same list, the one value() reads from, so a
        // status written by the evaluation is visible to the test.
        evaluator->TargetParameterList(list);
        const auto entry = std::make_shared<OnlineRequestEntry>();
        entry->commandNumber(3);
        entry->commandExtension("0");
        entry->entryPoint(PandevCommand::fdt_only);
        entry->confirmationId(1908);
        if (const auto definition = commands(m_main)->GetCommand(3, "0"))
            entry->response(definition->Response());
        entry->parameterList(list);
        return evaluator->EvaluateResponse(*entry, response);
    }
    double value(std::string_view name) { return com::CDbl(offline(m_main)->GetValueByName(name)); }

    std::shared_ptr<Main> m_main;
};

TEST_F(ResponseStatus, AnAnswerWithoutCommunicationStatusClearsTheOneBefore) {
    // Leaves a communication status other than 0 behind. The ASSERT below stops the test if that
    // failed, since a later 0 would then prove nothing.
    EXPECT_FALSE(evaluate(answer(std::nullopt, 0, 0x90)));
    ASSERT_EQ(value("RESPONSE_COM"), 0x90);

    // With no communication status in this answer, RESPONSE_COM has to go from 0x90 to 0 instead
    // of keeping the old value, while the device status 0x40 arrives as sent.
    EXPECT_TRUE(evaluate(answer(dynamicVariables(), 0x40, std::nullopt)));
    EXPECT_EQ(value("RESPONSE_COM"), 0);
    EXPECT_EQ(value("RESPONSE_BYTE1"), 0x40);
}

} // namespace
} // namespace PandevDtm
