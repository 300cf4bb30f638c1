// The screen designer page as its user meets it: a real kernel with its resource server and
// user-message service behind a DTM double (device type 26/1, version "1.0") whose data access
// answers access information with the functions 100, 2, 10 and 5 (extension 3) and the
// parameters "PV" (writable) and "SV" (read only); texts "T<n>" of language 9; the real schemas.
#include "ScreenForge/Designer.h"
#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/Registration.h"
#include "ScreenForge/ToolBox.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "DataSetPorter/Registration.h"
#include "ScreenPlayer/Registration.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/VersionInformation.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"
#include "ui/ColumnHeader.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ListItem.h"
#include "ui/ListView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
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
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

namespace fs = std::filesystem;

struct Function {
    const char* number;
    int32_t extension;
};

std::string accessInformationText() {
    using namespace ZEBPDAccessInformation;
    auto root = std::make_shared<CXML_Information>();
    for (const auto& [number, extension] : {Function{"100", 0}, Function{"2", 0}, Function{"10", 0}, Function{"5", 3}}) {
        auto entry = std::make_shared<fdt::EnumeratorEntry>();
        entry->setName(number);
        entry->setIndex(extension);
        auto function = std::make_shared<CXML_DevFunction>();
        function->comment(std::string("Command ") + number);
        function->EnumeratorEntry(entry);
        root->DevFunction()->Add(function);
    }
    for (const auto& [name, writable] : {std::pair{"PV", true}, std::pair{"SV", false}}) {
        auto parameter = std::make_shared<CXML_Parameter>();
        parameter->id(name);
        parameter->name(name);
        parameter->writeAccess(writable);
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
    void ResetFunctions() override {}

    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override {
        client = std::move(callback);
        calls.push_back("Connect");
        return "REF-1";
    }
    void Disconnect(const std::string& reference) override { calls.push_back("Disconnect " + reference); }
    bool ReadParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool WriteParameter(const std::string&, const std::string&, const std::string&) override { return false; }
    bool ExecuteFunction(const std::string&, const std::string&, const std::string&) override { return false; }
    std::string AccessInformation(const std::string& reference) override {
        calls.push_back("AccessInformation " + reference);
        return information;
    }
    void Abort(const std::string&) override {}
    std::string AccessExtendedInformation(const std::string&, int16_t, int16_t) override { return information; }

    std::shared_ptr<plinth::PlinthDtmMain> kernel = std::make_shared<plinth::PlinthDtmMain>();
    std::shared_ptr<fdt::DtmDeviceType> deviceType = std::make_shared<fdt::DtmDeviceType>();
    std::string projectPath;
    std::string information = accessInformationText();
    std::weak_ptr<dataaccess::IZEBDataAccessCallback> client;
    std::vector<std::string> calls;
};

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        ui::registerClasses(registry);
        DataSetPorter::registerClasses(registry);
        ScreenPlayer::registerClasses(registry);
        ScreenForge::registerClasses(registry);
        const fs::path data = fs::path(os::programFolder()).parent_path();
        const fs::path program = testenv::folder().path() / "program" / "bin";
        std::string texts;
        for (int id = 1100; id <= 1410; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        os::createFolderChain(program / "EditorResources");
        os::writeFile(program / "EditorResources" / "9.xml", "<Resources languageId=\"9\">" + texts + "</Resources>");
        fs::copy(data / "XML", program.parent_path() / "XML", fs::copy_options::recursive);
        testenv::setProgramFolder(program);
        os::setEnv("ServiceEntriesPath", (testenv::folder().path() / "service").string());
        os::createFolderChain(project);

        trio.plugInto(*dtm->kernel);
        container->schemaPath = (program.parent_path() / "XML").string();
        EXPECT_TRUE(dtm->kernel->Environment("HART-1", container));
        EXPECT_TRUE(dtm->kernel->InitNew(""));
        dtm->kernel->ResourceServer()->SetLanguageId(9);
        dtm->projectPath = project.string();
        auto version = std::make_shared<fdt::VersionInformation>();
        version->setVersion("1.0");
        dtm->deviceType->setManufacturerId(26);
        dtm->deviceType->setDeviceTypeId(1);
        dtm->deviceType->setVersionInformation(version);
        messages()->SetResponder([this](const plinth::UserMessage& m) {
            return m.kind == plinth::UserMessage::Kind::Question ? answer : plinth::UserMessage::kOk;
        });
    }

    void TearDown() override {
        if (page && !page->releasing()) {
            answer = plinth::UserMessage::kNo;
            page->PrepareToRelease();
        }
    }

    std::shared_ptr<plinth::UserMessageService> messages() { return dtm->kernel->UserMessageService(); }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& m : messages()->Messages())
            out.push_back(m.text + " | " + m.caption);
        return out;
    }
    bool open() {
        page = Designer::create();
        return page->Init("INV-121", "", dtm);
    }
    std::vector<std::string> functionRows() const {
        std::vector<std::string> rows;
        for (const auto& item : *page->Commands->ListItems())
            rows.push_back(item->key() + " " + item->text() + " " + item->subItem(1) + " " + item->subItem(2));
        return rows;
    }

    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<DtmDouble> dtm = std::make_shared<DtmDouble>();
    plinth::testing::RecordingTrio trio;
    std::shared_ptr<plinth::testing::TestContainer> container = std::make_shared<plinth::testing::TestContainer>();
    std::shared_ptr<Designer> page;
    long answer = plinth::UserMessage::kYes;
};

TEST_F(DesignerTest, InitConnectsListsTheDevicesFunctionsAndShowsTheDeviceTypesRoot) {
    ASSERT_TRUE(open()) << testing::PrintToString(shown());
    EXPECT_EQ(dtm->calls, (std::vector<std::string>{"Connect", "AccessInformation REF-1"}));
    EXPECT_EQ(dtm->kernel->OpenControls().count("INV-121"), 1u);

    const auto root = page->Explorer->Nodes()->find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(), "26_1");
    EXPECT_EQ(page->Explorer->Nodes()->Count(), 1);

    // Sorted by number, keyed by their place in the access information.
    EXPECT_EQ(functionRows(), (std::vector<std::string>{"CL 2 2 (0) Command 2", "CL 4 5 (3) Command 5",
                                                        "CL 3 10 (0) Command 10", "CL 1 100 (0) Command 100"}));
    EXPECT_EQ(page->Commands->selectedItem(), page->Commands->ListItems()->Item(1));
    EXPECT_EQ(page->Commands->ListItems()->Item(2)->ListSubItems()->Item(1)->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(page->Commands->ListItems()->Item(2)->tag(), "3");
    EXPECT_EQ(page->Commands->ColumnHeaders()->Count(), 3);
    EXPECT_EQ(page->Commands->ColumnHeaders()->Item(1)->text(), "No");
    EXPECT_EQ(page->ParameterComboBox->listCount(), 2);
    EXPECT_EQ(page->UserLevelComboBox->listCount(), 4);
    EXPECT_EQ(page->FrameBorderComboBox->list(0), "True");

    auto& bar = *page->LoadSaveControl;
    EXPECT_EQ(bar.xmlMajorversion(), 1);
    EXPECT_EQ(bar.xMLMinorVersion(), 0);
    EXPECT_EQ(bar.EditSuffix(), "app");
    EXPECT_TRUE(bar.SaveButton->enabled());
    EXPECT_EQ(page->ExplorerFrame->caption(), "T1112");
    EXPECT_EQ(page->ToolBox->CommandButton->caption(), "T1117");
    EXPECT_FALSE(page->modified());
    EXPECT_TRUE(shown().empty()) << testing::PrintToString(shown());

    // The data access's answers are taken and ignored.
    EXPECT_FALSE(page->Put("<x/>", "I1"));
    EXPECT_EQ(page->Get("<x/>"), "");
    page->OnAccessFinished("I1", true);
    page->OnAbort("REF-1");
    page->OnError(1, "e");
    page->DTMStatus(2);
    page->OnGUIParameterChanged("<x/>");
    EXPECT_FALSE(page->modified());
}

TEST_F(DesignerTest, InitThatCannotReadTheAccessInformationGivesBackTheConnectionAndTheOpenedControl) {
    dtm->information = "";
    EXPECT_FALSE(open());

    ZEBPDAccessInformation::CXMLLoad loader;
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> root;
    loader.LoadXML("", root, nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"-2147219963: " + loader.errorString() + " | "});
    EXPECT_EQ(dtm->calls, (std::vector<std::string>{"Connect", "AccessInformation REF-1", "Disconnect REF-1"}));
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());

    // A release after all gives back nothing twice.
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(dtm->calls.size(), 3u);
}

TEST_F(DesignerTest, PanesShareTheWidthAboveTheFileBar) {
    auto host = std::make_shared<ui::UserControl>();
    host->Move(0, 0, Designer::kDesignWidth, Designer::kDesignHeight);
    page = host->add<Designer>("Designer");
    ASSERT_TRUE(page->Init("INV-121", "", dtm));

    const auto near = [](float value, float expected) { return std::abs(value - expected) < 0.05f; };
    EXPECT_EQ(page->MainFrame->left(), 90);
    EXPECT_EQ(page->MainFrame->top(), 90);
    EXPECT_EQ(page->MainFrame->width(), 14910);
    EXPECT_EQ(page->MainFrame->height(), 8610);
    EXPECT_TRUE(near(page->ToolboxFrame->width(), 2567.65f)) << page->ToolboxFrame->width();
    EXPECT_EQ(page->ToolboxFrame->height(), 5560);
    EXPECT_EQ(page->LayoutFrame->height(), 8340);
    EXPECT_TRUE(near(page->ExplorerFrame->left() + page->ExplorerFrame->width(), 14820));
    EXPECT_TRUE(near(page->CommandFrame->top(), 180 + 5560 + 90));
    EXPECT_EQ(page->LoadSaveControl->left(), 90);
    EXPECT_EQ(page->LoadSaveControl->top(), 8700);
    EXPECT_EQ(page->LoadSaveControl->width(), 14910);
    EXPECT_EQ(page->PathCmd->width(), 240);
    EXPECT_EQ(page->PathCmd->height(), 240);
    EXPECT_EQ(page->ToolBox->container(), page->ToolboxFrame);
    EXPECT_EQ(page->TextBox->container(), page->PropertiesFrame);

    // A smaller page keeps the frame's place and the shares.
    page->Move(0, 0, 12000, 9000);
    EXPECT_EQ(page->MainFrame->left(), 90);
    EXPECT_EQ(page->MainFrame->width(), 11820);
    EXPECT_TRUE(near(page->ToolboxFrame->width(), (11820 - 360) * 3.0f / 17));
    EXPECT_EQ(page->LoadSaveControl->top(), 9000 - 1215 - 90);
    EXPECT_TRUE(page->ToolBox->visible());

    // Entering the palette hides an open property editor.
    page->TextBox->setVisible(true);
    ui::UserInput::click(*page->ToolBox->TextBox);
    EXPECT_FALSE(page->TextBox->visible());
}

TEST_F(DesignerTest, MarkingGreysWhatTheDeviceLacksAndShowsReadOnlyFieldsEmpty) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    std::vector<std::shared_ptr<ui::TextBox>> fields;
    for (const char* parameter : {"PV", "SV", "XX"}) {
        const std::string key = explorer.NewKey(ObjectType::aParameter);
        explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, key, key, 0, 0);
        auto box = std::dynamic_pointer_cast<ui::TextBox>(page->layoutManager()->TextBoxes().Item(key));
        box->setTag(parameter);
        fields.push_back(box);
    }
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild,
                                           explorer.NewKey(ObjectType::aSequence), "Run", 0, 0);
    const auto missing = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild,
                                          explorer.NewKey(ObjectType::aCommand), "48 (0)", 0, 0);
    const auto offered = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild,
                                          explorer.NewKey(ObjectType::aCommand), "5 (3)", 0, 0);

    page->MarkUnavailableItems();

    EXPECT_EQ(fields[0]->text(), "");
    EXPECT_NE(fields[0]->backColor(), ui::kColorButtonFace);
    EXPECT_EQ(fields[1]->text(), "");
    EXPECT_EQ(fields[1]->backColor(), ui::kColorButtonFace);
    EXPECT_EQ(fields[2]->text(), "INVALID");
    EXPECT_EQ(page->Explorer->Nodes()->find(fields[2]->name())->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(page->Explorer->Nodes()->find(fields[0]->name())->foreColor(), ui::kColorWindowText);
    EXPECT_EQ(missing->foreColor(), ui::kColorGrayText);
    EXPECT_EQ(offered->foreColor(), ui::kColorWindowText);
    EXPECT_EQ(page->Explorer->selectedItem(), root);
    EXPECT_TRUE(page->modified());
}

TEST_F(DesignerTest, ASelectedNodeShowsItsPropertyRowsAndTheRootNone) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT2", "PT2", 0, 0);

    page->SelectNode(field);
    EXPECT_EQ(page->Explorer->selectedItem(), field);
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->key(), "PT2");
    ASSERT_GT(page->Properties->ListItems()->Count(), 0);
    const auto first = page->Properties->ListItems()->Item(1);
    EXPECT_EQ(first->ListSubItems()->Item(1)->toolTipText(), first->subItem(1));
    EXPECT_TRUE(page->Properties->visible());
    EXPECT_TRUE(page->Layout->visible());

    page->SelectNode(root);
    EXPECT_EQ(page->Properties->ListItems()->Count(), 0);
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->key(), "Root");
}

TEST_F(DesignerTest, ReleaseAlwaysSucceedsAndLeavesNoObjectOfThePage) {
    const long liveBefore = com::Object::liveCount();
    ASSERT_TRUE(open());
    page->setModified(true);
    answer = 5; // the answer that cancels
    EXPECT_TRUE(page->PrepareToRelease());
    EXPECT_EQ(shown(), std::vector<std::string>{"T1148 | "});
    EXPECT_EQ(dtm->calls.back(), "Disconnect REF-1");
    EXPECT_TRUE(dtm->kernel->OpenControls().empty());
    EXPECT_FALSE(page->ToolBox->enabled());
    page.reset();
    EXPECT_EQ(com::Object::liveCount(), liveBefore);
}

} // namespace
} // namespace ScreenForge
