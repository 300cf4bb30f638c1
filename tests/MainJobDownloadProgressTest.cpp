// The progress a frame is shown while the DTM writes its data set into the device: the stand-in
// frame hosts the DTM in front of the parent channel and the simulated device, on the loop's
// manual clock.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kTag = "HART-1";
constexpr std::string_view kProgress = "Progress [HART-1]: ";

class MainJobDownloadProgress : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        serviceEntries.write(std::filesystem::path("Kestrin DTM") / "ServiceEntries" / "ServiceEntries.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                             "</ServiceEntriesList>\r\n");
        fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{4, "Ann", "Plant"}, out);
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
        device = std::make_shared<frame::SimulatedHartDevice>();
        ASSERT_TRUE(fdtFrame->SetDeviceCommunication(kTag, device));
    }
    void TearDown() override {
        if (fdtFrame && fdtFrame->Dtm(kTag)) {
            EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
        }
    }

    // The progress the frame was told in the notices [from, to).
    std::vector<std::string> progressBetween(std::size_t from, std::size_t to) const {
        std::vector<std::string> progress;
        const auto& notices = fdtFrame->notices();
        for (std::size_t i = from; i < to; ++i)
            if (notices[i].starts_with(kProgress))
                progress.push_back(notices[i].substr(kProgress.size()));
        return progress;
    }
    std::size_t indexOf(const std::string& notice) const {
        const auto& notices = fdtFrame->notices();
        return static_cast<std::size_t>(std::find(notices.begin(), notices.end(), notice) - notices.begin());
    }

    os::testing::TempFolder project;
    os::testing::TempFolder serviceEntries;
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
    std::shared_ptr<frame::SimulatedHartDevice> device;
    std::shared_ptr<frame::FdtFrame> fdtFrame;
};

TEST_F(MainJobDownloadProgress, TheFrameIsToldEachStepOfTheDownloadBeforeItFinishes) {
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    const std::size_t from = fdtFrame->notices().size();

    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true));
    const std::size_t finished = indexOf("Download finished F2: True");
    ASSERT_LT(finished, fdtFrame->notices().size());
    // The connection the upload opened stays: no connect step. Each command reports its step of
    // 9 %, capped at 100; the last one's comes with the bar hidden. The clock the user left as read
    // is not written, so no step of its own reaches 100 % before the bar is hidden.
    std::vector<std::string> expected;
    for (int percent = 18; percent <= 99; percent += 9)
        expected.push_back(" " + std::to_string(percent) + " %");
    expected.push_back("hidden at 100 %");
    // The step that finishes the download puts the bar away; the frame hears of the end from the
    // loop, after that step.
    expected.push_back("hidden");
    EXPECT_EQ(progressBetween(from, finished), expected);
    EXPECT_EQ(progressBetween(from, fdtFrame->notices().size()), expected);
}

} // namespace
