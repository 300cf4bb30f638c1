// The HART DTM hosted by the stand-in frame: however its life ends, nothing it built outlives it.
#include "frame/host/FdtFrame.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/WriteFaults.h"
#include "os/testing/TempFolder.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "support/TestContainer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTag = "HART-1";

// How the hosted DTM's life ends.
enum class Ending {
    Closed,        // the frame closes it and lives on
    FrameDropped,  // the frame goes with the DTM open; its destructor releases it
    NeverReleased, // the DTM refuses its release, and the frame goes anyway
};

class HostedDtmTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
    }

    // A frame on the project for the user, telling into the stream; frames of one lock table are
    // clients of each other.
    std::shared_ptr<frame::FdtFrame> frameFor(
        const std::string& user, std::ostream& told,
        std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>()) {
        return std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{4, user, "Plant"}, told,
                                                 std::move(locks));
    }
    // The instance stored, as a first run leaves it.
    void storeInstance() {
        const auto setUp = frameFor("Ann", out);
        ASSERT_TRUE(setUp->OpenDtm(PandevDtm::Main::ProgId, kTag));
        ASSERT_TRUE(setUp->CloseDtm(kTag, true));
    }
    // The data set a later run opens from the stored instance.
    void readStored(std::string& held) {
        const auto reader = frameFor("Ann", out);
        ASSERT_TRUE(reader->OpenDtm(PandevDtm::Main::ProgId, kTag));
        held = reader->GetParameters(kTag);
        EXPECT_TRUE(reader->CloseDtm(kTag, false));
    }

    os::testing::TempFolder project;
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
};

// The frame owns the DTM and the channel; the DTM's kernel, communication object, customised
// objects and single data access refer back to the frame and the channel only weakly. So the
// DTM goes whole with its last owner, even when the release protocol never completed.
TEST_F(HostedDtmTest, NothingTheDtmBuiltOutlivesItsFrameOrItsRelease) {
    for (const Ending ending : {Ending::Closed, Ending::FrameDropped, Ending::NeverReleased}) {
        SCOPED_TRACE(static_cast<int>(ending));
        const long before = com::Object::liveCount();
        std::weak_ptr<com::Object> dtm;
        std::weak_ptr<plinth::PlinthDtmMain> kernel;
        std::weak_ptr<plinth::Communication> communication;
        {
            auto channel = std::make_shared<plinth::testing::NullChannel>();
            auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{4, "Ann", "Plant"},
                                                              out);
            const long withFrame = com::Object::liveCount();
            {
                auto object = fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag);
                auto main = std::dynamic_pointer_cast<PandevDtm::Main>(object);
                ASSERT_TRUE(main);
                dtm = object;
                kernel = main->DtmKernel();
                communication = main->DtmCommunicationKernels().front();
                // Set behind the frame's back, the communication is not released by the frame
                // first, so the kernel refuses PrepareToRelease (it is still set).
                ASSERT_TRUE(ending == Ending::NeverReleased ? main->SetCommunication(channel)
                                                            : fdtFrame->SetCommunication(kTag, channel));
                ASSERT_EQ(kernel.lock()->State(), 6);
            }
            if (ending == Ending::Closed) {
                EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
                EXPECT_EQ(com::Object::liveCount(), withFrame) << "the frame lives on, the DTM left nothing";
            }
            if (ending == Ending::NeverReleased) {
                EXPECT_FALSE(fdtFrame->CloseDtm(kTag, false));
                EXPECT_FALSE(dtm.expired()) << "a DTM that refused its release stays open";
            }
        }
        EXPECT_TRUE(dtm.expired());
        EXPECT_TRUE(kernel.expired());
        EXPECT_TRUE(communication.expired());
        EXPECT_EQ(PandevDtm::Main::MainInstanceCount(), 0);
        EXPECT_EQ(com::Object::liveCount(), before);
    }
}

// The frame gives the open DTM a channel in front of the simulated device, keeps it while the DTM
// uses it and lets it go with the DTM's communication.
TEST_F(HostedDtmTest, TheFrameGivesTheDtmAChannelOverTheSimulatedDevice) {
    auto fdtFrame = frameFor("Ann", out);
    auto main = std::dynamic_pointer_cast<PandevDtm::Main>(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(main);
    std::weak_ptr<frame::ParentChannel> channel =
        fdtFrame->SetDeviceCommunication(kTag, std::make_shared<frame::SimulatedHartDevice>());
    ASSERT_FALSE(channel.expired()) << "the frame keeps the channel";
    EXPECT_EQ(main->DtmKernel()->State(), 6);
    EXPECT_EQ(main->DtmKernel()->ParentChannel(), channel.lock());

    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
    EXPECT_TRUE(channel.expired()) << "released with the DTM's communication";
}

// The roads a frame has into its DTM besides pages: the documentation of a function, as the DTM
// gives it, and a function the DTM carries out itself (150 has the frame open the page it names;
// without the page classes registered none opens, and the frame hears why).
TEST_F(HostedDtmTest, TheFrameAsksForADocumentationAndHasTheDtmCarryOutAFunction) {
    auto fdtFrame = frameFor("Ann", out);
    ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
    const std::string documentation = fdtFrame->Documentation(kTag, 102);
    EXPECT_NE(documentation.find("<Section keyText=\"102\">"), std::string::npos) << documentation;
    EXPECT_EQ(fdtFrame->Documentation(kTag, 101), "") << "no documentation of the identification";

    EXPECT_EQ(fdtFrame->InvokeFunction(kTag, 150), "");
    const std::string told = out.str();
    EXPECT_NE(told.find("Open function [HART-1]: "), std::string::npos) << told;
    EXPECT_NE(told.find("no page class PandevControls."), std::string::npos) << told;
    EXPECT_NE(told.find("Function finished F1: True"), std::string::npos) << told;
    EXPECT_TRUE(fdtFrame->finished("F1").value_or(false));
    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
}

// Two frames (two runs) open one stored instance; each changes a value of its own and saves. The
// second save is refused, since the file is no longer the one it read, and its notice names the
// value it did not keep, not the other's; the close's save, refused the same, says it no second
// time and leaves the DTM open with the change.
TEST_F(HostedDtmTest, ARefusedSaveNamesTheValuesItDidNotKeepOnce) {
    ASSERT_NO_FATAL_FAILURE(storeInstance());
    std::ostringstream firstOut;
    std::ostringstream secondOut;
    auto first = frameFor("Ann", firstOut);
    auto second = frameFor("Bob", secondOut);
    ASSERT_TRUE(first->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(second->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(first->SetParameterText(kTag, "LONG_TAG", "LONG TAG OF THE FIRST"));
    ASSERT_TRUE(second->SetParameterText(kTag, "MESSAGE", "MESSAGE OF THE SECOND"));
    EXPECT_TRUE(first->SaveRequest(kTag));

    EXPECT_FALSE(second->SaveRequest(kTag));
    const auto refusals = [&] {
        std::vector<std::string> found;
        for (const std::string& notice : second->notices())
            if (notice.find("could not be saved") != std::string::npos)
                found.push_back(notice);
        return found;
    };
    ASSERT_EQ(refusals().size(), 1u) << secondOut.str();
    const std::string refusal = refusals().front();
    EXPECT_NE(refusal.find("it was not overwritten. Not kept: "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("MESSAGE = \"MESSAGE OF THE SECOND\""), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("LONG_TAG"), std::string::npos) << "the first's value is none of the second's work";

    EXPECT_FALSE(second->CloseDtm(kTag, true));
    EXPECT_EQ(refusals().size(), 1u) << "said once: " << secondOut.str();
    EXPECT_TRUE(second->Dtm(kTag)) << "the DTM stays open with its change";
    EXPECT_TRUE(first->CloseDtm(kTag, false));
    EXPECT_TRUE(second->CloseDtm(kTag, false));

    std::string held;
    ASSERT_NO_FATAL_FAILURE(readStored(held));
    EXPECT_NE(held.find("LONG TAG OF THE FIRST"), std::string::npos);
    EXPECT_EQ(held.find("MESSAGE OF THE SECOND"), std::string::npos);
}

// Two frames that are clients of one project pass their changes on to each other's DTM: the
// second holds the first's change when it saves its own, and so writes over the first's file
// without losing anything of it. Each of its saves lands; none names the first's values as its own
// work not kept.
TEST_F(HostedDtmTest, AClientOfTheProjectSavesOverAnotherClientsChangeItHolds) {
    ASSERT_NO_FATAL_FAILURE(storeInstance());
    const auto locks = std::make_shared<plinth::DataSetLockTable>();
    std::ostringstream firstOut;
    std::ostringstream secondOut;
    auto first = frameFor("Ann", firstOut, locks);
    auto second = frameFor("Bob", secondOut, locks);
    ASSERT_TRUE(first->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(second->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(first->SetParameterText(kTag, "LONG_TAG", "LONG TAG OF THE FIRST"));
    ASSERT_NE(second->GetParameters(kTag).find("LONG TAG OF THE FIRST"), std::string::npos) << "passed on";
    ASSERT_TRUE(second->SetParameterText(kTag, "MESSAGE", "MESSAGE OF THE SECOND"));
    EXPECT_TRUE(second->SaveRequest(kTag));
    EXPECT_TRUE(first->SetParameterText(kTag, "DESCRIPTOR", "FIRST AGAIN"));
    EXPECT_TRUE(first->SaveRequest(kTag));
    EXPECT_TRUE(second->SaveRequest(kTag));
    EXPECT_EQ(secondOut.str().find("could not be saved"), std::string::npos) << secondOut.str();
    EXPECT_EQ(firstOut.str().find("could not be saved"), std::string::npos) << firstOut.str();
    EXPECT_TRUE(first->CloseDtm(kTag, true));
    EXPECT_TRUE(second->CloseDtm(kTag, true));

    std::string held;
    ASSERT_NO_FATAL_FAILURE(readStored(held));
    EXPECT_NE(held.find("LONG TAG OF THE FIRST"), std::string::npos);
    EXPECT_NE(held.find("MESSAGE OF THE SECOND"), std::string::npos);
    EXPECT_NE(held.find("FIRST AGAIN"), std::string::npos);
}

// A save the disk cannot take (a full disk, stood in for by a failing write) is told by the frame
// once, as a refused save whatever asked for it (here the DTM, as a document changes its data
// set): it names the file, the cause in the system's words and the change it did not keep; asked
// again unchanged it is not told twice, while a further change refused is told anew; once a save
// lands the data set is saved again.
TEST_F(HostedDtmTest, ASaveTheDiskRefusesIsToldOnceWithItsCauseAndWhatItDidNotKeep) {
    auto fdtFrame = frameFor("Ann", out);
    ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
    ASSERT_TRUE(fdtFrame->SaveRequest(kTag));
    const auto refusals = [&] {
        std::vector<std::string> found;
        for (const std::string& notice : fdtFrame->notices())
            if (frame::FdtFrame::tellsRefusedSave(notice))
                found.push_back(notice);
        return found;
    };
    const std::string file = fdtFrame->store().fileOf(kTag).string();
    const std::string stored = os::readFile(file);
    const auto diskFull = [] { os::WriteFaults::failAt(os::WriteFaults::Step::Write, 1, ENOSPC); };

    diskFull();
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "FIRST CHANGE"));
    diskFull();
    EXPECT_FALSE(fdtFrame->SaveRequest(kTag));
    ASSERT_EQ(refusals().size(), 1u) << out.str();
    EXPECT_EQ(refusals().front().rfind("Error [" + kTag + "]: the data set could not be saved: The file " + file +
                                           " could not be written: No space left on device. Not kept: ",
                                       0),
              0u)
        << refusals().front();
    EXPECT_NE(refusals().front().find("MESSAGE = \"FIRST CHANGE\""), std::string::npos) << refusals().front();
    EXPECT_TRUE(fdtFrame->unsaved(kTag));

    diskFull();
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "SECOND CHANGE"));
    ASSERT_EQ(refusals().size(), 2u) << "a further change not kept is told: " << out.str();
    EXPECT_NE(refusals().back().find("MESSAGE = \"SECOND CHANGE\""), std::string::npos) << refusals().back();
    EXPECT_EQ(os::readFile(file), stored) << "the file stays as it was";

    os::WriteFaults::clear();
    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, true));
    EXPECT_EQ(refusals().size(), 2u);
    EXPECT_FALSE(fdtFrame->unsaved(kTag));
    EXPECT_NE(os::readFile(file), stored) << "the changes landed";
}

// The thread's loop on the system clock while the scope lasts, the clock before it put back after.
class SystemClockScope {
public:
    SystemClockScope() : m_previous(os::MessageLoop::current().clock()) { os::MessageLoop::current().setClock(nullptr); }
    ~SystemClockScope() { os::MessageLoop::current().setClock(m_previous); }
    SystemClockScope(const SystemClockScope&) = delete;
    SystemClockScope& operator=(const SystemClockScope&) = delete;

private:
    std::shared_ptr<os::Clock> m_previous;
};

// A frame that ends with DTMs open releases them at once: the notices a DTM sends while it lets
// its communication go can no longer reach a frame that is ending, so waiting for them would only
// take the frame's release wait for every DTM. On the system clock, as a plant's frame runs.
TEST_F(HostedDtmTest, AFrameEndingWithOpenDtmsReleasesThemWithoutWaiting) {
    std::vector<std::weak_ptr<com::Object>> dtms;
    std::vector<std::weak_ptr<frame::ParentChannel>> channels;
    auto fdtFrame = frameFor("Ann", out);
    for (const std::string tag : {"HART-1", "HART-2", "HART-3"}) {
        dtms.push_back(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, tag));
        channels.push_back(fdtFrame->SetDeviceCommunication(tag, std::make_shared<frame::SimulatedHartDevice>()));
        ASSERT_FALSE(channels.back().expired());
    }
    // One of them online, its connection still open.
    ASSERT_EQ(fdtFrame->UploadDataSet("HART-2"), std::optional<bool>(true)) << out.str();

    SystemClockScope systemClock;
    const auto start = std::chrono::steady_clock::now();
    fdtFrame.reset();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took, std::chrono::seconds(2)) << "the frame waited for notices it cannot receive";
    for (std::size_t i = 0; i < dtms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(dtms[i].expired());
        EXPECT_TRUE(channels[i].expired());
    }
    EXPECT_EQ(PandevDtm::Main::MainInstanceCount(), 0);
}

} // namespace
