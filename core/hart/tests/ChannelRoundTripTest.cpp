// Packed requests on the stand-in parent channel in front of the simulated device, whose reader,
// writer and byte encoder are its own: what the DTM writes the channel reads and the device
// takes, and the values of the device's answers decode to what was written or what the device
// holds.
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/tests/InstalledDtm.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "fdt/HARTCommXml.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"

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

// A DTM's connection through the channel to a simulated device: requests packed by the DTM's
// generator from the values of its data set, answers awaited on the manual clock.
class ChannelClient {
public:
    ChannelClient(std::shared_ptr<Main> main, std::shared_ptr<frame::SimulatedHartDevice> device)
        : m_main(std::move(main)), m_device(std::move(device)) {}

    // Connects and answers the communication reference; empty (and a test failure) when no
    // connect answer came.
    std::string connect() {
        fdt::HARTCommDocument connect;
        connect.connectRequest.emplace().address = fdt::HARTCommDocument::Address{0, "TT-101", 5};
        std::string text;
        EXPECT_TRUE(m_documents.GenerateXML(text, connect));
        EXPECT_TRUE(m_channel->ConnectRequest(m_answers, "c1", fdt::HARTCommDocument::kProtocolId, text));
        testenv::loop().sleep(5000);
        fdt::HARTCommDocument connected;
        EXPECT_TRUE(m_documents.LoadXML(m_answers->last, connected)) << m_documents.errorString() << m_answers->last;
        if (!connected.connectResponse || !connected.connectResponse->longAddress)
            return {};
        m_reference = connected.connectResponse->communicationReference;
        return m_reference;
    }

    // Sends the command with the data set's values of the named variables and answers the
    // answer's text.
    std::string transact(int16_t number, const std::vector<std::string>& names = {}) {
        const auto parameters = std::dynamic_pointer_cast<ParameterManager>(m_main->DtmKernel()->ParameterManager());
        const auto definition = parameters->GenericCommandManager()->GetCommand(number, "0");
        fdt::DtmVariableList values;
        for (const auto& name : names)
            values.Add(parameters->ParameterListManager()->GetVariableByName(name), name);
        const std::string request = parameters->CommandGenerator()->Generic_Request(m_reference, definition, values);
        m_answers->last.clear();
        EXPECT_TRUE(m_channel->TransactionRequest("t" + std::to_string(number), request)) << request;
        testenv::loop().sleep(5000);
        return m_answers->last;
    }

    // The answer's document; a test failure when the text is none.
    fdt::HARTCommDocument read(const std::string& text) {
        fdt::HARTCommDocument answer;
        EXPECT_TRUE(m_documents.LoadXML(text, answer)) << m_documents.errorString() << text;
        return answer;
    }

private:
    std::shared_ptr<Main> m_main;
    std::shared_ptr<frame::SimulatedHartDevice> m_device;
    std::shared_ptr<frame::ParentChannel> m_channel = std::make_shared<frame::ParentChannel>(m_device);
    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
    fdt::HARTCommXml m_documents;
    std::string m_reference;
};

using ChannelRoundTrip = test::InstalledDtm;

TEST_F(ChannelRoundTrip, WrittenTagDescriptorAndDateReadBackFromTheSimulatedDevice) {
    auto main = open();
    const auto definitions = commands(main);
    const auto list = offline(main);
    list->SetValueByName("TAG", "TT-301", fdt::fdt_packedAscii);
    list->SetValueByName("DESCRIPTOR", "Flow line 4", fdt::fdt_packedAscii);
    list->SetValueByName("DATE", com::Date::fromParts(2024, 3, 5), fdt::fdt_date);

    ChannelClient client(main, std::make_shared<frame::SimulatedHartDevice>());
    ASSERT_NE(client.connect(), "");
    const auto written = client.read(client.transact(18, {"TAG", "DESCRIPTOR", "DATE"}));
    ASSERT_TRUE(written.transactionResponse && written.transactionResponse->status);
    EXPECT_EQ(written.transactionResponse->status->responseCode, 0);
    const auto read = client.read(client.transact(13));
    ASSERT_TRUE(read.transactionResponse && read.transactionResponse->data);

    CommandEvaluator evaluator;
    evaluator.TargetParameterList(list);
    const auto values =
        evaluator.GetValuesFromBytes(*read.transactionResponse->data, definitions->GetCommand(13, "0")->Response(), 13);
    ASSERT_EQ(values->Count(), 3);
    EXPECT_EQ(com::CStr(GetVariableValue(values->Item(1))), "TT-301  ");
    EXPECT_EQ(com::CStr(GetVariableValue(values->Item(2))), "FLOW LINE 4     ");
    EXPECT_EQ(GetVariableValue(values->Item(3)).toDate(), com::Date::fromParts(2024, 3, 5));
}

// The reads of an upload from the default definitions, each answer evaluated into the data set:
// every answer is valid and the data set ends with what the device's profile holds.
TEST_F(ChannelRoundTrip, TheDevicesAnswersEvaluateToItsProfile) {
    auto main = open();
    const auto definitions = commands(main);
    const auto list = offline(main);
    auto device = std::make_shared<frame::SimulatedHartDevice>();
    ChannelClient client(main, device);
    const std::string reference = client.connect();
    ASSERT_NE(reference, "");

    auto evaluator = std::make_shared<CommandEvaluator>();
    evaluator->Initialize("HART-1", main->DtmKernel()->SchemaCache(), nullptr, main);
    evaluator->TargetParameterList(list);
    for (const int16_t number : {0, 3, 12, 13, 14, 15, 16, 20, 48}) {
        SCOPED_TRACE(number);
        auto request = std::make_shared<OnlineRequestEntry>();
        request->commandNumber(number);
        request->commandExtension("0");
        request->entryPoint(number == 0 ? PandevCommand::fdt_first : PandevCommand::fdt_intermediate);
        request->confirmationId(1900);
        request->response(definitions->GetCommand(number, "0")->Response());
        const std::string answer = client.transact(number);
        EXPECT_TRUE(evaluator->EvaluateResponse(*request, answer)) << answer;
        EXPECT_EQ(evaluator->ResponseTexts(), std::vector<std::string>{});
    }
    EXPECT_TRUE(evaluator->UploadOK());

    const auto& profile = device->profile();
    const struct {
        const char* name;
        com::Variant expected;
    } expected[] = {
        {"UNIV_CMD_REV", com::Variant(7.0)},
        {"DEVICE_ID_NUMBER", com::Variant(static_cast<double>(profile.deviceId))},
        {"MFR_ID_CODE", com::Variant(static_cast<double>(profile.manufacturerId))},
        {"DEVICE_PROFILE", com::Variant(static_cast<double>(profile.deviceProfile))},
        {"PV_CURR", com::Variant(12.0)},
        {"PV", com::Variant(50.0)},
        {"PV_UNITS", com::Variant(57.0)},
        {"SV", com::Variant(21.5)},
        {"MESSAGE", com::Variant(profile.message)},
        {"TAG", com::Variant(profile.tag)},
        {"DESCRIPTOR", com::Variant(profile.descriptor)},
        {"UPPER_SENSOR_LIMIT", com::Variant(110.0)},
        {"LOWER_SENSOR_LIMIT", com::Variant(-10.0)},
        {"PV_RANGE_UNITS_CODE", com::Variant(57.0)},
        {"UPPER_RANGE_VALUE", com::Variant(100.0)},
        {"LOWER_RANGE_VALUE", com::Variant(0.0)},
        {"FINAL_ASSY_NUMBER", com::Variant(static_cast<double>(profile.finalAssemblyNumber))},
        {"LONG_TAG", com::Variant(profile.longTag)},
    };
    for (const auto& value : expected) {
        SCOPED_TRACE(value.name);
        EXPECT_EQ(com::CStr(list->GetValueByName(value.name)), com::CStr(value.expected));
    }
    EXPECT_EQ(list->GetValueByName("DATE").toDate(), com::Date::fromParts(2024, 1, 1));
    EXPECT_EQ(list->GetValueByName("ADDITIONAL_DEVICE_STATUS").bytes(), profile.additionalStatus);
    EXPECT_EQ(list->GetInstanceofHARTVersion()->GetVersion(), HART7Wired);
}

} // namespace
} // namespace PandevDtm
