/*
 * Builds the surroundings in which a Designer page can be initialised, worked and released inside
 * a test. The access information is generated once per DTM double as XML text, handed to the page
 * on request, and can be replaced before the page is opened. A test first runs SetUp, which
 * registers the classes, prepares the folders and describes the device, then calls open(), which
 * creates the page and runs Init. The double records the connection calls and the kernel's message
 * service holds the messages, so a test checks the page by what it left in both.
 */
#pragma once
// The screen designer page as its user meets it: a real kernel with its resource server and
// user-message service behind a DTM double (device type 26/1, version "1.0") whose data access
// answers access information with the functions 100, 2, 10 and 5 (extension 3) and the
// parameters "PV" (float, writable), "SV" (byte, read only) and one of each other kind the
// property list treats apart; texts "T<n>" of language 9; the real schemas.
#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/Registration.h"
#include "ScreenForge/ToolBox.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "DataSetPorter/Registration.h"
#include "ScreenPlayer/Registration.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ui/CommonDialog.h"
#include "ui/PictureBox.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/EnumeratorEntry.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/EditorSurroundings.h"
#include "ui/ColumnHeader.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/PopupMenuSink.h"
#include "ui/Menu.h"
#include "ui/ListBox.h"
#include "ui/Timer.h"
#include "ui/DataObject.h"
#include "ScreenPlayer/Visualization.h"
#include "os/MessageLoop.h"
#include "ui/Registration.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "ui/UserInput.h"

#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ScreenForge::testing_support {

namespace fs = std::filesystem;

struct Function {
    const char* number;
    int32_t extension;
};

// Builds the object tree and lets CXMLLoad write it, so the text has the form that the same class
// reads. A failed generation is reported by a non-fatal check, and the text is returned all the
// same.
inline std::string accessInformationText() {
    using namespace ZEBPDAccessInformation;
    auto root = std::make_shared<CXML_Information>();
    // The order is neither numeric nor alphabetic, so a sorted list can be told from an unsorted
    // one. A function's place here gives its row key: 100 stands first and is found as "CL 1", 5
    // stands fourth and is "CL 4".
    for (const auto& [number, extension] : {Function{"100", 0}, Function{"2", 0}, Function{"10", 0}, Function{"5", 3}}) {
        auto entry = std::make_shared<fdt::EnumeratorEntry>();
        entry->setName(number);
        entry->setIndex(extension);
        auto function = std::make_shared<CXML_DevFunction>();
        function->comment(std::string("Command ") + number);
        function->EnumeratorEntry(entry);
        root->DevFunction()->Add(function);
    }
    struct Parameter {
        const char* name;
        fdt::Fdt_dataType type;
        bool writable;
        // Number of the code table; 0 for the parameters that are not enumerators.
        int16_t table;
    };
    // OM's table holds one "Reserved" row; the tables file has no table 12.
    for (const auto& p : {Parameter{"PV", fdt::fdt_float, true, 0}, Parameter{"SV", fdt::fdt_byte, false, 0},
                          Parameter{"TV", fdt::fdt_enumerator, true, 6}, Parameter{"DT", fdt::fdt_date, true, 0},
                          Parameter{"UN", fdt::fdt_unsigned, true, 0}, Parameter{"PA", fdt::fdt_packedAscii, true, 0},
                          Parameter{"IN", fdt::fdt_int, true, 0}, Parameter{"OM", fdt::fdt_enumerator, true, 14},
                          Parameter{"TW", fdt::fdt_enumerator, true, 12}}) {
        auto parameter = std::make_shared<CXML_Parameter>();
        // Id and name get the same text, so one word finds a parameter by either.
        parameter->id(p.name);
        parameter->name(p.name);
        parameter->writeAccess(p.writable);
        parameter->dataType(p.type);
        parameter->tableCode(p.table);
        root->Parameter()->Add(parameter);
    }
    std::string text;
    CXMLLoad loader;
    EXPECT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    return text;
}

// The DTM as the designer sees it.
class DtmDouble : public com::Object,
                  public plinth::IGUISupport,
                  public dataaccess::IZEBDataAccess,
                  public dataaccess::IZEBDataAccessExtentA {
public:
    std::string SystemTag() override { return "HART-1"; }
    std::string UserName() override { return "Tester"; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() override { return kernel; }
    std::string TextForUserLevel(long userLevel) override { return "Level " + std::to_string(userLevel); }
    plinth::DTMUserLevel userLevel() override { return plinth::dtm_planningEngineer; }
    std::string ProjectName() override { return "Project"; }
    std::string ProjectRelatedPath() override { return projectPath; }
    std::shared_ptr<fdt::DtmDeviceType> DeviceType() override { return deviceType; }
    void ResetFunctions() override { ++resets; }

    // The fixed reference returned here turns up in the recorded calls, so a test can see that
    // Disconnect gives back the same connection.
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override {
        // Held weakly, so the double does not keep its client alive; the live object count after a
        // release depends on this.
        client = std::move(callback);
        calls.push_back("Connect");
        return "REF-1";
    }
    void Disconnect(const std::string& reference) override { calls.push_back("Disconnect " + reference); }
    // Reading, writing and executing refuse and leave no entry in calls, so exact comparisons of
    // calls see connection and information requests alone.
    bool ReadParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool WriteParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool ExecuteFunction(const std::string&, const std::string&, const std::string&) override { return false; }
    std::string AccessInformation(const std::string& reference) override {
        calls.push_back("AccessInformation " + reference);
        return information;
    }
    void Abort(const std::string&) override {}
    std::string AccessExtendedInformation(const std::string& reference, int16_t manufacturer, int16_t type) override {
        calls.push_back("AccessExtendedInformation " + reference + " " + std::to_string(manufacturer) + " " +
                        std::to_string(type));
        return information;
    }

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    std::shared_ptr<fdt::DtmDeviceType> deviceType = std::make_shared<fdt::DtmDeviceType>();
    std::string projectPath;
    // A test that needs other access information assigns it before open(), since Init asks for it.
    std::string information = accessInformationText();
    std::weak_ptr<dataaccess::IZEBDataAccessCallback> client;
    std::vector<std::string> calls;
    int resets = 0;
};

class DesignerTest : public ::testing::Test {
protected:
    // The order counts: classes are registered before a page is created, and the folders and the
    // environment variable are in place before the surroundings start.
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        ui::registerClasses(registry);
        DataSetPorter::registerClasses(registry);
        ScreenPlayer::registerClasses(registry);
        ScreenForge::registerClasses(registry);
        surroundings.prepareFolders(project, 1100, 1410);
        os::setEnv("ServiceEntriesPath", (testenv::folder().path() / "service").string());
        surroundings.start(*dtm->kernel, answer);
        dtm->projectPath = project.string();
        // These values come back in the page: type 26 and 1 as the root text "26_1", version "1.0"
        // as major 1 and minor 0 of the file bar.
        plinth::testing::EditorSurroundings::describe(*dtm->deviceType, 26, 1, "1.0");
    }

    // Releases a page that the test left open. The answer is set first because a page marked as
    // modified asks a question on release.
    void TearDown() override {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
        }
    }

    std::shared_ptr<plinth::UserMessageService> messages() { return dtm->kernel->UserMessageService(); }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        // An empty caption leaves the separator at the end, as in "T1148 | ".
        for (const auto& m : messages()->Messages())
            out.push_back(m.text + " | " + m.caption);
        return out;
    }
    bool open() {
        // The page is stored before Init runs, so after a failed Init a test can still examine it
        // and TearDown still releases it.
        page = Designer::create();
        return page->Init("INV-121", "", dtm);
    }
    std::vector<std::string> functionRows() const {
        std::vector<std::string> rows;
        // Key, number, extension and comment in one line: "CL 4 5 (3) Command 5" is key "CL 4",
        // number 5, extension 3.
        for (const auto& item : *page->Commands->ListItems())
            rows.push_back(item->key() + " " + item->text() + " " + item->subItem(1) + " " + item->subItem(2));
        return rows;
    }

    // Members are destroyed in reverse order, so the page goes before the surroundings and the
    // double it was working with.
    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<DtmDouble> dtm = std::make_shared<DtmDouble>();
    plinth::testing::EditorSurroundings surroundings;
    std::shared_ptr<Designer> page;
    long answer = plinth::UserMessage::kYes;
};

} // namespace ScreenForge::testing_support
