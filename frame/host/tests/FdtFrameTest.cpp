/*
 * Drives FdtFrame through the life of a DTM instance: opening, saving, sharing, online actions,
 * messages and closing. The fixture registers a DTM class whose customised objects record the
 * calls they get, and the tests compare that record, the DTM's state, the frame's notices and the
 * files in the project folder. Frames made within one test work on the same folder, so a second
 * frame finds what the first one saved. Waits run on the test environment's loop and clock, so
 * timed reports come at exact milliseconds.
 */
#include "frame/host/FdtFrame.h"

#include "frame/host/InstanceStore.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmInformation.h"
#include "fdt/IDtmActiveXControl.h"
#include "fdt/IFdtBulkData.h"
#include "os/Files.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "plinth/PropertyBag.h"
#include "xml/Base64.h"
#include "xml/Document.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

using frame::FdtFrame;
using frame::UserInformation;

namespace {

// InformedDtm and KeepingPage declare a constant of the same name, so their own ProgIDs must be
// written with the class name outside those classes.
constexpr const char* kProgId = "FrameTest.Dtm";
const std::string kTag = "TT-101";

// A DTM object that is its kernel and owns recording customised objects.
class TestDtm : public plinth::PlinthDtmMain {
public:
    // Public so that a test can steer the objects (announcePrepared, dataSet) as well as read what
    // they recorded.
    plinth::testing::RecordingTrio trio;
};

// A DTM that tells its device types: the frame offers the first one to a new instance.
class InformedDtm : public TestDtm {
public:
    static constexpr const char* kProgId = "FrameTest.InformedDtm";
    std::string GetInformation(const std::string&) override { return information; }
    // Static because the frame creates the DTM itself: a test has no object to set up before
    // OpenDtm. The text stays in force for later instances until it is set again.
    static inline std::string information;
};

// The pairs are manufacturer id and device type id, all put into one container in the order given;
// that order decides which type the frame finds first.
std::string informationOf(std::initializer_list<std::pair<int32_t, int32_t>> identities) {
    auto container = std::make_shared<fdt::DtmDeviceTypes>();
    for (const auto& [manufacturer, deviceType] : identities) {
        auto type = std::make_shared<fdt::DtmDeviceType>();
        type->setManufacturerId(manufacturer);
        type->setDeviceTypeId(deviceType);
        container->DeviceTypes()->Add(std::move(type));
    }
    auto information = std::make_shared<fdt::DtmInformation>();
    information->DeviceTypeContainers()->Add(std::move(container));
    std::string text;
    EXPECT_TRUE(fdt::DtmInformationConverter().Write(information, text));
    return text;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory plugs the recording objects in before it hands the DTM out, so the log holds
        // the calls of the opening too.
        com::ClassRegistry::instance().add(kProgId, "", [] {
            auto dtm = std::make_shared<TestDtm>();
            dtm->trio.plugInto(*dtm);
            return dtm;
        });
    }

    // A default argument is evaluated at each call, so frames made without a lock table each get
    // one of their own. Clients of one project must be given the same table.
    std::shared_ptr<FdtFrame> makeFrame(const std::string& user, long level = 4,
                                        std::shared_ptr<plinth::DataSetLockTable> locks =
                                            std::make_shared<plinth::DataSetLockTable>()) {
        // The two flags at the end are administrator and oemService. The frame prints to the
        // fixture's stream, which the tests read back.
        return std::make_shared<FdtFrame>(project, UserInformation{level, user, "Plant 1", false, false}, out,
                                          std::move(locks));
    }
    // Gives null when the opened object is no TestDtm. A device type is always passed, so the
    // frame never needs to ask the DTM for one here.
    static std::shared_ptr<TestDtm> open(FdtFrame& frame, const std::string& tag = kTag) {
        return std::dynamic_pointer_cast<TestDtm>(frame.OpenDtm(kProgId, tag, "<DeviceType/>"));
    }

    // Just the path is set up here. A test that puts a file into the folder itself has to make the
    // folder first.
    const std::filesystem::path project = testenv::folder().path() / "project";
    std::ostringstream out;
};

TEST_F(FrameTest, ADataSetSavedByTheFrameComesBackUnchangedInANewKernel) {
    // Holds what a careless store would change: CR LF line ends, an escaped ampersand, a tab and a
    // two-byte UTF-8 letter.
    const std::string dataSet = "<?xml version=\"1.0\"?>\r\n<DataSet tag=\"a&amp;b\">\r\n  \xC3\xA4 \t end</DataSet>\r\n";
    {
        // The inner scope ends the first frame and its DTM, so what the second frame shows can
        // only come from the saved file.
        auto frame = makeFrame("Ann");
        auto dtm = open(*frame);
        ASSERT_TRUE(dtm->SetParameters("", dataSet));
        EXPECT_TRUE(frame->CloseDtm(kTag));
        // The states checked in these tests are 5 for an open DTM, 6 once it has a communication,
        // and 3 after its close.
        EXPECT_EQ(dtm->State(), 3);
        EXPECT_TRUE(os::fileExists(frame->store().fileOf(kTag)));
    }
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    // Compared byte for byte with what was set, not with a parsed form, so a changed line end
    // would fail.
    EXPECT_EQ(dtm->trio.parameter->dataSet, dataSet);
    EXPECT_TRUE(dtm->trio.log->contains("SetPersistentParameters"));
    EXPECT_FALSE(dtm->trio.log->contains("SetDeviceType")) << "a saved instance is loaded, not created";
    EXPECT_EQ(dtm->State(), 5);
}

TEST_F(FrameTest, ANewInstanceWithoutADeviceTypeGetsTheFirstOneTheDtmTellsOf) {
    // InformedDtm is registered here because SetUp registers TestDtm alone.
    com::ClassRegistry::instance().add(InformedDtm::kProgId, "", [] {
        auto dtm = std::make_shared<InformedDtm>();
        dtm->trio.plugInto(*dtm);
        return dtm;
    });
    auto frame = makeFrame("Ann");
    // Two types are told of, so that taking the last or any other but the first would show. The
    // text must be set before OpenDtm, which asks for it.
    InformedDtm::information = informationOf({{26, 9}, {12, 34}});
    // The device type argument is left out, which is what makes the frame turn to the DTM's
    // information.
    auto dtm = std::dynamic_pointer_cast<TestDtm>(frame->OpenDtm(InformedDtm::kProgId, "TT-1"));
    std::shared_ptr<fdt::DeviceTypeDocument> handed;
    // The text handed to the DTM is parsed rather than compared, so its layout is free; the two
    // ids must be 26 and 9.
    ASSERT_TRUE(fdt::DeviceTypeConverter().Read(dtm->trio.parameter->deviceType, handed))
        << dtm->trio.parameter->deviceType;
    EXPECT_EQ(handed->DtmDeviceType()->manufacturerId(), 26);
    EXPECT_EQ(handed->DtmDeviceType()->deviceTypeId(), 9);

    // A DTM that tells of no device type is created without one.
    InformedDtm::information = "<Information/>";
    // Another tag is used because TT-1 is still open, and a tag can be open only once in a frame.
    dtm = std::dynamic_pointer_cast<TestDtm>(frame->OpenDtm(InformedDtm::kProgId, "TT-2"));
    EXPECT_FALSE(dtm->trio.log->contains("SetDeviceType"));
    EXPECT_EQ(dtm->State(), 5);
}

TEST_F(FrameTest, OpeningHandsTheDtmItsEnvironmentAndUser) {
    // Level 3 differs from the default 4, so finding it in the user document proves that it came
    // from this frame's user.
    auto frame = makeFrame("Ann", 3);
    auto dtm = open(*frame);
    // The whole list is compared: a call added, dropped or moved fails the test. The device type
    // has to arrive before InitParameter, and the communication is set up ahead of both.
    EXPECT_EQ(dtm->trio.log->calls,
              (std::vector<std::string>{"Communication.Initialize", "InitTypes", "SetDeviceType", "InitParameter",
                                        "InitFunctions", "StateChanged", "InitFunctions", "StateChanged"}));
    EXPECT_EQ(dtm->trio.parameter->deviceType, "<DeviceType/>");
    const std::string& user = dtm->trio.functions->userParameter;
    EXPECT_NE(user.find("userLevel=\"3\""), std::string::npos) << user;
    EXPECT_NE(user.find("userName=\"Ann\""), std::string::npos) << user;
    EXPECT_NE(user.find("projectName=\"Plant 1\""), std::string::npos) << user;

    EXPECT_TRUE(os::folderExists(frame->GetXmlSchemaPath()));
    EXPECT_TRUE(os::fileExists(std::filesystem::path(frame->GetXmlSchemaPath()) / "FDTDataTypesSchema.xml"));
    auto bulk = dtm->BulkData();
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(bulk->GetProjectRelatedPath(kTag), project.string());
    // TT-101 has only letters, digits and a hyphen, so the tag appears unchanged as the folder's
    // name.
    EXPECT_EQ(bulk->GetInstanceRelatedPath(kTag), (project / "TT-101").string());
    // The dots and slashes of this tag are escaped, so it becomes one odd folder name directly
    // under the project instead of a path leading out of it.
    const std::filesystem::path odd = bulk->GetInstanceRelatedPath("../x/y");
    EXPECT_EQ(odd.parent_path(), project) << "a tag never leaves the project folder";
    // Asking for the path has also made the folder; nothing else in the test creates it.
    EXPECT_TRUE(os::folderExists(odd));
    EXPECT_EQ(frame->store().fileOf("../x").parent_path(), project);

    EXPECT_THROW(frame->OpenDtm(kProgId, kTag), com::Error) << "the tag is open already";
    // A plain EXPECT_THROW would not show the error's number, so the error is caught by hand.
    // FAIL() returns from the test, so it is not mistaken for the expected error.
    try {
        frame->OpenDtm("FrameTest.Missing", "TT-2");
        FAIL();
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::CannotCreateObject);
    }
    // An opening that failed leaves no entry behind, so the tag stays free.
    EXPECT_EQ(frame->Dtm("TT-2"), nullptr);
}

TEST_F(FrameTest, TheCommunicationIsReleasedBeforeTheDtm) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    // Set before the close, since the close is what asks the communication to prepare and then
    // hears this announcement.
    dtm->trio.communication->announcePrepared = true;
    ASSERT_TRUE(frame->SetCommunication(kTag, std::make_shared<plinth::testing::NullChannel>()));
    EXPECT_EQ(dtm->State(), 6);
    // Drops the calls of opening and connecting, so that the next comparison holds the close
    // alone.
    dtm->trio.log->clear();
    EXPECT_TRUE(frame->CloseDtm(kTag, false));
    // The communication is first asked to prepare, then released, and only after that does the DTM
    // change its state.
    EXPECT_EQ(dtm->trio.log->calls, (std::vector<std::string>{"Communication.PrepareToRelease", "Communication.Release",
                                                              "StateChanged"}));
    EXPECT_EQ(dtm->State(), 3);
    // Searched for in the whole list, since a close adds other notices as well.
    EXPECT_NE(std::find(frame->notices().begin(), frame->notices().end(),
                        "Prepared to release communication [TT-101]"),
              frame->notices().end());
    EXPECT_FALSE(os::fileExists(frame->store().fileOf(kTag))) << "closed without saving";
    EXPECT_EQ(frame->Dtm(kTag), nullptr);
}

TEST_F(FrameTest, TwoClientsOfOneProjectShareTheLockAndTheChanges) {
    // One table given to both frames is what makes Ann and Bob clients of one project; with the
    // default tables both would get the lock.
    auto locks = std::make_shared<plinth::DataSetLockTable>();
    auto annFrame = makeFrame("Ann", 4, locks);
    auto bobFrame = makeFrame("Bob", 4, locks);
    auto ann = open(*annFrame);
    auto bob = open(*bobFrame);
    std::vector<std::string> bobPages;
    auto c1 = bob->LockDataSet.connect([&](const std::string& u) { bobPages.push_back("Lock " + u); });
    auto c2 = bob->UnlockDataSet.connect([&](const std::string& u) { bobPages.push_back("Unlock " + u); });
    auto c3 = bob->ParameterChanged.connect([&] { bobPages.push_back("Changed"); });

    EXPECT_TRUE(ann->LockRequest());
    // Ann still holds the lock, so Bob's request is refused, and his DTM knows the data set is
    // locked.
    EXPECT_FALSE(bob->LockRequest());
    EXPECT_TRUE(bob->DataSetLocked());
    // The change is reported to Ann's DTM alone, yet the document arrives in Bob's, by way of the
    // two frames.
    ann->OnPersistentData(kTag, "<Changed/>");
    EXPECT_EQ(bob->trio.parameter->lastDocument, "<Changed/>");
    ann->UnlockRequest();
    EXPECT_TRUE(bob->LockRequest());
    // "Lock Ann" is expected twice although Ann asked once, and Bob's own successful request
    // leaves no entry. The change must come before the unlock, so Bob's pages are up to date when
    // the data set is free.
    EXPECT_EQ(bobPages, (std::vector<std::string>{"Lock Ann", "Lock Ann", "Changed", "Unlock Ann"}));

    // Closing Bob's DTM gives the lock back to the project.
    EXPECT_TRUE(bobFrame->CloseDtm(kTag, false));
    EXPECT_EQ(locks->Holder(kTag), std::nullopt);
    EXPECT_TRUE(ann->LockRequest());
}

TEST_F(FrameTest, TheFrameRecordsAndPrintsWhatTheDtmReports) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    dtm->OnErrorMessage(kTag, "Device busy");
    dtm->OnProgress(kTag, "Upload", 9, true);
    // When the last argument is false the progress prints as hidden, whatever title and percentage
    // come with it.
    dtm->OnProgress(kTag, "", 0, false);
    // The frame answers by itself, without waiting for anybody, and prints its answer behind the
    // arrow.
    EXPECT_EQ(dtm->UserMessageService()->Question("Go on?", kTag, 4), 6);
    EXPECT_TRUE(dtm->AuditTrailBegin(kTag));
    // The entry is kept as the text it was given, apart from the notices.
    dtm->AuditTrailWrite(kTag, "<Entry/>");
    EXPECT_EQ(frame->auditTrail(), std::vector<std::string>{"<Entry/>"});

    const std::string printed = out.str();
    for (const char* line : {"Error [TT-101]: Device busy", "Progress [TT-101]: Upload 9 %", "Progress [TT-101]: hidden",
                             "Message [TT-101]: Go on? -> 6"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;

    // A save request of the DTM stores its data set in the project folder.
    EXPECT_TRUE(dtm->SaveRequest());
    EXPECT_TRUE(os::fileExists(frame->store().fileOf(kTag)));
}

TEST_F(FrameTest, AMessageIsOneLineAndATitleOnlyWhenItHasOne) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    // A run of line breaks becomes one blank, taking in a blank before it, and breaks at the end
    // are dropped: "T1903 \r\n/p\r\nend" gives "T1903 /p end". An empty title drops the brackets
    // too.
    const struct {
        const char* name;
        std::string title;
        std::string text;
        std::string notice;
    } kCases[] = {
        {"titled", kTag, "Saved", "Message [TT-101]: Saved"},
        {"untitled", "", "Saved", "Message: Saved"},
        {"line breaks", "", "Line 1: bad value\r\n(/p/a.xml)\r\n", "Message: Line 1: bad value (/p/a.xml)"},
        {"bare breaks", kTag, "a\rb\n\nc", "Message [TT-101]: a b c"},
        {"blank before a break", kTag, "T1903 \r\n/p\r\nend", "Message [TT-101]: T1903 /p end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the line found belongs to this case and not to an earlier one
        // with the same text.
        out.str("");
        // The call takes the text first and the title second, the other way round from the table.
        dtm->UserMessageService()->ShowInformation(c.text, c.title);
        // Stops the test here, because back() on an empty list would be undefined.
        ASSERT_FALSE(frame->notices().empty());
        EXPECT_EQ(frame->notices().back(), c.notice);
        EXPECT_NE(out.str().find(c.notice + "\n"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find('\r'), std::string::npos) << "no raw carriage return on the output";
    }
}

// A long session's notices are all printed, but only the last kNoticeLimit are kept; the count
// goes on, and a mark taken from it finds what came after, or all that is kept once that is gone.
TEST_F(FrameTest, TheFrameKeepsTheLastNoticesAndReportsAndCountsTheRest) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    // Opening gives notices of its own, so the later counts start from here. The next check makes
    // sure that none has been dropped yet.
    const uint64_t opened = frame->noticed();
    ASSERT_EQ(frame->notices().size(), opened);
    dtm->OnErrorMessage(kTag, "first");
    // A mark is simply the count at this moment, so keptSince(mark) is the index of the notice
    // that comes next, here "second".
    const uint64_t mark = frame->noticed();
    dtm->OnErrorMessage(kTag, "second");
    EXPECT_EQ(frame->notices()[frame->keptSince(mark)], "Error [TT-101]: second");

    // Five more than the limit: the numbers run from 0 to limit + 4, and with limit places the
    // oldest one kept is 5. "first" and "second" are gone as well.
    const std::size_t more = FdtFrame::kNoticeLimit + 5;
    for (std::size_t i = 0; i < more; ++i)
        dtm->OnErrorMessage(kTag, std::to_string(i));
    // The count goes on past the limit, with the two named messages and the loop's added to those
    // of the opening.
    EXPECT_EQ(frame->noticed(), opened + 2 + more);
    ASSERT_EQ(frame->notices().size(), FdtFrame::kNoticeLimit);
    EXPECT_EQ(frame->notices().front(), "Error [TT-101]: " + std::to_string(more - FdtFrame::kNoticeLimit));
    EXPECT_EQ(frame->notices().back(), "Error [TT-101]: " + std::to_string(more - 1));
    EXPECT_EQ(frame->keptSince(mark), 0u) << "what followed the mark is partly gone: all that is kept";
    // Three notices came after this mark and all are kept, so they start at the limit less 3.
    const uint64_t late = frame->noticed() - 3;
    EXPECT_EQ(frame->keptSince(late), FdtFrame::kNoticeLimit - 3);
    EXPECT_NE(out.str().find("Error [TT-101]: first\n"), std::string::npos) << "printed all the same";

    // The reports of online actions are kept for as many invoke ids.
    for (std::size_t i = 0; i <= FdtFrame::kNoticeLimit; ++i)
        dtm->OnUploadFinished("U" + std::to_string(i), i % 2 == 0);
    // The loop reported limit + 1 ids, U0 onwards, which pushed U0 out. U1 is now the oldest one
    // kept; if its second report took a new place, another id would be lost.
    dtm->OnUploadFinished("U1", false);
    testenv::loop().doEvents(); // the DTM's reports of its requests come from the loop
    EXPECT_EQ(frame->finished("U0"), std::nullopt);
    EXPECT_EQ(frame->finished("U1"), std::optional<bool>(false)) << "a second report of a kept id adds none";
    EXPECT_EQ(frame->finished("U2"), std::optional<bool>(true));
    // The loop gave true to even numbers, so this line relies on kNoticeLimit being even.
    EXPECT_EQ(frame->finished("U" + std::to_string(FdtFrame::kNoticeLimit)), std::optional<bool>(true));
}

// An upload or download waits, pumping, for the DTM's report of the frame's own invoke id, and
// no longer than the wait allows; a DTM without its communication refuses the request.
TEST_F(FrameTest, AnOnlineActionWaitsForTheReportOfItsOwnInvokeId) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    // Without this the upload would be refused, as it is for TT-2 further down.
    ASSERT_TRUE(frame->SetCommunication(kTag, std::make_shared<plinth::testing::NullChannel>()));
    auto& loop = testenv::loop();
    // The reports must be posted before the upload is called, since that call does not return
    // until its wait is over.
    loop.post(1000, [&] { dtm->OnUploadFinished("another", true); });
    // The frame numbers its requests F1, F2 and so on, so the id of its first one is known in
    // advance.
    loop.post(3000, [&] { dtm->OnUploadFinished("F1", false); });
    // The false is the result the DTM reported; a wait without a report gives no value at all.
    EXPECT_EQ(frame->UploadDataSet(kTag, 10000), std::optional<bool>(false));
    EXPECT_EQ(testenv::clock().nowMs(), 3000) << "the report of another invoke id does not end the wait";
    EXPECT_TRUE(dtm->trio.log->contains("Upload"));
    EXPECT_EQ(frame->finished("F1"), std::optional<bool>(false));
    EXPECT_EQ(frame->finished("F2"), std::nullopt);

    // Nothing is posted for F2, so the wait runs its full 5000 ms and the clock goes from 3000 to
    // 8000.
    EXPECT_EQ(frame->DownloadDataSet(kTag, 5000), std::nullopt);
    EXPECT_EQ(testenv::clock().nowMs(), 8000);
    EXPECT_EQ(frame->notices().back(), "Download F2 [TT-101]: no report within 5000 ms");
    // The wait for F2 is long over. The report comes through the loop, so the loop has to run once
    // before it can be seen.
    dtm->OnDownloadFinished("F2", true);
    testenv::loop().doEvents();
    EXPECT_EQ(frame->finished("F2"), std::optional<bool>(true)) << "a late report is still noted";

    auto offline = open(*frame, "TT-2");
    // A refusal also gives no value, just as a timeout does; the notice and the clock standing
    // still tell the two apart.
    EXPECT_EQ(frame->UploadDataSet("TT-2", 10000), std::nullopt);
    EXPECT_EQ(frame->notices().back(), "Upload refused [TT-2]");
    // The refusal comes before the customised communication or parameter object hears of an
    // upload.
    EXPECT_FALSE(offline->trio.log->contains("Upload"));
    EXPECT_EQ(testenv::clock().nowMs(), 8000) << "a refused request is not waited for";
}

// The instance file is written straight as text: the text a tree of the same elements writes,
// read back property for property.
TEST_F(FrameTest, AnInstanceFileIsTheTextItsTreeWritesAndReadsBack) {
    // Builds the expected text through the XML library, so the escaping in the store's text is
    // held against an independent writer.
    const auto treeText = [](std::string_view tag, const std::string& progId, const plinth::PropertyBag& bag) {
        xml::Document doc = xml::Document::create();
        xml::Node root = doc.createElement("DtmInstance");
        doc.setDocumentElement(root);
        root.setAttribute("systemTag", tag);
        root.setAttribute("progId", progId);
        for (const std::string& name : bag.Names()) {
            xml::Node property = doc.createElement("Property");
            property.setAttribute("name", name);
            const std::string value = bag.ReadProperty(name);
            // The value is passed as bytes with its size, so a zero byte inside it does not end
            // it.
            property.setText(xml::base64Encode(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(value.data()), value.size())));
            root.appendChild(property);
        }
        return doc.xml();
    };
    plinth::PropertyBag none;
    plinth::PropertyBag bag;
    bag.WriteProperty("DtmDataSet", "<?xml version=\"1.0\"?>\r\n<a b=\"&amp;\">\xC3\xA4\t</a>\r\n");
    // An empty value must come back as a property that exists, not be dropped.
    bag.WriteProperty("Empty", "");
    // The name holds characters that have to be escaped in an attribute. The length 3 is given
    // because the value begins with a zero byte, at which a plain literal would end.
    bag.WriteProperty("A \"<&>\"\t\r\n name", std::string("\0\x01\xFF", 3));
    const frame::InstanceStore store(project);
    for (const auto* properties : {&none, &bag}) {
        for (const std::string& tag : {std::string("TT-1"), std::string("<&> \"\t\r\n\xC3\xA4")}) {
            SCOPED_TRACE(tag);
            EXPECT_EQ(frame::InstanceStore::instanceText(tag, kProgId, *properties), treeText(tag, kProgId, *properties));
            // The second bag goes over the file of the first. The store wrote that file itself and
            // recorded its state, so it is not taken for another program's work.
            store.save(tag, kProgId, *properties);
            std::string progId;
            const auto back = store.load(tag, &progId);
            ASSERT_TRUE(back);
            EXPECT_EQ(progId, kProgId);
            // The lists are compared whole, so no property may be added or lost on the way.
            EXPECT_EQ(back->Names(), properties->Names());
            for (const std::string& name : properties->Names())
                EXPECT_EQ(back->ReadProperty(name), properties->ReadProperty(name)) << name;
        }
    }
}

TEST_F(FrameTest, ADamagedInstanceFileIsReportedNotOverwritten) {
    // No instance has been saved yet, so the folder does not exist and writeFile needs it.
    os::createFolderChain(project);
    auto frame = makeFrame("Ann");
    // The text breaks off inside an open element, as a file cut short would.
    os::writeFile(frame->store().fileOf(kTag), "<DtmInstance><Property name=\"DtmDataSet\">");
    // The opening must fail rather than start a new instance, since a later save of that would
    // replace what is left of the old data.
    EXPECT_THROW(frame->OpenDtm(kProgId, kTag), com::Error);
    EXPECT_EQ(frame->Dtm(kTag), nullptr);
    EXPECT_EQ(os::readFile(frame->store().fileOf(kTag)), "<DtmInstance><Property name=\"DtmDataSet\">");
}

TEST_F(FrameTest, ADtmWhoseDataSetCannotBeSavedStaysOpen) {
    auto frame = makeFrame("Ann");
    auto dtm = open(*frame);
    ASSERT_TRUE(dtm->SetParameters("", "<Saved/>"));
    frame->SaveDtm(kTag);
    // Kept to show after the failed save that the good file was not touched.
    const std::string stored = os::readFile(frame->store().fileOf(kTag));

    dtm->trio.parameter->dataSet.clear(); // the data set can no longer be built
    // The close saves first and stops when that fails, so the user can still get at the data set.
    EXPECT_FALSE(frame->CloseDtm(kTag));
    EXPECT_EQ(frame->Dtm(kTag), dtm) << "still open, nothing released";
    EXPECT_EQ(dtm->State(), 5);
    EXPECT_EQ(os::readFile(frame->store().fileOf(kTag)), stored);
    // rfind with position 0 can match only at the start, so the 0 means the notice begins with
    // these words; what follows them is free.
    EXPECT_EQ(frame->notices().back().rfind("Error [TT-101]: the data set could not be saved", 0), 0u);

    EXPECT_TRUE(frame->CloseDtm(kTag, false)) << "closing without saving still works";
    EXPECT_EQ(frame->Dtm(kTag), nullptr);
}

// While CloseDtm waits for the DTM to prepare the release of its communication, the loop runs
// a close of the same tag (and, in one case, opens the tag again). The nested close finishes
// the instance; the outer one finds its DTM gone from the table and neither touches nor
// reports it again, nor the instance opened in its place.
TEST_F(FrameTest, ACloseNestedInTheReleaseWaitFinishesTheInstanceAlone) {
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "closed and opened again" : "closed");
        auto frame = makeFrame("Ann");
        auto dtm = open(*frame);
        // Lets the first release succeed. A DTM opened again inside the task has recording objects
        // of its own, so its calls do not mix with this log.
        dtm->trio.communication->announcePrepared = true;
        ASSERT_TRUE(frame->SetCommunication(kTag, std::make_shared<plinth::testing::NullChannel>()));
        dtm->trio.log->clear();
        bool nestedClosed = false;
        std::shared_ptr<TestDtm> reopened;
        // The task is due at once but runs only when the outer CloseDtm pumps the loop during its
        // wait, which puts the second close inside the first.
        testenv::loop().post(0, [&] {
            nestedClosed = frame->CloseDtm(kTag, false);
            if (reopen)
                reopened = open(*frame);
        });

        // The outer close answers true although the nested one did the work: the instance is gone,
        // as was asked.
        EXPECT_TRUE(frame->CloseDtm(kTag, false));
        EXPECT_TRUE(nestedClosed);
        // Both closes ask the communication to prepare, but only one releases it. A second Release
        // or StateChanged would mean the outer close had worked on an instance already finished.
        EXPECT_EQ(dtm->trio.log->calls,
                  (std::vector<std::string>{"Communication.PrepareToRelease", "Communication.PrepareToRelease",
                                            "Communication.Release", "StateChanged"}))
            << "released once, by the nested close";
        EXPECT_EQ(dtm->State(), 3);
        // Counted rather than searched for, since a second notice is the very thing to rule out.
        EXPECT_EQ(std::count(frame->notices().begin(), frame->notices().end(), "Closed [TT-101]"), 1);
        // One check serves both rounds: reopened is null when the tag was not opened again, and
        // then the table must hold nothing.
        EXPECT_EQ(frame->Dtm(kTag), reopened);
        if (reopen) {
            EXPECT_EQ(reopened->State(), 5) << "the instance opened meanwhile stays open";
        }
        // The posted task refers to this round's local variables, so the loop is emptied while
        // they still exist.
        testenv::loop().clear();
    }
}

// A page whose release depends on its user: it refuses while its text could not be saved.
class KeepingPage : public com::Object, public fdt::IDtmActiveXControl {
public:
    static constexpr const char* kProgId = "FrameTest.KeepingPage";
    bool Init(const std::string&, const std::string&, std::weak_ptr<com::Object>) override { return true; }
    // Counts every request, refused or granted, so the test can tell how often the page was asked.
    bool PrepareToRelease() override {
        ++releases;
        return !unsaved;
    }
    std::string text = "typed, not saved";
    bool unsaved = true;
    int releases = 0;
};

// A page that refuses its release stays open with what it holds, and so does its DTM; once the
// page lets go, both close.
TEST_F(FrameTest, APageThatRefusesItsReleaseStaysOpenWithItsDtm) {
    com::ClassRegistry::instance().add(KeepingPage::kProgId, "", [] { return std::make_shared<KeepingPage>(); });
    auto frame = makeFrame("Ann");
    // The DTM pointer is not kept here; the frame itself holds the DTM open.
    ASSERT_TRUE(open(*frame));
    // The id returned is the only handle to the page in the calls below; an empty one means that
    // no page was opened.
    const std::string invokeId = frame->OpenPageAs(kTag, KeepingPage::kProgId);
    ASSERT_FALSE(invokeId.empty());
    const auto page = std::dynamic_pointer_cast<KeepingPage>(frame->Page(invokeId));
    ASSERT_TRUE(page);

    // The page is asked for the first time and refuses, since unsaved starts as true.
    EXPECT_FALSE(frame->ClosePage(invokeId));
    EXPECT_EQ(frame->Page(invokeId), page) << "the page is kept";
    // The answer is an optional, so EXPECT_FALSE demands that no close was recorded at all; a
    // recorded false would fail.
    EXPECT_FALSE(frame->pageClosed(invokeId));
    // Closing the DTM asks its page again, the second time, and the refusal stops the whole close.
    EXPECT_FALSE(frame->CloseDtm(kTag));
    EXPECT_TRUE(frame->Dtm(kTag)) << "the DTM stays open with its page";
    EXPECT_EQ(frame->Page(invokeId), page);
    EXPECT_EQ(page->text, "typed, not saved");
    EXPECT_NE(out.str().find("the page FrameTest.KeepingPage refused its release; it stays open"), std::string::npos)
        << out.str();

    // Stands for the user having saved the text; from now on the page grants its release.
    page->unsaved = false;
    EXPECT_TRUE(frame->CloseDtm(kTag));
    EXPECT_FALSE(frame->Page(invokeId));
    EXPECT_EQ(frame->pageClosed(invokeId), std::optional<bool>(true));
    EXPECT_FALSE(frame->Dtm(kTag));
    // Asked once by ClosePage and once by each CloseDtm, which makes 3: neither a refusal nor a
    // grant is followed by a repeated request.
    EXPECT_EQ(page->releases, 3);
}

} // namespace
