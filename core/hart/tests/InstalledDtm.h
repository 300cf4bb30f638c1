#pragma once
// A DTM installed in a temporary folder, for the tests of the command definitions: a program
// folder whose resource texts read "T<number>" ("#1", "%1" and "%2" kept), an XML folder with
// the schemas and the default definitions (the shipped ones unless a test writes its own), a
// project folder for device type files, service entries that switch the audit trail on, and the
// stand-in frame, which opens the DTMs and records their audit trail.

#include "core/device/ParameterListManager.h"
#include "core/device/tests/CommandDefinitionFile.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/dtm/tests/DtmTestEnvironment.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ParameterManager.h"

#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "fdt/DeviceTypeDocument.h"
#include "frame/host/FdtFrame.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm::test {

// What the function manager of the installed DTM answers, and how often it was reset.
struct ProjectScript {
    std::string projectPath;
    int resets = 0;
    bool resetFails = false;
};
inline ProjectScript projectScript;

// The function manager as far as the command definitions need it: the project folder, and a
// reset that is counted (and fails on demand).
struct ProjectFunctionManager : FunctionManager {
    std::string ProjectRelatedPath() override { return projectScript.projectPath; }
    void ResetFunctions() override {
        ++projectScript.resets;
        if (projectScript.resetFails)
            com::raise(5, "FunctionManager", "The function list could not be built");
    }
};

inline void registerInstalledClasses(com::ClassRegistry& registry) {
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    registerClasses(registry);
}

// Command 0 with the identity fields and their parameters, for tests that write their own defaults.
inline const std::string kIdentity =
    command(0, "0", "read", "", "MFR_ID,MFR_DEVICE_TYP,UNIV_CMD_REV,DEVICE_ID_NUMBER,MFR_ID_CODE") +
    parameter("MFR_ID", "byte", "size=\"1\"") + parameter("MFR_DEVICE_TYP", "byte", "size=\"1\"") +
    parameter("UNIV_CMD_REV", "byte", "size=\"1\"") + parameter("DEVICE_ID_NUMBER", "unsigned", "size=\"3\"") +
    parameter("MFR_ID_CODE", "unsigned", "size=\"2\"");

// <HARTCommand> of the given type with a comment, to tell definitions of one key apart.
inline std::string commented(int number, std::string_view extension, std::string_view comment,
                             std::string_view responseFields = "PV", std::string_view type = "read") {
    std::string text = command(number, extension, type, "", responseFields);
    return text.insert(text.find(" commandType"), " commandComment=\"" + std::string(comment) + "\"");
}

// A definition document holding the elements.
inline std::string definitionDocument(std::string_view elements, std::string_view deviceComment = {}) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
                       "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"";
    if (!deviceComment.empty())
        text += " deviceComment=\"" + std::string(deviceComment) + "\"";
    return text + ">\n" + std::string(elements) + "</FDT>\n";
}

class InstalledDtm : public ::testing::Test {
protected:
    InstalledDtm() {
        const std::filesystem::path shipped = os::nativePath(os::programFolder() + "\\..\\XML");
        for (const char* file : {"PandevCommandSchema.xml", "FDTDataTypesSchema.xml", "FDTHARTCommunicationSchema.xml",
                                 "_DefaultHARTCommands.xml", "DTMDeviceTypeSchema.xml", "DTMParameterSchema.xml"})
            root().write(std::filesystem::path("XML") / file, TempFolder::read(shipped / file));
        root().write("bin/PandevResources/9.xml", "<Resources languageId=\"9\">"
                                                  "<Text id=\"1644\">T1644 #1</Text>"
                                                  "<Text id=\"2400\">T2400</Text>"
                                                  "<Text id=\"2401\">T2401</Text>"
                                                  "<Text id=\"2402\">T2402</Text>"
                                                  "<Text id=\"2403\">T2403 kept%2offered%1</Text>"
                                                  "</Resources>");
        testenv::setProgramFolder(root().path() / "bin");
        std::filesystem::create_directories(project());
        m_entries.entries("<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n");
    }

    void SetUp() override {
        projectScript = ProjectScript{project().string()};
        auto& registry = com::ClassRegistry::instance();
        registerInstalledClasses(registry);
        registry.add(FunctionManager::ProgId, FunctionManager::ClassId,
                     [] { return std::make_shared<ProjectFunctionManager>(); });
    }

    static const TempFolder& root() { return testenv::folder(); }
    static std::filesystem::path project() { return root().path() / "project"; }
    static std::filesystem::path defaultFile() { return root().path() / "XML" / "_DefaultHARTCommands.xml"; }
    // Replaces the default definitions by a document of the elements.
    static void writeDefaults(std::string_view elements) {
        root().write(std::filesystem::path("XML") / "_DefaultHARTCommands.xml", definitionDocument(elements));
    }
    // A device type file in the project folder, by its name.
    static std::filesystem::path writeDeviceFile(const std::string& name, std::string_view elements,
                                                 std::string_view deviceComment = {}) {
        return root().write(std::filesystem::path("project") / name, definitionDocument(elements, deviceComment));
    }

    // A DTM opened by the frame with a new data set, under a tag of its own; optionally of one
    // device type, which the frame hands over and the parameter manager then holds itself.
    std::shared_ptr<Main> open(std::shared_ptr<fdt::DtmDeviceType> type = nullptr) {
        const std::string tag = "HART-" + std::to_string(++m_opened);
        std::string document;
        if (type) {
            auto typeDocument = std::make_shared<fdt::DeviceTypeDocument>();
            typeDocument->setDtmDeviceType(type);
            EXPECT_TRUE(fdt::DeviceTypeConverter().Write(typeDocument, document));
        }
        auto main = std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, tag, document));
        if (main && type)
            parameters(main)->deviceType(std::move(type));
        return main;
    }
    static std::shared_ptr<ParameterManager> parameters(const std::shared_ptr<Main>& main) {
        return std::dynamic_pointer_cast<ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    static std::shared_ptr<GenericCommandManager> commands(const std::shared_ptr<Main>& main) {
        return parameters(main)->GenericCommandManager();
    }
    static std::shared_ptr<ParameterListManager> offline(const std::shared_ptr<Main>& main) {
        return parameters(main)->ParameterListManager();
    }
    static const std::vector<plinth::UserMessage>& messages(const std::shared_ptr<Main>& main) {
        return main->DtmKernel()->UserMessageService()->Messages();
    }
    // A device type object of one device type.
    static std::shared_ptr<fdt::DtmDeviceType> deviceType(int32_t manufacturerId, int32_t deviceTypeId) {
        auto type = std::make_shared<fdt::DtmDeviceType>();
        type->setName("PT 200");
        type->setManufacturerId(manufacturerId);
        type->setDeviceTypeId(deviceTypeId);
        return type;
    }
    // The audit-trail documents the frame received.
    const std::vector<std::string>& auditTrail() const { return m_frame->auditTrail(); }

    ServiceEntriesFolder m_entries;
    std::ostringstream m_frameOutput;
    std::shared_ptr<frame::FdtFrame> m_frame = std::make_shared<frame::FdtFrame>(
        project(), frame::UserInformation{2, "Ann", "Plant", false, false}, m_frameOutput);
    int m_opened = 0;
};

} // namespace PandevDtm::test
