// The kernel's side of the pages and of the DTM's own objects: messages to the frame, the
// data-set lock between clients, save requests, the audit trail and persistence.
#include "fdt/IFdtEvents.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/NoticeQueue.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"

#include "com/Error.h"
#include "os/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plinth;
using plinth::testing::RecordingTrio;
using plinth::testing::TestContainer;

namespace {

const std::string kTag = "PT-7";
const std::string kCall108 = R"(<FDT><FunctionCall functionId="108"/></FDT>)";

// One client of a DTM instance: its own DTM object (kernel and customised objects) in its own
// frame container, sharing the project's lock table with the other clients.
struct Client {
    std::shared_ptr<PlinthDtmMain> kernel = std::make_shared<PlinthDtmMain>();
    RecordingTrio trio;
    std::shared_ptr<TestContainer> container;
    std::shared_ptr<plinth::testing::NullChannel> channel = std::make_shared<plinth::testing::NullChannel>();
    std::vector<std::string> pageEvents;
    com::Connection lockConnection, unlockConnection, changedConnection;

    explicit Client(const std::string& user,
                    std::shared_ptr<DataSetLockTable> locks = std::make_shared<DataSetLockTable>())
        : container(std::make_shared<TestContainer>(std::move(locks))) {
        trio.plugInto(*kernel);
        container->attach(kTag, user, kernel);
        lockConnection = kernel->LockDataSet.connect([this](const std::string& u) { pageEvents.push_back("Lock " + u); });
        unlockConnection =
            kernel->UnlockDataSet.connect([this](const std::string& u) { pageEvents.push_back("Unlock " + u); });
        changedConnection = kernel->ParameterChanged.connect([this] { pageEvents.push_back("Changed"); });
        EXPECT_TRUE(kernel->Environment(kTag, container));
        EXPECT_TRUE(kernel->InitNew(""));
    }
};

} // namespace

TEST(KernelMessages, EveryMessageReachesTheFrame) {
    Client client("Ann");
    // The ends of requests reach the frame for the requests it was answered True to.
    ASSERT_TRUE(client.kernel->SetCommunication(client.channel));
    ASSERT_TRUE(client.kernel->UploadRequest("U1", ""));
    ASSERT_TRUE(client.kernel->DownloadRequest("D1", ""));
    ASSERT_TRUE(client.kernel->InvokeFunctionRequest("F1", kCall108));
    struct Case {
        std::function<void(PlinthDtmMain&)> send;
        std::string notice;
        // A page's own request, which still reaches the frame once the DTM is released.
        bool ofAPage = false;
    };
    const std::vector<Case> cases = {
        {[](PlinthDtmMain& k) { k.OnErrorMessage(kTag, "broken"); }, "OnErrorMessage(PT-7, broken)"},
        {[](PlinthDtmMain& k) { k.OnProgress(kTag, "Upload", 9, true); }, "OnProgress(PT-7, Upload, 9, True)"},
        {[](PlinthDtmMain& k) { k.OnUploadFinished("U1", true); }, "OnUploadFinished(U1, True)"},
        {[](PlinthDtmMain& k) { k.OnDownloadFinished("D1", false); }, "OnDownloadFinished(D1, False)"},
        {[](PlinthDtmMain& k) { k.OnFunctionsChanged(kTag); }, "OnFunctionChanged(PT-7)"},
        {[](PlinthDtmMain& k) { k.OnOpenFunction(kTag, "<FC/>"); }, "OpenActiveXControlRequest(PT-7, <FC/>)"},
        {[](PlinthDtmMain& k) { k.OnOnlineStateChanged(kTag, 1); }, "OnOnlineStateChanged(PT-7, 1)"},
        {[](PlinthDtmMain& k) { k.OnFunctionRequestFinished("F1", true); }, "OnInvokedFunctionFinished(F1, True)"},
        {[](PlinthDtmMain& k) { k.OnPersistentData(kTag, "<DS/>"); }, "OnParameterChanged(PT-7, <DS/>)"},
        {[](PlinthDtmMain& k) { k.OnPreparedToReleaseCommunication(kTag); },
         "OnPreparedToReleaseCommunication(PT-7)"},
        {[](PlinthDtmMain& k) { k.CloseRequest("P1"); }, "CloseActiveXControlRequest(P1)", true},
        {[](PlinthDtmMain& k) { k.AuditTrailWrite(kTag, "<Entry/>"); }, "AuditTrailWrite(PT-7, <Entry/>)"},
        {[](PlinthDtmMain& k) { k.AuditTrailEnd(kTag, true); }, "AuditTrailEnd(PT-7, True)"},
    };
    for (const Case& c : cases) {
        client.container->notices.clear();
        c.send(*client.kernel);
        // The ends of requests and of the communication's release go out from the loop.
        os::MessageLoop::current().doEvents();
        EXPECT_EQ(client.container->notices, std::vector<std::string>{c.notice});
    }
    EXPECT_TRUE(client.kernel->AuditTrailBegin(kTag));

    // Once released, the DTM tells the frame nothing, whatever of it still runs.
    ASSERT_TRUE(client.kernel->ReleaseCommunication());
    ASSERT_TRUE(client.kernel->PrepareToRelease());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice + " after the release");
        client.container->notices.clear();
        c.send(*client.kernel);
        os::MessageLoop::current().doEvents();
        EXPECT_EQ(client.container->notices,
                  c.ofAPage ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    }
    EXPECT_FALSE(client.kernel->AuditTrailBegin(kTag));
}

// The frame may release the DTM from its handler of a request's end: that end reaches it from
// the loop, never from inside the call that raised it, and all of them before the release.
TEST(KernelMessages, EndsReachTheFrameFromTheLoopAndAllBeforeTheRelease) {
    Client client("Ann");
    ASSERT_TRUE(client.kernel->SetCommunication(client.channel));
    ASSERT_TRUE(client.kernel->UploadRequest("U1", ""));
    ASSERT_TRUE(client.kernel->DownloadRequest("D1", ""));
    ASSERT_TRUE(client.kernel->InvokeFunctionRequest("F1", kCall108));
    client.kernel->OnUploadFinished("U1", true);
    client.kernel->OnPreparedToReleaseCommunication(kTag);
    EXPECT_TRUE(client.container->notices.empty()) << "not from inside the call that raised them";
    os::MessageLoop::current().doEvents();
    // The release of the communication ends what it left open, before its own notice.
    EXPECT_EQ(client.container->notices,
              (std::vector<std::string>{"OnUploadFinished(U1, True)", "OnDownloadFinished(D1, False)",
                                        "OnInvokedFunctionFinished(F1, False)",
                                        "OnPreparedToReleaseCommunication(PT-7)"}));
    ASSERT_TRUE(client.kernel->ReleaseCommunication());

    client.container->notices.clear();
    ASSERT_TRUE(client.kernel->InvokeFunctionRequest("F2", kCall108));
    ASSERT_TRUE(client.kernel->InvokeFunctionRequest("F3", kCall108));
    client.kernel->OnFunctionRequestFinished("F2", true);
    client.kernel->OnDownloadFinished("D1", true);
    ASSERT_TRUE(client.kernel->PrepareToRelease());
    EXPECT_EQ(client.container->notices, (std::vector<std::string>{"OnInvokedFunctionFinished(F2, True)",
                                                                   "OnInvokedFunctionFinished(F3, False)"}))
        << "each once, the one still open ended by the release, none for a request told already";
    client.kernel->OnUploadFinished("U2", true);
    os::MessageLoop::current().doEvents();
    EXPECT_EQ(client.container->notices.size(), 2u) << "nothing after the release";
}

// While one DTM waits for its device (a wait of its own holds its notices), the notices of another
// DTM in the frame go on: the frame that waits for that other DTM's notice hears it in time. The
// hold used to be the process's, and held every DTM's notices.
TEST(KernelMessages, AWaitOfOneDtmHoldsOnlyItsOwnNotices) {
    Client waiting("Ann");
    Client other("Bob");
    auto& loop = os::MessageLoop::current();
    {
        const NoticeQueue::Hold hold(waiting.kernel->Notices());
        waiting.kernel->OnPreparedToReleaseCommunication(kTag);
        other.kernel->OnPreparedToReleaseCommunication(kTag);
        loop.sleep(100);
        EXPECT_TRUE(waiting.kernel->Notices()->held());
        EXPECT_FALSE(other.kernel->Notices()->held());
        EXPECT_TRUE(waiting.container->notices.empty()) << "held while its DTM waits";
        EXPECT_EQ(other.container->notices, std::vector<std::string>{"OnPreparedToReleaseCommunication(PT-7)"});
    }
    loop.doEvents();
    EXPECT_EQ(waiting.container->notices, std::vector<std::string>{"OnPreparedToReleaseCommunication(PT-7)"})
        << "delivered once the wait is over";
}

// A release of the communication announced again after the communication told it is prepared
// (the frame asks for it inside that notice) gets a notice of its own, however the DTM's objects
// took the call: the communication, prepared, has none on its way. One announced while the
// notice is still on its way shares it.
TEST(KernelMessages, AReleaseAnnouncedAfterThePreparedNoticeGetsItsOwn) {
    const struct {
        const char* name;
        bool toldBefore;
        std::size_t notices;
    } cases[] = {{"AnnouncedAfterTheNotice", true, 2}, {"AnnouncedWhileTheNoticeIsOnItsWay", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client("Ann");
        auto& loop = os::MessageLoop::current();
        ASSERT_TRUE(client.kernel->SetCommunication(client.channel));
        client.kernel->ReleaseOfCommunicationAnnounced();
        client.trio.communication->state = dtmCommunicationZombie;
        if (c.toldBefore) {
            client.kernel->OnPreparedToReleaseCommunication(kTag);
            loop.doEvents();
            ASSERT_EQ(client.container->notices, std::vector<std::string>{"OnPreparedToReleaseCommunication(PT-7)"});
        }
        client.kernel->ReleaseOfCommunicationAnnounced();
        if (!c.toldBefore) {
            loop.sleep(1);
            client.kernel->OnPreparedToReleaseCommunication(kTag);
        }
        loop.sleep(PlinthDtmMain::kReleaseAnswerWaitMs);
        EXPECT_EQ(client.container->notices,
                  std::vector<std::string>(c.notices, "OnPreparedToReleaseCommunication(PT-7)"));
        EXPECT_FALSE(client.kernel->ReleaseOfCommunicationOwed());
    }
}

TEST(KernelMessages, MessagesWithoutAFrameAreDroppedQuietly) {
    auto kernel = std::make_shared<PlinthDtmMain>();
    RecordingTrio trio;
    trio.plugInto(*kernel);
    ASSERT_TRUE(kernel->Environment(kTag, {}));
    kernel->OnErrorMessage(kTag, "nobody listens");
    EXPECT_FALSE(kernel->AuditTrailBegin(kTag));
    ASSERT_TRUE(kernel->InitNew(""));
    EXPECT_FALSE(kernel->SaveRequest());
    EXPECT_TRUE(kernel->LockRequest()) << "with no frame nobody else can hold the data set";
}

TEST(KernelControlSupport, PagesAreCountedAndSavesGoToTheFrame) {
    Client client("Ann");
    client.kernel->ControlOpened("P1");
    client.kernel->ControlOpened("P2");
    client.kernel->ControlReleased("P1");
    EXPECT_EQ(client.kernel->OpenControls(), (std::set<std::string>{"P2"}));

    EXPECT_TRUE(client.kernel->SaveRequest());
    EXPECT_EQ(client.container->notices.back(), "SaveRequest(PT-7)");
    client.container->saveAnswer = false;
    EXPECT_FALSE(client.kernel->SaveRequest());
}

TEST(KernelDataSetLock, OneClientAtATimeAndTheOthersAreTold) {
    auto locks = std::make_shared<DataSetLockTable>();
    Client first("Ann", locks);
    Client second("Bob", locks);

    EXPECT_TRUE(first.kernel->LockRequest());
    EXPECT_TRUE(first.kernel->LockRequest()) << "asking again while holding it";
    EXPECT_FALSE(first.kernel->DataSetLocked());
    EXPECT_TRUE(second.kernel->DataSetLocked());
    EXPECT_EQ(second.pageEvents, std::vector<std::string>{"Lock Ann"});

    second.pageEvents.clear();
    EXPECT_FALSE(second.kernel->LockRequest());
    EXPECT_EQ(second.pageEvents, std::vector<std::string>{"Lock Ann"}) << "the refused client learns the holder";
    EXPECT_TRUE(first.pageEvents.empty());

    second.pageEvents.clear();
    first.kernel->UnlockRequest();
    EXPECT_EQ(second.pageEvents, std::vector<std::string>{"Unlock Ann"});
    EXPECT_FALSE(second.kernel->DataSetLocked());
    EXPECT_TRUE(second.kernel->LockRequest());
    EXPECT_EQ(first.pageEvents, std::vector<std::string>{"Lock Bob"});
    EXPECT_EQ(locks->Holder(kTag), "Bob");

    // Releasing the DTM object gives its lock back.
    EXPECT_TRUE(second.kernel->PrepareToRelease());
    EXPECT_EQ(locks->Holder(kTag), std::nullopt);
    EXPECT_EQ(first.pageEvents.back(), "Unlock Bob");
}

TEST(KernelDataSetLock, AChangeByAnotherClientReachesTheParametersAndThePages) {
    Client client("Ann");
    client.kernel->OnParameterChanged("OTHER-TAG", "<Changed/>");
    EXPECT_TRUE(client.pageEvents.empty());
    client.kernel->OnParameterChanged(kTag, "<Changed/>");
    EXPECT_EQ(client.trio.parameter->lastDocument, "<Changed/>");
    EXPECT_EQ(client.pageEvents, std::vector<std::string>{"Changed"});

    client.pageEvents.clear();
    EXPECT_TRUE(client.kernel->SetParameters("", "<FromFrame/>"));
    EXPECT_EQ(client.pageEvents, std::vector<std::string>{"Changed"});
}

TEST(KernelPersistence, TheDataSetTravelsThroughThePropertyBag) {
    Client writer("Ann");
    ASSERT_TRUE(writer.kernel->SetParameters("", "<DataSet value=\"42\"/>"));
    PropertyBag bag;
    writer.kernel->WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty(PlinthDtmMain::kDataSetProperty), "<DataSet value=\"42\"/>");

    auto reader = std::make_shared<PlinthDtmMain>();
    RecordingTrio trio;
    trio.plugInto(*reader);
    EXPECT_THROW(reader->ReadProperties(bag), com::Error) << "a load before Environment";
    ASSERT_TRUE(reader->Environment(kTag, {}));
    reader->ReadProperties(bag);
    EXPECT_EQ(reader->State(), 5);
    EXPECT_EQ(trio.parameter->dataSet, "<DataSet value=\"42\"/>");
    EXPECT_EQ(trio.log->calls, (std::vector<std::string>{"Communication.Initialize", "InitTypes",
                                                         "SetPersistentParameters", "InitParameter", "InitFunctions",
                                                         "StateChanged"}));
    EXPECT_THROW(reader->ReadProperties(bag), com::Error) << "a second load";
}

TEST(KernelPersistence, AnEmptyDataSetIsNeverStored) {
    Client client("Ann");
    client.trio.parameter->dataSet.clear();
    client.trio.parameter->errorMessage = "loader failed";
    PropertyBag bag;
    bag.WriteProperty(PlinthDtmMain::kDataSetProperty, "<Saved/>");
    try {
        client.kernel->WriteProperties(bag);
        FAIL() << "no error";
    } catch (const com::Error& e) {
        EXPECT_NE(e.description().find("loader failed"), std::string::npos);
    }
    EXPECT_EQ(bag.ReadProperty(PlinthDtmMain::kDataSetProperty), "<Saved/>");
}

TEST(KernelPersistence, ABagWithoutDataSetLoadsLikeANewInstance) {
    auto kernel = std::make_shared<PlinthDtmMain>();
    RecordingTrio trio;
    trio.plugInto(*kernel);
    ASSERT_TRUE(kernel->Environment(kTag, {}));
    kernel->ReadProperties(PropertyBag());
    EXPECT_FALSE(trio.log->contains("SetPersistentParameters"));
    EXPECT_EQ(trio.parameter->dataSet, "<DefaultDataSet/>");
}

TEST(PropertyBagTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    PropertyBag bag;
    EXPECT_EQ(bag.ReadProperty("Missing", "fallback"), "fallback");
    bag.WriteProperty("DataSet", "1");
    bag.WriteProperty("Other", "2");
    bag.WriteProperty("DATASET", "3");
    EXPECT_EQ(bag.ReadProperty("dataset"), "3");
    EXPECT_EQ(bag.Names(), (std::vector<std::string>{"DataSet", "Other"}));
    const auto properties = bag.Properties();
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].name, "DataSet");
    EXPECT_EQ(properties[0].value, "3");
    EXPECT_EQ(properties[1].name, "Other");
    EXPECT_EQ(properties[1].value, "2");
}

namespace {

// A client's DTM object that records what the lock table tells it.
struct RecordingEvents : fdt::IFdtEvents {
    std::vector<std::string> told;
    void OnChildParameterChanged(const std::string&) override {}
    void OnParameterChanged(const std::string& systemTag, const std::string&) override {
        told.push_back("Changed " + systemTag);
    }
    void OnLockDataSet(const std::string& systemTag, const std::string& userName) override {
        told.push_back("Lock " + systemTag + " " + userName);
    }
    bool OnUnlockDataSet(const std::string& systemTag, const std::string& userName) override {
        told.push_back("Unlock " + systemTag + " " + userName);
        return true;
    }
};

} // namespace

TEST(KernelDataSetLock, OnlyTheOtherClientsOfTheTagAreTold) {
    DataSetLockTable locks;
    // Many clients of other tags around the two clients of one tag, joined before, between and after.
    std::vector<std::shared_ptr<RecordingEvents>> bystanders;
    const auto joinBystanders = [&](int count) {
        for (int i = 0; i < count; ++i) {
            bystanders.push_back(std::make_shared<RecordingEvents>());
            locks.Join("OTHER-" + std::to_string(bystanders.size()), "Eve", bystanders.back());
        }
    };
    joinBystanders(50);
    const auto ann = std::make_shared<RecordingEvents>();
    const auto annId = locks.Join(kTag, "Ann", ann);
    joinBystanders(50);
    const auto bob = std::make_shared<RecordingEvents>();
    const auto bobId = locks.Join(kTag, "Bob", bob);
    const auto gone = std::make_shared<RecordingEvents>();
    locks.Leave(locks.Join(kTag, "Cy", gone));
    joinBystanders(50);

    EXPECT_TRUE(locks.Lock(annId));
    locks.TellParameterChanged(annId, "<DS/>");
    locks.Unlock(annId);
    locks.Leave(bobId);
    EXPECT_TRUE(locks.Lock(annId));

    EXPECT_TRUE(ann->told.empty());
    EXPECT_EQ(bob->told, (std::vector<std::string>{"Lock PT-7 Ann", "Changed PT-7", "Unlock PT-7 Ann"}));
    EXPECT_TRUE(gone->told.empty()) << "a client that left";
    for (const auto& bystander : bystanders)
        EXPECT_TRUE(bystander->told.empty());

    // A tag whose clients all left starts afresh.
    locks.Leave(annId);
    EXPECT_EQ(locks.Holder(kTag), std::nullopt);
    const auto dan = std::make_shared<RecordingEvents>();
    EXPECT_TRUE(locks.Lock(locks.Join(kTag, "Dan", dan)));
    EXPECT_TRUE(dan->told.empty());
    EXPECT_EQ(locks.Holder(kTag), "Dan");
}
