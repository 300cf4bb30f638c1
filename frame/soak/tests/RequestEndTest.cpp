// Every request a DTM accepts ends exactly once, False with its reason when its end became
// impossible, and a refused one gets no notice: the roads that once left a request open until
// the frame released the DTM, each on the stand-in frame and the simulated device, on the manual
// clock. Documents that are not what a call takes are refused at the call.
#include "frame/soak/SequenceFrame.h"

#include "PandevControls/Registration.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/dtm/ServiceEntriesCache.h"
#include "core/parameters/ParameterManager.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmOnlineDiagnosis.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/ItemListRoot.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/soak/WatchedChannel.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "plinth/IPersistPropertyBag.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = frame::SequenceFrame::Notice::Kind;

const std::string kTag = "ENDS-1";
// "Never" in the sequences: not within this time on the loop's clock.
constexpr int64_t kNeverMs = 300000;
constexpr uint8_t kAccessRestricted = 16;

class RequestEnds : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        plinth::UserMessageService::processWide();
        m_entries = testenv::folder().path() / "entries";
        os::setEnv("ServiceEntriesPath", m_entries.string());
        alwaysDisconnect(false);
        m_frame = std::make_shared<frame::SequenceFrame>(testenv::folder().path() / "project",
                                                         frame::UserInformation{4, "ends", "Ends"}, m_out);
        m_frame->listen([this](const frame::SequenceFrame::Notice& notice) {
            if (notice.kind == Kind::PreparedToReleaseCommunication)
                ++m_prepared;
            else
                m_ends[{notice.kind, notice.key}].push_back(now());
        });
    }

    void TearDown() override {
        if (m_frame && m_frame->Dtm(kTag))
            m_frame->CloseDtm(kTag, false);
        if (m_frame)
            m_frame->listen({});
    }

    void alwaysDisconnect(bool on) {
        const auto file = m_entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml";
        os::createFolderChain(file.parent_path());
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                               "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n"
                               "<CommonEntries Key=\"AlwaysDisconnect\" Value=\""
                            << (on ? "1" : "0") << "\"/>\r\n</ServiceEntriesList>\r\n";
        PandevDtm::ServiceEntriesCache::instance().forget();
    }

    static int64_t now() { return os::MessageLoop::current().clock()->nowMs(); }
    static void pump(int64_t ms) { os::MessageLoop::current().sleep(ms); }

    std::shared_ptr<frame::SimulatedHartDevice> device(int revision = 7) {
        frame::SimulatedHartProfile profile;
        profile.revision = revision;
        m_device = std::make_shared<frame::SimulatedHartDevice>(profile);
        return m_device;
    }

    std::shared_ptr<com::Object> open() { return m_frame->OpenDtm(PandevDtm::Main::ProgId, kTag); }

    void connect(int64_t wireDelayMs = 0) {
        frame::ParentChannel::Options options;
        options.wireDelay = frame::WireDelay::fixed(wireDelayMs);
        m_channel = m_frame->SetDeviceCommunication(kTag, m_device ? m_device : device(), options);
        ASSERT_TRUE(m_channel);
    }

    template <class View>
    std::shared_ptr<View> as() const {
        return std::dynamic_pointer_cast<View>(m_frame->Dtm(kTag));
    }
    bool upload(const std::string& id) { return as<fdt::IDtmOnlineParameter>()->UploadRequest(id, ""); }
    bool download(const std::string& id) { return as<fdt::IDtmOnlineParameter>()->DownloadRequest(id, ""); }

    // The first two items the DTM offers for single data access, as a read request's item list.
    std::string itemList() const {
        const auto access = as<dataaccess::IDtmSingleDataAccess>();
        static const std::regex kId("<(?:fdt:)?ItemInfo[^>]*\\sid=\"([^\"]+)\"");
        const std::string infos = access->GetItemInfoList();
        auto list = std::make_shared<fdt::ItemList>();
        auto found = std::sregex_iterator(infos.begin(), infos.end(), kId);
        for (int n = 0; found != std::sregex_iterator() && n < 2; ++found, ++n) {
            auto item = std::make_shared<fdt::Item>();
            item->setId((*found)[1].str());
            list->Add(std::move(item));
        }
        auto root = std::make_shared<fdt::ItemListRoot>();
        root->setItemList(list);
        std::string text;
        fdt::ItemListLoader().Write(root, text);
        return text;
    }

    int ends(Kind kind, const std::string& id) const {
        const auto it = m_ends.find({kind, id});
        return it == m_ends.end() ? 0 : static_cast<int>(it->second.size());
    }
    // Whether the request ended once within the time on the loop's clock from the mark.
    ::testing::AssertionResult endedOnceWithin(Kind kind, const std::string& id, int64_t fromMs, int64_t withinMs) const {
        const auto it = m_ends.find({kind, id});
        if (it == m_ends.end())
            return ::testing::AssertionFailure() << id << " never ended\n" << m_out.str();
        if (it->second.size() != 1)
            return ::testing::AssertionFailure() << id << " ended " << it->second.size() << " times";
        if (it->second.front() - fromMs > withinMs)
            return ::testing::AssertionFailure() << id << " ended after " << it->second.front() - fromMs << " ms";
        return ::testing::AssertionSuccess();
    }
    // Pumps until the request ended or the time ran out.
    void waitForEnd(Kind kind, const std::string& id, int64_t withinMs = kNeverMs) {
        os::MessageLoop::current().waitUntil([&] { return ends(kind, id) > 0; }, withinMs);
    }
    void waitForPrepared(int before, int64_t withinMs = kNeverMs) {
        os::MessageLoop::current().waitUntil([&] { return m_prepared > before; }, withinMs);
    }

    std::filesystem::path m_entries;
    std::ostringstream m_out;
    std::shared_ptr<frame::SequenceFrame> m_frame;
    std::shared_ptr<frame::SimulatedHartDevice> m_device;
    std::shared_ptr<frame::ParentChannel> m_channel;
    std::map<std::pair<Kind, std::string>, std::vector<int64_t>> m_ends;
    int m_prepared = 0;
};

// An upload accepted after an online compare, always disconnecting, from a device that refuses
// every request from then on, ends False within its retries' time.
TEST_F(RequestEnds, AnUploadAfterACompareFromADeviceThatRefusesEverythingEnds) {
    alwaysDisconnect(true);
    open();
    connect();
    ASSERT_TRUE(m_frame->CompareOnline(kTag).has_value()) << m_out.str();
    const int64_t start = now();
    ASSERT_TRUE(upload("U1"));
    m_device->addFault(frame::HartFault::responseCode(kAccessRestricted));
    waitForEnd(Kind::UploadFinished, "U1");
    EXPECT_TRUE(endedOnceWithin(Kind::UploadFinished, "U1", start, 60000));
    EXPECT_EQ(m_frame->finished("U1"), false);
}

// A single data access read left open when the frame announces the release of the communication
// ends before the frame hears the release is prepared.
TEST_F(RequestEnds, ASingleDataAccessReadEndsBeforeTheReleaseOfTheCommunicationIsPrepared) {
    device(5);
    open();
    connect(17);
    as<fdt::IDtmOnlineDiagnosis>()->GetDeviceStatus();
    ASSERT_TRUE(as<dataaccess::IDtmSingleDataAccess>()->ReadRequest("SR1", "ends", itemList()));
    ASSERT_TRUE(as<fdt::IDtm>()->PrepareToReleaseCommunication());
    waitForPrepared(0);
    ASSERT_EQ(m_prepared, 1) << m_out.str();
    EXPECT_EQ(ends(Kind::ReadResponse, "SR1"), 1) << "ended when the frame heard the release is prepared";
}

// A PrepareToRelease the DTM refuses (the communication is still set) changes nothing: the
// upload or download running then goes on and ends as it would have, True.
TEST_F(RequestEnds, ARefusedReleaseLetsTheRunningUploadOrDownloadEndAsItWouldHave) {
    for (const bool isUpload : {true, false}) {
        SCOPED_TRACE(isUpload ? "upload" : "download");
        m_ends.clear();
        device();
        open();
        connect(17);
        ASSERT_TRUE(upload("U0"));
        waitForEnd(Kind::UploadFinished, "U0");
        const std::string id = isUpload ? "U1" : "D1";
        const Kind end = isUpload ? Kind::UploadFinished : Kind::DownloadFinished;
        ASSERT_TRUE(isUpload ? upload(id) : download(id));
        pump(60); // a few of its commands answered
        ASSERT_EQ(ends(end, id), 0) << "still running";
        EXPECT_FALSE(as<fdt::IDtm>()->PrepareToRelease());
        waitForEnd(end, id);
        EXPECT_EQ(ends(end, id), 1);
        EXPECT_EQ(m_frame->finished(id), true) << m_out.str();
        ASSERT_TRUE(m_frame->CloseDtm(kTag, false));
    }
}

// A download accepted after a refused PrepareToRelease, on a channel that refuses transactions,
// in a DTM loaded from a stored data set, ends: the refused release ended nothing, the upload
// running then ends once by itself, and the download after it ends once, failed, as the channel
// refuses it.
TEST_F(RequestEnds, ADownloadAcceptedAfterARefusedReleaseOnARefusingChannelEnds) {
    open();
    m_frame->SaveDtm(kTag);
    ASSERT_TRUE(m_frame->CloseDtm(kTag, false));
    open();
    connect();
    m_channel->addFault(frame::ParentChannel::Fault::refuse(frame::ParentChannel::Request::Transaction));
    ASSERT_TRUE(upload("U1"));
    EXPECT_FALSE(as<fdt::IDtm>()->PrepareToRelease());
    EXPECT_EQ(ends(Kind::UploadFinished, "U1"), 0) << "a refused release ends nothing";
    waitForEnd(Kind::UploadFinished, "U1");
    EXPECT_EQ(ends(Kind::UploadFinished, "U1"), 1);
    const int64_t start = now();
    ASSERT_TRUE(download("D2")) << m_out.str();
    waitForEnd(Kind::DownloadFinished, "D2");
    EXPECT_TRUE(endedOnceWithin(Kind::DownloadFinished, "D2", start, 60000));
    EXPECT_EQ(m_frame->finished("D2"), false) << m_out.str();
}

// The release of the communication completes when the channel's answers are no document, or when
// it refuses every request; the request open then ends False once.
TEST_F(RequestEnds, TheReleaseOfTheCommunicationCompletesOnAChannelThatAnswersNoDocumentOrRefuses) {
    struct Case {
        const char* name;
        bool alwaysDisconnect;
        bool upload;
        frame::ParentChannel::Fault fault;
    };
    const std::vector<Case> cases = {
        {"no document", false, true, frame::ParentChannel::Fault::notADocument()},
        {"refuses every request", true, false, frame::ParentChannel::Fault::refuse()},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        alwaysDisconnect(each.alwaysDisconnect);
        m_ends.clear();
        open();
        connect();
        const std::string id = each.upload ? "U1" : "D1";
        const Kind end = each.upload ? Kind::UploadFinished : Kind::DownloadFinished;
        ASSERT_TRUE(each.upload ? upload(id) : download(id));
        const int before = m_prepared;
        ASSERT_TRUE(as<fdt::IDtm>()->PrepareToReleaseCommunication());
        m_channel->addFault(each.fault);
        waitForPrepared(before);
        EXPECT_EQ(m_prepared, before + 1) << "OnPreparedToReleaseCommunication came";
        waitForEnd(end, id);
        EXPECT_EQ(ends(end, id), 1);
        EXPECT_TRUE(m_frame->CloseDtm(kTag, false));
        EXPECT_EQ(ends(end, id), 1) << "and no second end at the close";
    }
}

// A download after a failed online compare, the device silent since the upload, is reported;
// and once the device is back a compare is no longer refused as busy.
TEST_F(RequestEnds, ADownloadAfterAFailedCompareFromASilentDeviceIsReportedAndTheDtmIsNotLeftBusy) {
    open();
    connect();
    ASSERT_EQ(m_frame->UploadDataSet(kTag), true) << m_out.str();
    m_device->addFault(frame::HartFault::silentFrom(m_device->faultRequests() + 1));
    m_frame->CompareOnline(kTag);
    const int64_t start = now();
    // The failed compare leaves nothing running: the download is taken, and reported failed once,
    // the device being silent still.
    ASSERT_TRUE(download("F2")) << m_out.str();
    waitForEnd(Kind::DownloadFinished, "F2");
    EXPECT_TRUE(endedOnceWithin(Kind::DownloadFinished, "F2", start, 120000));
    EXPECT_EQ(m_frame->finished("F2"), false) << m_out.str();
    m_device->clearFaults();
    pump(1000);
    const auto compared = m_frame->CompareOnline(kTag);
    EXPECT_TRUE(compared.has_value()) << "a compare once the device is back is not refused as busy\n" << m_out.str();
}

// The action a frame asks for at once from its handler of the notice that told it the last one
// failed (the device fell silent), while the disconnect after that failure is still on the wire,
// is taken and runs to its own end: the connection closing is no reason to refuse it. So is the
// online compare, which is not told busy.
TEST_F(RequestEnds, TheNextActionAskedAtTheEndOfAFailedOneIsTaken) {
    enum class Next { Upload, Download, Compare };
    struct Case {
        const char* name;
        bool alwaysDisconnect;
        bool firstUploads;
        Next next;
    };
    const std::vector<Case> cases = {
        {"upload after upload", false, true, Next::Upload},
        {"upload after upload, always disconnecting", true, true, Next::Upload},
        {"download after download", false, false, Next::Download},
        {"upload after download, always disconnecting", true, false, Next::Upload},
        {"compare after upload", false, true, Next::Compare},
    };
    // No time, or a second, passes on the loop's clock between the end and the next request; the
    // loop runs nothing meanwhile.
    for (const int64_t gapMs : {0, 1000}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.name) + ", " + std::to_string(gapMs) + " ms after the end");
            alwaysDisconnect(each.alwaysDisconnect);
            m_ends.clear();
            open();
            connect(17);
            ASSERT_EQ(m_frame->UploadDataSet(kTag), true) << m_out.str();
            m_device->addFault(frame::HartFault::silentFrom(m_device->faultRequests() + 1));
            const Kind firstEnd = each.firstUploads ? Kind::UploadFinished : Kind::DownloadFinished;
            ASSERT_TRUE(each.firstUploads ? upload("A1") : download("A1"));
            waitForEnd(firstEnd, "A1");
            ASSERT_EQ(ends(firstEnd, "A1"), 1);
            EXPECT_EQ(m_frame->finished("A1"), false);
            std::dynamic_pointer_cast<os::ManualClock>(os::MessageLoop::current().clock())->advance(gapMs);
            m_device->clearFaults();
            if (each.next == Next::Compare) {
                EXPECT_TRUE(m_frame->CompareOnline(kTag).has_value()) << m_out.str();
            } else {
                const bool uploads = each.next == Next::Upload;
                const Kind nextEnd = uploads ? Kind::UploadFinished : Kind::DownloadFinished;
                EXPECT_TRUE(uploads ? upload("A2") : download("A2")) << m_out.str();
                waitForEnd(nextEnd, "A2");
                EXPECT_EQ(ends(nextEnd, "A2"), 1);
                EXPECT_EQ(m_frame->finished("A2"), true) << m_out.str();
            }
            ASSERT_TRUE(m_frame->CloseDtm(kTag, false));
        }
    }
}

// A second request under the id of one still running is refused and gets no notice; the first
// ends once.
TEST_F(RequestEnds, ARefusedRequestUnderTheIdOfARunningOneGetsNoNoticeAndTheFirstEndsOnce) {
    device(5);
    open();
    connect();
    ASSERT_TRUE(download("D1"));
    EXPECT_FALSE(as<fdt::IDtm>()->PrepareToRelease());
    EXPECT_FALSE(download("D1"));
    EXPECT_TRUE(m_frame->CloseDtm(kTag, false));
    EXPECT_EQ(ends(Kind::DownloadFinished, "D1"), 1) << m_out.str();
}

// A frame-side client of the data access: the ends of its requests, by invoke id.
struct AccessEnds : dataaccess::IZEBDataAccessCallback {
    bool Put(const std::string&, const std::string&) override { return true; }
    std::string Get(const std::string&) override { return {}; }
    void OnAccessFinished(const std::string& invokeId, bool result) override { finished[invokeId].push_back(result); }
    void OnAbort(const std::string&) override {}
    void OnError(long, const std::string& text) override { errors.push_back(text); }
    void DTMStatus(long) override {}
    void OnGUIParameterChanged(const std::string&) override {}
    std::map<std::string, std::vector<bool>> finished;
    std::vector<std::string> errors;
};

// A data access read accepted on a channel that never answers ends False once, before the frame
// hears that the release of the communication is prepared; a second read under its id while it
// runs is refused and gets no end of its own.
TEST_F(RequestEnds, ADataAccessReadEndsOnceBeforeTheReleaseOfTheCommunicationIsPrepared) {
    open();
    connect();
    m_channel->addFault(frame::ParentChannel::Fault::neverAnswer());
    const auto access = as<dataaccess::IZEBDataAccess>();
    ASSERT_TRUE(access);
    const auto client = std::make_shared<AccessEnds>();
    const std::string reference = access->Connect(client);
    ASSERT_FALSE(reference.empty());
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kTag));
    const auto manager =
        std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    const std::string read = "<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\" "
                             "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter fdt:id=\"" +
                             manager->ParameterListManager()->GetIdByName("TAG") +
                             "\" fdt:name=\"TAG\" fdt:dataType=\"packedAscii\" opc=\"1\" persistent=\"1\"/></Information>";
    ASSERT_TRUE(access->ReadParameter(reference, "R1", read));
    pump(50);
    EXPECT_FALSE(access->ReadParameter(reference, "R1", read)) << "R1 runs";
    EXPECT_TRUE(client->finished["R1"].empty()) << "the refusal ends nothing";
    ASSERT_TRUE(as<fdt::IDtm>()->PrepareToReleaseCommunication());
    os::MessageLoop::current().waitUntil([&] { return m_prepared > 0 || !client->finished["R1"].empty(); }, kNeverMs);
    EXPECT_EQ(client->finished["R1"], std::vector<bool>{false}) << "ended False before the release is prepared";
    waitForPrepared(0);
    ASSERT_EQ(m_prepared, 1) << m_out.str();
    ASSERT_TRUE(as<fdt::IDtm>()->ReleaseCommunication());
    pump(kNeverMs);
    EXPECT_EQ(client->finished["R1"], std::vector<bool>{false}) << "once";
    access->Disconnect(reference);
}

// The data access refuses a write of a variable the DTM does not have: nothing could carry it out.
TEST_F(RequestEnds, ADataAccessWriteOfAnUnknownVariableIsRefused) {
    using Client = AccessEnds;
    open();
    connect();
    const auto access = as<dataaccess::IZEBDataAccess>();
    ASSERT_TRUE(access);
    const auto client = std::make_shared<Client>();
    const std::string reference = access->Connect(client);
    ASSERT_FALSE(reference.empty());
    const std::string write =
        "<Values xmlns=\"x-schema:ZEBParameterAccessSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        "<Parameter id=\"999999\"><fdt:DtmVariable fdt:name=\"NO_SUCH_VARIABLE\"><fdt:Variant>"
        "<fdt:StringData fdt:value=\"x\"/></fdt:Variant></fdt:DtmVariable></Parameter></Values>";
    const bool accepted = access->WriteParameter(reference, "W1", write);
    pump(kNeverMs);
    if (accepted) {
        EXPECT_EQ(client->finished["W1"].size(), 1u) << "an accepted write ends before the release";
    }
    EXPECT_FALSE(accepted) << "a write of a variable the DTM does not have";
    access->Disconnect(reference);
}

// A data set that cannot be read is refused at the load with an error that names the cause, and
// the stored instance stays as it is; documents that are not what InitNew and Config take are
// refused.
TEST_F(RequestEnds, BadDocumentsAreRefusedAtTheCall) {
    open();
    m_frame->SaveDtm(kTag);
    const std::string dataSet = m_frame->GetParameters(kTag);
    ASSERT_TRUE(m_frame->CloseDtm(kTag, false));
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"truncated", dataSet.substr(0, dataSet.size() / 2)},
        {"no XML", "this is no data set"},
        {"schema-invalid", "<?xml version=\"1.0\"?><NoDataSet/>"},
    };
    for (const auto& [name, text] : broken) {
        SCOPED_TRACE(name);
        auto object = com::ClassRegistry::instance().create(PandevDtm::Main::ProgId);
        const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
        ASSERT_TRUE(dtm->Environment("LOAD-1", m_frame));
        plinth::PropertyBag bag;
        bag.WriteProperty(plinth::PlinthDtmMain::kDataSetProperty, text);
        const auto error = com::trap([&] { std::dynamic_pointer_cast<plinth::IPersistPropertyBag>(object)->ReadProperties(bag); });
        ASSERT_TRUE(error.has_value()) << "the load raises";
        EXPECT_NE(error->description().find("data set"), std::string::npos) << error->description();
        dtm->PrepareToRelease();
    }
    {
        SCOPED_TRACE("InitNew and Config");
        for (const char* deviceType : {"   ", "no XML at all"}) {
            auto object = com::ClassRegistry::instance().create(PandevDtm::Main::ProgId);
            const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
            ASSERT_TRUE(dtm->Environment("INIT-1", m_frame));
            EXPECT_FALSE(dtm->InitNew(deviceType)) << "[" << deviceType << "]";
            dtm->PrepareToRelease();
        }
        auto object = com::ClassRegistry::instance().create(PandevDtm::Main::ProgId);
        const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
        ASSERT_TRUE(dtm->Environment("CONFIG-1", m_frame));
        ASSERT_TRUE(dtm->InitNew(""));
        EXPECT_FALSE(dtm->Config("<?xml version=\"1.0\"?><NoUserInformation/>"));
        dtm->PrepareToRelease();
    }
}

// What a frame hosting a second DTM, in front of a device of its own, needs: the instance of a
// wireless device that uploaded its data set, stored in the frame's project under the tag, so
// that opening the tag loads another device's data set.
class TwoDtms : public RequestEnds {
protected:
    void SetUp() override {
        RequestEnds::SetUp();
        PandevControls::registerClasses(com::ClassRegistry::instance());
    }

    void TearDown() override {
        for (const char* tag : {"HART-1", "HART-2"})
            if (m_frame && m_frame->Dtm(tag))
                m_frame->CloseDtm(tag, false);
        RequestEnds::TearDown();
    }

    // The frame of a user of the level, in place of the fixture's.
    void frameOfUser(long userLevel) {
        m_frame->listen({});
        m_frame =
            std::make_shared<frame::SequenceFrame>(testenv::folder().path() / ("project-" + std::to_string(userLevel)),
                                                   frame::UserInformation{userLevel, "ends", "Ends"}, m_out);
        m_frame->listen([this](const frame::SequenceFrame::Notice& notice) { heard(notice); });
    }

    virtual void heard(const frame::SequenceFrame::Notice& notice) {
        if (notice.kind == Kind::PreparedToReleaseCommunication)
            ++m_prepared;
        else
            m_ends[{notice.kind, notice.key}].push_back(now());
    }

    static std::shared_ptr<frame::SimulatedHartDevice> wirelessDevice() {
        return std::make_shared<frame::SimulatedHartDevice>(
            frame::SimulatedHartProfileFile::load(os::programFolder() + "/../Profiles/Wireless.xml"));
    }

    void storeOtherDevice(const std::string& tag) {
        std::ostringstream out;
        plinth::PropertyBag stored;
        {
            const auto other = std::make_shared<frame::FdtFrame>(testenv::folder().path() / "other",
                                                                 frame::UserInformation{4, "other", "Other"}, out);
            other->OpenDtm(PandevDtm::Main::ProgId, "WHART-7");
            other->SetDeviceCommunication("WHART-7", wirelessDevice());
            ASSERT_EQ(other->UploadDataSet("WHART-7"), true) << out.str();
            other->SaveDtm("WHART-7");
            stored = *other->store().load("WHART-7");
            ASSERT_TRUE(other->CloseDtm("WHART-7", false));
        }
        pump(10000);
        m_frame->store().save(tag, PandevDtm::Main::ProgId, stored);
    }

    // The notices of the tag the frame printed from the position on.
    std::vector<std::string> noticesOf(const std::string& tag, std::size_t from) const {
        std::vector<std::string> lines;
        const auto& notices = m_frame->notices();
        for (std::size_t i = from; i < notices.size(); ++i)
            if (notices[i].find("[" + tag + "]") != std::string::npos)
                lines.push_back(notices[i]);
        return lines;
    }
};

// A data access client's write of a message with a character packed ASCII lacks (of the field's
// own type, so only the packing judges it) waits for the connect that another DTM's synchronous
// wait let start; an upload accepted meanwhile parks behind that connect. When the connect is
// answered the write's request cannot be packed and ends the write alone: the upload's requests
// go out and the upload ends True.
TEST_F(TwoDtms, AnUploadBesideAWriteThatCannotBePackedEndsWhenAnotherDtmsWaitStartedTheirConnect) {
    frameOfUser(1);
    storeOtherDevice("HART-2");
    m_frame->OpenDtm(PandevDtm::Main::ProgId, "HART-1");
    frame::ParentChannel::Options onTheWire;
    onTheWire.wireDelay = frame::WireDelay::fixed(50);
    m_frame->SetDeviceCommunication("HART-1", device(), onTheWire);
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm("HART-1"));
    const auto access = std::dynamic_pointer_cast<dataaccess::IZEBDataAccess>(main);
    const auto client = std::make_shared<AccessEnds>();
    const std::string reference = access->Connect(client);
    ASSERT_FALSE(reference.empty());
    const auto manager = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    const std::string write =
        "<Access xmlns=\"x-schema:ZEBParameterAccessSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        "<Parameter fdt:id=\"" +
        manager->ParameterListManager()->GetIdByName("MESSAGE") +
        "\"><fdt:DtmVariable fdt:name=\"MESSAGE\"><fdt:Value><fdt:Variant fdt:dataType=\"packedAscii\">"
        "<fdt:StringData fdt:string=\"a\u20AC\"/></fdt:Variant></fdt:Value></fdt:DtmVariable></Parameter></Access>";
    ASSERT_TRUE(access->WriteParameter(reference, "W1", write));

    m_frame->OpenDtm(PandevDtm::Main::ProgId, "HART-2");
    m_frame->SetDeviceCommunication(
        "HART-2", std::make_shared<frame::SimulatedHartDevice>(frame::SimulatedHartProfile{}), onTheWire);
    std::dynamic_pointer_cast<fdt::IDtmOnlineDiagnosis>(m_frame->Dtm("HART-2"))->GetDeviceStatus();

    const int64_t start = now();
    ASSERT_TRUE(std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(main)->UploadRequest("U1", ""));
    waitForEnd(Kind::UploadFinished, "U1");
    EXPECT_EQ(client->finished["W1"], std::vector<bool>{false}) << "the write ends, False";
    EXPECT_TRUE(std::any_of(client->errors.begin(), client->errors.end(), [](const std::string& text) {
        return text.find("command 17: MESSAGE:") != std::string::npos;
    })) << "the packing, not the call, refused the write";
    EXPECT_TRUE(endedOnceWithin(Kind::UploadFinished, "U1", start, 60000));
    EXPECT_EQ(m_frame->finished("U1"), true) << m_out.str();
    access->Disconnect(reference);
}

// The frame opens the diagnosis page from inside the end of a request that the close tells: from
// inside the release of the communication (an invoked download whose channel went after its first
// request was on the wire), where the DTM cannot know it goes next, and from inside the DTM's own
// release (the function that opened the configuration page, with no channel set). The page is refused, or the
// release ends its work: after the close nothing of the DTM reaches the frame and nothing of it is
// left on the loop.
TEST_F(TwoDtms, APageOpenedInsideANoticeOfTheCloseLeavesNothingAfterTheRelease) {
    struct Case {
        const char* name;
        bool download;
        bool pageOpens;
    };
    const std::vector<Case> cases = {
        {"inside the release of the communication", true, true},
        {"inside the DTM's own release", false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_ends.clear();
        m_frame->listen([this](const frame::SequenceFrame::Notice& notice) { heard(notice); });
        m_frame->OpenDtm(PandevDtm::Main::ProgId, "HART-1");
        m_frame->SaveDtm("HART-1");
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        pump(kNeverMs);
        const auto pending = os::MessageLoop::current().pendingCount();
        m_frame->OpenDtm(PandevDtm::Main::ProgId, "HART-1");
        if (each.download) {
            const auto channel =
                std::make_shared<frame::WatchedChannel>(std::make_shared<frame::ParentChannel>(device()));
            ASSERT_TRUE(m_frame->SetCommunication("HART-1", channel));
            ASSERT_TRUE(std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm("HART-1"))
                            ->InvokeFunctionRequest("F1", "<FDT><FunctionCall functionId=\"108\"/></FDT>"));
            pump(1);
            channel->vanish();
        } else {
            ASSERT_TRUE(std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm("HART-1"))
                            ->InvokeFunctionRequest("F1", "<FDT><FunctionCall functionId=\"150\"/></FDT>"));
        }
        std::optional<std::string> page;
        m_frame->listen([&](const frame::SequenceFrame::Notice& notice) {
            if (notice.key == "F1" && !page)
                page = m_frame->OpenPage("HART-1", 104);
            heard(notice);
        });
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false)) << m_out.str();
        ASSERT_TRUE(page.has_value()) << "the page was asked for inside the request's end";
        EXPECT_EQ(!page->empty(), each.pageOpens) << m_out.str();
        const auto& notices = m_frame->notices();
        const auto closed = std::find(notices.rbegin(), notices.rend(), "Closed [HART-1]");
        ASSERT_NE(closed, notices.rend()) << m_out.str();
        const std::size_t after = static_cast<std::size_t>(notices.rend() - closed);
        // What was due at once (the notices' delivery) may run; nothing else of the DTM waits.
        os::MessageLoop::current().doEvents();
        EXPECT_EQ(os::MessageLoop::current().pendingCount(), pending) << "a watch of the DTM is left on the loop";
        pump(kNeverMs);
        EXPECT_EQ(noticesOf("HART-1", after), std::vector<std::string>{}) << m_out.str();
        if (page && !page->empty())
            m_frame->ClosePage(*page);
    }
}

} // namespace
