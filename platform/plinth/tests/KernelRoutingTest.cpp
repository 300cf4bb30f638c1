// Each FDT call reaches the customised object that owns it, in the states that admit it only.
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "xml/SchemaCache.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace plinth;
using plinth::testing::NullChannel;
using plinth::testing::RecordingTrio;
using plinth::testing::TestContainer;

namespace {

const std::string kTag = "TT-101";
const std::string kCall108 = R"(<FDT><FunctionCall functionId="108"/></FDT>)";

struct Dtm {
    std::shared_ptr<PlinthDtmMain> kernel = std::make_shared<PlinthDtmMain>();
    RecordingTrio trio;
    std::shared_ptr<TestContainer> container = std::make_shared<TestContainer>();
    std::shared_ptr<NullChannel> channel = std::make_shared<NullChannel>();

    Dtm() { trio.plugInto(*kernel); }

    // Drives the kernel along the usual path into the state.
    void driveTo(KernelState state) {
        if (state == KernelState::KernelInitialized)
            return;
        ASSERT_TRUE(kernel->Environment(kTag, container));
        if (state == KernelState::EnvironmentSet)
            return;
        ASSERT_TRUE(kernel->InitNew(""));
        if (state == KernelState::DeletePrepared) {
            ASSERT_TRUE(kernel->PrepareToDelete());
        } else if (state == KernelState::Released) {
            ASSERT_TRUE(kernel->PrepareToRelease());
        } else if (state == KernelState::CommunicationSet) {
            ASSERT_TRUE(kernel->SetCommunication(channel));
        }
        ASSERT_EQ(kernel->State(), static_cast<long>(state));
    }
};

struct Route {
    const char* call;
    std::function<void(PlinthDtmMain&)> invoke;
    const char* member;
    std::set<long> admitted;
};

} // namespace

TEST(KernelRouting, EachCallReachesItsOwnerInTheAdmittedStatesOnly) {
    const std::vector<Route> routes = {
        {"GetFunctions", [](PlinthDtmMain& k) { k.GetFunctions(""); }, "GetFunctions", {1, 2, 5, 6}},
        {"GetInformation", [](PlinthDtmMain& k) { k.GetInformation(""); }, "GetInformation", {1, 2, 5, 6}},
        {"GetActiveXProgId", [](PlinthDtmMain& k) { k.GetActiveXProgId(kCall108); }, "ActiveXProgIdForId",
         {1, 2, 5, 6}},
        {"Config", [](PlinthDtmMain& k) { k.Config("<FDT/>"); }, "InitFunctions", {2, 5, 6}},
        {"InvokeFunctionRequest", [](PlinthDtmMain& k) { k.InvokeFunctionRequest("I1", kCall108); },
         "InvokeFunctionRequest", {5, 6}},
        {"GetParameters", [](PlinthDtmMain& k) { k.GetParameters(""); }, "GetParameters", {5, 6}},
        {"SetParameters", [](PlinthDtmMain& k) { k.SetParameters("", "<New/>"); }, "SetParameters", {5, 6}},
        {"Verify", [](PlinthDtmMain& k) { k.Verify(); }, "Verify", {5, 6}},
        {"GetDocumentation", [](PlinthDtmMain& k) { k.GetDocumentation(kCall108); }, "GetDocumentation", {5, 6}},
        {"CancelAction", [](PlinthDtmMain& k) { k.CancelAction("I1"); }, "CancelOnline", {5, 6}},
        {"OnParameterChanged", [](PlinthDtmMain& k) { k.OnParameterChanged(kTag, "<Changed/>"); },
         "SetChangedParameters", {5, 6}},
        {"WriteProperties",
         [](PlinthDtmMain& k) {
             PropertyBag bag;
             com::resumeNext([&] { k.WriteProperties(bag); });
         },
         "GetPersistentParameters", {5, 6}},
        {"UploadRequest", [](PlinthDtmMain& k) { k.UploadRequest("I1", "FDT"); }, "Upload", {6}},
        {"DownloadRequest", [](PlinthDtmMain& k) { k.DownloadRequest("I1", "FDT"); }, "Download", {6}},
        {"online Compare",
         [](PlinthDtmMain& k) { static_cast<fdt::IDtmOnlineDiagnosis&>(k).Compare(); }, "CompareOnline", {6}},
    };
    const std::vector<KernelState> states = {KernelState::KernelInitialized, KernelState::EnvironmentSet,
                                             KernelState::Released,          KernelState::DeletePrepared,
                                             KernelState::Ready,             KernelState::CommunicationSet};
    for (const Route& route : routes) {
        for (KernelState state : states) {
            Dtm dtm;
            dtm.driveTo(state);
            dtm.trio.log->clear();
            route.invoke(*dtm.kernel);
            const long number = static_cast<long>(state);
            EXPECT_EQ(dtm.trio.log->contains(route.member), route.admitted.count(number) == 1)
                << route.call << " in state " << number;
        }
    }
}

TEST(KernelRouting, RefusedCallsAnswerFalseOrEmpty) {
    Dtm dtm;
    dtm.driveTo(KernelState::Ready);
    EXPECT_FALSE(dtm.kernel->UploadRequest("I1", "FDT"));
    EXPECT_EQ(static_cast<fdt::IDtmOnlineDiagnosis&>(*dtm.kernel).Compare(), "");
    EXPECT_FALSE(dtm.kernel->ReleaseCommunication());
    EXPECT_FALSE(dtm.kernel->PrepareToReleaseCommunication());
    EXPECT_FALSE(dtm.kernel->InitNew("")) << "a second initialisation";
    EXPECT_EQ(dtm.kernel->State(), 5);
}

TEST(KernelRouting, FunctionCallDocumentsAreReadForTheFunctionId) {
    Dtm dtm;
    dtm.driveTo(KernelState::Ready);
    EXPECT_EQ(dtm.kernel->GetActiveXProgId(R"(<FDT><fdt:FunctionCall xmlns:fdt="x" functionId="1001"/></FDT>)"),
              "Test.Page1001");
    EXPECT_TRUE(dtm.kernel->InvokeFunctionRequest("I7", kCall108));
    EXPECT_EQ(dtm.trio.functions->lastFunctionId, 108);
    dtm.trio.log->clear();
    for (const char* bad : {"", "<FDT/>", "<FDT><FunctionCall functionId=\"x\"/></FDT>", "<FDT><Function"}) {
        EXPECT_FALSE(dtm.kernel->InvokeFunctionRequest("I8", bad)) << bad;
        EXPECT_EQ(dtm.kernel->GetActiveXProgId(bad), "") << bad;
    }
    EXPECT_TRUE(dtm.trio.log->calls.empty());
}

TEST(KernelLifeCycle, StatesFiveAndSixFollowTheFrameCalls) {
    Dtm dtm;
    EXPECT_EQ(dtm.kernel->State(), 1);
    ASSERT_TRUE(dtm.kernel->Environment(kTag, dtm.container));
    EXPECT_EQ(dtm.kernel->State(), 2);
    EXPECT_EQ(dtm.trio.log->calls, (std::vector<std::string>{"Communication.Initialize", "InitTypes"}));
    EXPECT_EQ(dtm.trio.communication->systemTag, kTag);
    EXPECT_EQ(dtm.trio.communication->kernel.lock(), dtm.kernel);
    EXPECT_EQ(dtm.trio.types->messageHandler.lock(), std::dynamic_pointer_cast<PlinthDtmMessageHandler>(dtm.kernel));

    dtm.trio.log->clear();
    ASSERT_TRUE(dtm.kernel->InitNew("<DeviceType/>"));
    EXPECT_EQ(dtm.kernel->State(), 5);
    EXPECT_EQ(dtm.trio.log->calls,
              (std::vector<std::string>{"SetDeviceType", "InitParameter", "InitFunctions", "StateChanged"}));
    EXPECT_EQ(dtm.trio.parameter->systemTag, kTag);
    EXPECT_TRUE(dtm.trio.parameter->hasContainer);
    EXPECT_EQ(dtm.trio.parameter->communicationKernelCount, 1u);

    dtm.trio.log->clear();
    EXPECT_FALSE(dtm.kernel->SetCommunication({}));
    ASSERT_TRUE(dtm.kernel->SetCommunication(dtm.channel));
    EXPECT_EQ(dtm.kernel->State(), 6);
    EXPECT_EQ(dtm.kernel->ParentChannel(), dtm.channel);
    EXPECT_EQ(dtm.trio.log->calls,
              (std::vector<std::string>{"Communication.InitializeCommunication", "StateChanged"}));
    EXPECT_FALSE(dtm.kernel->PrepareToRelease()) << "the communication must be released first";

    EXPECT_TRUE(dtm.kernel->PrepareToReleaseCommunication());
    EXPECT_EQ(dtm.kernel->State(), 6);
    dtm.trio.communication->agreeToRelease = false;
    EXPECT_FALSE(dtm.kernel->ReleaseCommunication());
    EXPECT_EQ(dtm.kernel->State(), 6) << "stays set while a communication kernel holds on";
    dtm.trio.communication->agreeToRelease = true;
    EXPECT_TRUE(dtm.kernel->ReleaseCommunication());
    EXPECT_EQ(dtm.kernel->State(), 5);
    EXPECT_EQ(dtm.kernel->ParentChannel(), nullptr);

    EXPECT_TRUE(dtm.kernel->PrepareToRelease());
    EXPECT_EQ(dtm.kernel->State(), 3);
    EXPECT_EQ(dtm.kernel->CustomizedFunctions(), nullptr);
    EXPECT_EQ(dtm.kernel->CustomizedParameter(), nullptr);
    EXPECT_TRUE(dtm.kernel->PrepareToRelease()) << "a second release is agreed and finds nothing to drop";
}

TEST(KernelLifeCycle, ConfigAfterEnvironmentKeepsTheUserInformation) {
    Dtm dtm;
    dtm.driveTo(KernelState::EnvironmentSet);
    const std::string user = R"(<FDT><UserInformation userLevel="4" userName="Ann"/></FDT>)";
    EXPECT_TRUE(dtm.kernel->Config(user));
    EXPECT_FALSE(dtm.kernel->Config("not xml")) << "unreadable user information is passed on, but not accepted";
    EXPECT_TRUE(dtm.kernel->Config(user));
    dtm.trio.log->clear();
    ASSERT_TRUE(dtm.kernel->InitNew(""));
    EXPECT_FALSE(dtm.trio.log->contains("InitFunctions")) << "the catalogue was initialised by Config already";
    EXPECT_EQ(dtm.trio.functions->userParameter, user);
    EXPECT_EQ(dtm.kernel->UserInformation(), user);
}

TEST(KernelLifeCycle, OfflineCompareReadsTheOtherInstanceThroughTheFrame) {
    // A tag the frame does not know leaves nothing to compare with.
    Dtm dtm;
    dtm.driveTo(KernelState::Ready);
    auto& diagnosis = static_cast<fdt::IDtmDiagnosis&>(*dtm.kernel);
    EXPECT_FALSE(dtm.kernel->InitCompare("OTHER"));
    EXPECT_FALSE(diagnosis.Compare());
    EXPECT_FALSE(dtm.kernel->ReleaseCompare());

    // The other instance's data set reaches the parameter object's Compare.
    Dtm other;
    other.driveTo(KernelState::Ready);
    dtm.container->dtms["OTHER"] = other.kernel;
    other.trio.parameter->dataSet = "<DefaultDataSet/>";
    ASSERT_TRUE(dtm.kernel->InitCompare("OTHER"));
    EXPECT_TRUE(diagnosis.Compare());
    other.trio.parameter->dataSet = "<Other/>";
    EXPECT_TRUE(diagnosis.Compare()) << "compared with the data set read at InitCompare";
    EXPECT_EQ(dtm.trio.parameter->lastDocument, "<DefaultDataSet/>");
    EXPECT_TRUE(dtm.kernel->ReleaseCompare());
    EXPECT_EQ(dtm.container->notices.back(), "ReleaseDtmForSystemTag(OTHER)");
    EXPECT_FALSE(diagnosis.Compare()) << "released";
}

TEST(KernelServices, TheKernelHandsOutItsOwnServices) {
    Dtm dtm;
    dtm.driveTo(KernelState::Ready);
    ASSERT_NE(dtm.kernel->SchemaCache(), nullptr);
    ASSERT_NE(dtm.kernel->ResourceServer(), nullptr);
    ASSERT_NE(dtm.kernel->UserMessageService(), nullptr);
    EXPECT_EQ(dtm.kernel->SchemaCache(), dtm.kernel->SchemaCache());
    EXPECT_EQ(dtm.kernel->CustomizedTypes(), dtm.trio.types);
    EXPECT_EQ(dtm.kernel->FunctionManager(), dtm.trio.functions);
    EXPECT_EQ(dtm.kernel->ParameterManager(), dtm.trio.parameter);
    EXPECT_EQ(dtm.kernel->FdtContainer(), dtm.container);
    EXPECT_EQ(dtm.kernel->BulkData(), nullptr) << "the test container keeps no bulk data";

    EXPECT_TRUE(dtm.kernel->SetLanguage(1031));
    EXPECT_EQ(dtm.kernel->ResourceServer()->LanguageId(), 7) << "kept as the primary language";
    EXPECT_TRUE(dtm.kernel->PrivateDialogEnabled(false));
    EXPECT_FALSE(dtm.kernel->UserMessageService()->MayShowDialogs());
}
