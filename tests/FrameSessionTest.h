#pragma once
// A test that starts the stand-in frame over project folders as the frame program does, each start
// a new session, with the classes of the DTM, its pages and the data set porter registered; the
// DTM runs on its default service entries. The frame's notices go to out.
#include "DataSetPorter/Registration.h"
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"
#include "ui/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace pandev_tests {

class FrameSessionTest : public ::testing::Test {
protected:
    static constexpr const char* kSessionTag = "HART-1";

    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        ui::registerClasses(registry);
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        DataSetPorter::registerClasses(registry);
    }

    // A frame of a session over the project: each start of the frame program is a new one.
    std::shared_ptr<frame::FdtFrame> start(const std::filesystem::path& project) {
        auto session = std::make_shared<frame::FdtFrame>(project, frame::UserInformation{4, "Ann", "Plant"}, out);
        plinth::UserMessageService::processWide()->SetSink(session);
        return session;
    }
    static std::shared_ptr<PandevDtm::Main> open(frame::FdtFrame& session, const std::string& tag = kSessionTag) {
        return std::dynamic_pointer_cast<PandevDtm::Main>(session.OpenDtm(PandevDtm::Main::ProgId, tag));
    }
    static std::shared_ptr<PandevDtm::ParameterListManager> offline(const std::shared_ptr<PandevDtm::Main>& main) {
        return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager())
            ->ParameterListManager();
    }

    os::testing::TempFolder folder;
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
};

} // namespace pandev_tests
