// The DTM online from end to end: the frame gives the DTM a parent channel over the simulated
// device; a requester connects through the DTM's communication object, reads commands 0 and 3
// packed from the default definitions, evaluates the answers into the offline list and
// disconnects again. Every answer reaches it later, through the communication object.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/MessageLoop.h"
#include "os/testing/TempFolder.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "testenv/TestEnvironment.h"

#include "PandevCommand/CXML_HARTCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PandevDtm;

const std::string kTag = "HART-1";

// A requester of the communication object, as the parameter manager is one.
struct Requester : plinth::IBaseCommunicationCallback {
    struct Answer {
        std::string kind;
        std::string invokeId;
        std::string text;
    };
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        answers.push_back({"connect", invokeId, response});
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override {
        answers.push_back({"disconnect", invokeId, response});
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        answers.push_back({"transaction", invokeId, response});
    }
    void OnAbort(const std::string& reference) override { answers.push_back({"abort", {}, reference}); }

    // The next answer, waited for on the manual clock; a test failure when none comes.
    Answer next() {
        testenv::loop().waitUntil([&] { return answers.size() > taken; }, 5000);
        if (answers.size() <= taken) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        return answers[taken++];
    }

    std::vector<Answer> answers;
    size_t taken = 0;
};

class OnlineRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
    }

    fdt::HARTCommDocument read(const std::string& text) {
        fdt::HARTCommDocument document;
        EXPECT_TRUE(documents.LoadXML(text, document)) << documents.errorString() << text;
        return document;
    }

    os::testing::TempFolder project;
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
    fdt::HARTCommXml documents;
};

TEST_F(OnlineRoundTrip, ARequesterReadsTheDeviceThroughTheCommunicationObject) {
    auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{4, "Ann", "Plant"}, out);
    auto main = std::dynamic_pointer_cast<Main>(fdtFrame->OpenDtm(Main::ProgId, kTag));
    ASSERT_TRUE(main);
    auto device = std::make_shared<frame::SimulatedHartDevice>();
    const auto channel = fdtFrame->SetDeviceCommunication(kTag, device);
    ASSERT_TRUE(channel);
    const auto comm = main->DtmCommunicationKernels().at(0);
    ASSERT_EQ(comm->State(), plinth::dtmCommunicationSet);
    auto requester = std::make_shared<Requester>();

    fdt::HARTCommDocument connect;
    connect.connectRequest.emplace().address = fdt::HARTCommDocument::Address{0, "TT-101", 5};
    std::string connectText;
    ASSERT_TRUE(documents.GenerateXML(connectText, connect));
    // The frame's answers come back through Main, which hands them to its communication kernels.
    ASSERT_TRUE(comm->Connect(main, requester, "C1", "036d1498-387b-11d4-86e1-00e0987270b9", connectText));
    const auto connected = requester->next();
    ASSERT_EQ(connected.kind, "connect");
    const auto answer = read(connected.text);
    ASSERT_TRUE(answer.connectResponse);
    const std::string own = answer.connectResponse->communicationReference;
    EXPECT_NE(own, channel->communicationReference());
    EXPECT_EQ(comm->State(), plinth::dtmOnline);

    const auto parameters = std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
    ASSERT_TRUE(parameters);
    const auto list = parameters->ParameterListManager();
    auto evaluator = std::make_shared<CommandEvaluator>();
    evaluator->Initialize(kTag, main->DtmKernel()->SchemaCache(), nullptr, main);
    evaluator->TargetParameterList(list);
    for (const int16_t number : {0, 3}) {
        SCOPED_TRACE(number);
        const auto definition = parameters->GenericCommandManager()->GetCommand(number, "0");
        ASSERT_TRUE(definition);
        const std::string request = parameters->CommandGenerator()->Generic_Request(own, definition, {});
        const std::string invokeId = "T" + std::to_string(number);
        ASSERT_TRUE(comm->Transaction(own, requester, invokeId, request)) << request;
        const auto transacted = requester->next();
        ASSERT_EQ(transacted.kind, "transaction");
        EXPECT_EQ(transacted.invokeId, invokeId);

        auto entry = std::make_shared<OnlineRequestEntry>();
        entry->commandNumber(number);
        entry->commandExtension("0");
        entry->confirmationId(1900);
        entry->entryPoint(number == 0 ? PandevCommand::fdt_first : PandevCommand::fdt_last);
        entry->response(definition->Response());
        EXPECT_TRUE(evaluator->EvaluateResponse(*entry, transacted.text)) << transacted.text;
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
        {"PV_CURR", com::Variant(12.0)},
        {"PV", com::Variant(50.0)},
        {"PV_UNITS", com::Variant(57.0)},
        {"SV", com::Variant(21.5)},
    };
    for (const auto& value : expected) {
        SCOPED_TRACE(value.name);
        EXPECT_EQ(com::CStr(list->GetValueByName(value.name)), com::CStr(value.expected));
    }

    ASSERT_TRUE(comm->Disconnect(own, requester, "D1"));
    const auto disconnected = requester->next();
    ASSERT_EQ(disconnected.kind, "disconnect");
    const auto closing = read(disconnected.text);
    ASSERT_TRUE(closing.disconnectResponse);
    EXPECT_EQ(closing.disconnectResponse->communicationReference, own);
    EXPECT_EQ(comm->State(), plinth::dtmCommunicationSet);
    EXPECT_EQ(channel->communicationReference(), "");

    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
    EXPECT_EQ(requester->answers.size(), 4u) << "each answer once";
}

} // namespace
