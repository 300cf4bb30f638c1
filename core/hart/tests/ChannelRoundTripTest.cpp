// Packed requests on the stand-in parent channel in front of the simulated device, whose reader,
// writer and byte encoder are its own: what the DTM writes the channel reads and the device
// takes, and the values of the device's answers decode to what was written.
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/ParentChannel.h"
#include "frame/SimulatedHartDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PandevDtm {
namespace {

// The DTM's side of the channel: the last answer.
struct Answers : fdt::IFdtCommunicationEvents {
    void OnConnectResponse(const std::string&, const std::string& response) override { last = response; }
    void OnDisconnectResponse(const std::string&, const std::string& response) override { last = response; }
    void OnTransactionResponse(const std::string&, const std::string& response) override { last = response; }
    void OnAbort(const std::string&) override {}
    std::string last;
};

using ChannelRoundTrip = test::InstalledDtm;

TEST_F(ChannelRoundTrip, WrittenTagDescriptorAndDateReadBackFromTheSimulatedDevice) {
    auto main = open();
    const auto definitions = commands(main);
    const auto list = offline(main);
    list->SetValueByName("TAG", "TT-301", fdt::fdt_packedAscii);
    list->SetValueByName("DESCRIPTOR", "Flow line 4", fdt::fdt_packedAscii);
    list->SetValueByName("DATE", com::Date::fromParts(2024, 3, 5), fdt::fdt_date);

    auto channel = std::make_shared<frame::ParentChannel>(std::make_shared<frame::SimulatedHartDevice>());
    auto answers = std::make_shared<Answers>();
    fdt::HARTCommXml documents;
    fdt::HARTCommDocument connect;
    connect.connectRequest.emplace().address = fdt::HARTCommDocument::Address{0, "TT-101", 5};
    std::string text;
    ASSERT_TRUE(documents.GenerateXML(text, connect));
    ASSERT_TRUE(channel->ConnectRequest(answers, "c1", fdt::HARTCommDocument::kProtocolId, text));
    testenv::loop().sleep(5000);
    fdt::HARTCommDocument connected;
    ASSERT_TRUE(documents.LoadXML(answers->last, connected)) << documents.errorString() << answers->last;
    ASSERT_TRUE(connected.connectResponse && connected.connectResponse->longAddress);
    const std::string reference = connected.connectResponse->communicationReference;

    // Sends the command with the data set's values and hands back the answer.
    const auto transact = [&](int16_t number) {
        const auto definition = definitions->GetCommand(number, "0");
        fdt::DtmVariableList values;
        for (const char* name : {"TAG", "DESCRIPTOR", "DATE"})
            values.Add(list->GetVariableByName(name), name);
        const std::string request =
            parameters(main)->CommandGenerator()->Generic_Request(reference, definition, values);
        EXPECT_TRUE(channel->TransactionRequest("t" + std::to_string(number), request)) << request;
        testenv::loop().sleep(5000);
        fdt::HARTCommDocument answer;
        EXPECT_TRUE(documents.LoadXML(answers->last, answer)) << documents.errorString() << answers->last;
        return answer;
    };

    const auto written = transact(18);
    ASSERT_TRUE(written.transactionResponse && written.transactionResponse->status);
    EXPECT_EQ(written.transactionResponse->status->responseCode, 0);
    const auto read = transact(13);
    ASSERT_TRUE(read.transactionResponse && read.transactionResponse->data);

    CommandEvaluator evaluator;
    evaluator.TargetParameterList(list);
    const auto values =
        evaluator.GetValuesFromBytes(*read.transactionResponse->data, definitions->GetCommand(13, "0")->Response());
    ASSERT_EQ(values->Count(), 3);
    EXPECT_EQ(com::CStr(GetVariableValue(values->Item(1))), "TT-301  ");
    EXPECT_EQ(com::CStr(GetVariableValue(values->Item(2))), "FLOW LINE 4     ");
    EXPECT_EQ(GetVariableValue(values->Item(3)).toDate(), com::Date::fromParts(2024, 3, 5));
}

} // namespace
} // namespace PandevDtm
