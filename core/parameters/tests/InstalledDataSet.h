#pragma once
// A DTM installed in a temporary folder, for the tests of the parameter manager: a program
// folder whose resource texts read "T<number>" (1903 with its "%1 "), the shipped schemas and
// default definitions, a template folder, service entries of the test's own, and the stand-in
// frame over a project folder. The kernel counts the lock, unlock and save requests it is asked.

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/dtm/tests/DtmTestEnvironment.h"
#include "core/parameters/ParameterManager.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmParameterDocument.h"
#include "frame/host/FdtFrame.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm::test {

// What the kernels were asked, and what the frame answers a save request.
struct KernelRequests {
    int locks = 0;
    int unlocks = 0;
    int saves = 0;
    bool refuseSave = false;
};
inline KernelRequests kernelRequests;

struct CountingKernel : plinth::PlinthDtmMain {
    bool LockRequest() override {
        ++kernelRequests.locks;
        return PlinthDtmMain::LockRequest();
    }
    void UnlockRequest() override {
        ++kernelRequests.unlocks;
        PlinthDtmMain::UnlockRequest();
    }
    bool SaveRequest() override {
        ++kernelRequests.saves;
        return !kernelRequests.refuseSave && PlinthDtmMain::SaveRequest();
    }
};

// A data set as the frame hands it in: the variables, a tag and a polling address.
inline std::string dataSetDocument(const std::vector<std::shared_ptr<fdt::DtmVariable>>& variables,
                                   const std::string& tag = {}, int32_t manufacturerId = 0,
                                   int32_t deviceTypeId = 0) {
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDataSetState(2);
    document->setStorageState(2);
    auto type = std::make_shared<fdt::DtmDeviceType>();
    type->setManufacturerId(manufacturerId);
    type->setDeviceTypeId(deviceTypeId);
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Pandev");
    version->setVersion("5.2.1.0");
    type->setVersionInformation(version);
    document->setDtmDeviceType(type);
    auto part = std::make_shared<fdt::DtmParameter>();
    part->setTag(tag);
    auto list = std::make_shared<fdt::VariableList>();
    for (const auto& variable : variables)
        list->DtmVariables()->Add(variable);
    part->setVariables(list);
    document->setDtmParameter(part);
    std::string text;
    EXPECT_TRUE(fdt::DtmParameterConverter().Write(document, text));
    return text;
}

// The document as a sender that is not this DTM's session hands it (another DTM, a file, a frame
// that edits the record too): its record names no version of the data set, and is read by itself.
inline std::string unversioned(std::string text) {
    static const std::regex version(";v\\|[0-9A-F]+\\.[0-9]+;");
    return std::regex_replace(text, version, ";");
}

// A device type of that name, identity and version, and the document the frame hands it in.
inline std::shared_ptr<fdt::DtmDeviceType> deviceType(const char* name, int32_t manufacturer, int32_t type,
                                                const char* version = "2.1") {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setManufacturerId(manufacturer);
    deviceType->setDeviceTypeId(type);
    auto information = std::make_shared<fdt::VersionInformation>();
    information->setName(name);
    information->setVersion(version);
    deviceType->setVersionInformation(information);
    return deviceType;
}

inline std::string deviceTypeDocument(std::shared_ptr<fdt::DtmDeviceType> type) {
    auto document = std::make_shared<fdt::DeviceTypeDocument>();
    document->setDtmDeviceType(std::move(type));
    std::string text;
    EXPECT_TRUE(fdt::DeviceTypeConverter().Write(document, text));
    return text;
}

class InstalledDataSet : public ::testing::Test {
protected:
    InstalledDataSet() {
        namespace fs = std::filesystem;
        const fs::path shipped = os::nativePath(os::programFolder() + "\\..\\XML");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() == ".xml")
                root().write(fs::path("XML") / entry.path().filename(), readText(entry.path()));
        std::string texts = "<Resources languageId=\"9\">";
        for (long number = 1600; number <= 1660; ++number)
            texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
        texts += "<Text id=\"1903\">T1903 %1 end</Text>";
        texts += "<Text id=\"2402\">T2402</Text><Text id=\"2403\">T2403 kept%2offered%1</Text></Resources>";
        root().write("bin/PandevResources/9.xml", texts);
        testenv::setProgramFolder(root().path() / "bin");
        fs::create_directories(root().path() / "project");
    }

    void SetUp() override {
        kernelRequests = KernelRequests{};
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        registerClasses(registry);
        registry.add(plinth::PlinthDtmMain::kProgId, plinth::PlinthDtmMain::kClassId,
                     [] { return std::make_shared<CountingKernel>(); });
    }

    static const TempFolder& root() { return testenv::folder(); }
    // The folder of the device types' definition files, inside the frame's project folder, as
    // the function catalogue names it and as a native path.
    static std::string projectRelatedPath() { return (root().path() / "project").string() + "\\DTM\\HART"; }
    static std::filesystem::path projectFolder() { return root().path() / "project" / "DTM" / "HART"; }

    // A frame of a user of that FDT user level, sharing the project's lock table.
    std::shared_ptr<frame::FdtFrame> frameOf(long fdtUserLevel) {
        return std::make_shared<frame::FdtFrame>(root().path() / "project",
                                                 frame::UserInformation{fdtUserLevel, "Ann", "Plant", false, false},
                                                 m_frameOutput, m_locks);
    }
    // A DTM the frame opened under the tag: a new data set, or the one saved before.
    std::shared_ptr<Main> open(const std::string& tag = "HART-1") { return open(m_frame, tag); }
    static std::shared_ptr<Main> open(const std::shared_ptr<frame::FdtFrame>& frame, const std::string& tag) {
        return std::dynamic_pointer_cast<Main>(frame->OpenDtm(Main::ProgId, tag));
    }
    static std::shared_ptr<ParameterManager> parameters(const std::shared_ptr<Main>& main) {
        return std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    static std::shared_ptr<ParameterListManager> offline(const std::shared_ptr<Main>& main) {
        return parameters(main)->ParameterListManager();
    }
    // The data set handed in as the kernel hands a saved one, and the start-up run again.
    static void restart(const std::shared_ptr<Main>& main, const std::string& dataSet) {
        const auto kernel = main->DtmKernel();
        const auto manager = parameters(main);
        manager->SetPersistentParameters(dataSet);
        const auto kernels = main->DtmCommunicationKernels();
        manager->InitParameter(kernel->SystemTag(), kernel->FdtContainer(),
                               std::vector<std::weak_ptr<plinth::Communication>>(kernels.begin(), kernels.end()),
                               kernel->UserMessageService(), kernel->SchemaCache());
    }
    // The data-set and storage states of the parameter document the frame reads.
    static std::pair<int32_t, int32_t> states(const std::shared_ptr<Main>& main) {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        EXPECT_TRUE(fdt::DtmParameterConverter().Read(parameters(main)->GetParameters("", ""), document));
        return document ? std::pair{document->dataSetState(), document->storageState()} : std::pair{-1, -1};
    }
    // How many notices of the frame so far begin with the text.
    int notices(std::string_view begin) const {
        return static_cast<int>(std::count_if(m_frame->notices().begin(), m_frame->notices().end(),
                                              [&](const std::string& line) { return line.starts_with(begin); }));
    }

    ServiceEntriesFolder m_entries;
    std::ostringstream m_frameOutput;
    std::shared_ptr<plinth::DataSetLockTable> m_locks = std::make_shared<plinth::DataSetLockTable>();
    std::shared_ptr<frame::FdtFrame> m_frame = frameOf(4);
};

} // namespace PandevDtm::test
