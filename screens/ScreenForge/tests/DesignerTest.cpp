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
#include "ui/Slider.h"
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
        parameter->dataType(writable ? fdt::fdt_float : fdt::fdt_byte);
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
    ASSERT_EQ(page->Properties->ListItems()->Count(), 1);
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->text(), "T1147");
    EXPECT_EQ(page->Properties->ListItems()->Item(1)->text(), "T1140");
    EXPECT_EQ(page->Properties->ListItems()->Item(1)->subItem(1), "");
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

// The rows of each row number, as the list shows them: "caption = value".
std::vector<std::string> propertyRows(const ui::ListView& list) {
    std::vector<std::string> rows;
    for (const auto& item : *list.ListItems())
        rows.push_back(item->text() + " = " + item->subItem(1));
    return rows;
}

TEST_F(DesignerTest, ACommandShowsItsFunctionsCommentAndOneRowPairPerArgument) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto offered = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    offered->setTag(",PV,1.5,SV,abc");
    const auto unknown = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT4", "49 (2)", 0, 0);

    page->SelectNode(offered);
    EXPECT_EQ(page->Properties->ColumnHeaders()->Item(1)->text(), "(T1145)");
    EXPECT_EQ(propertyRows(*page->Properties),
              (std::vector<std::string>{"T1144 = 5", "Index = 3", "T1123 = Command 5", "T1121 = PV", "T1146 = 1.5",
                                        "T1121 = SV", "T1146 = abc", "T1121 = "}));

    // Rebuilding the shown node keeps its selected row; another node selects none.
    page->Properties->clickItem(5);
    page->ShowNodeProperties(offered);
    ASSERT_TRUE(page->Properties->selectedItem());
    EXPECT_EQ(page->Properties->selectedItem()->index(), 5);
    page->SelectNode(unknown);
    EXPECT_EQ(propertyRows(*page->Properties),
              (std::vector<std::string>{"T1144 = 49", "Index = 2", "T1123 = ", "T1121 = "}));
    EXPECT_FALSE(page->Properties->selectedItem());
}

TEST_F(DesignerTest, ARowClickLaysItsEditorOverTheValueCell) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    command->setTag(",PV,1.5,SV,abc");
    auto& list = *page->Properties;
    const auto place = [&] {
        list.Move(100, 200, 3000, 2000);
        list.ColumnHeaders()->Item(1)->setWidth(1200);
    };

    page->SelectNode(app);
    place();
    ASSERT_TRUE(list.clickItem(2));
    const auto& level = *page->UserLevelComboBox;
    EXPECT_TRUE(level.visible());
    EXPECT_EQ(level.text(), "Planning Engineer");
    EXPECT_EQ(level.left(), 1300);
    EXPECT_EQ(level.top(), 200 + list.itemTop(*list.ListItems()->Item(2)));
    EXPECT_EQ(level.width(), 1800);
    EXPECT_EQ(level.tabIndex(), 0);

    page->SelectNode(command);
    place();
    ASSERT_TRUE(list.clickItem(5));
    const auto& box = *page->TextBox;
    EXPECT_TRUE(box.visible());
    EXPECT_EQ(box.text(), "1.5");
    EXPECT_EQ(box.left(), 1300);
    EXPECT_EQ(box.top(), 200 + list.itemTop(*list.ListItems()->Item(5)));
    EXPECT_EQ(box.width(), 1800);
    EXPECT_EQ(box.height(), list.itemHeight());

    // A read-only row only hides the open editor.
    ASSERT_TRUE(list.clickItem(2));
    EXPECT_FALSE(box.visible());
    EXPECT_FALSE(page->ParameterComboBox->visible());

    // Scrolled past the first column, the editor covers the list.
    list.ColumnHeaders()->Item(2)->setWidth(4000);
    ASSERT_TRUE(list.scrollHorizontally(100));
    ASSERT_TRUE(list.clickItem(4));
    EXPECT_EQ(page->ParameterComboBox->left(), 100);
    EXPECT_EQ(page->ParameterComboBox->width(), 3000);
}

TEST_F(DesignerTest, TypedValuesAreAdjustedToTheirParameterAndListsKeepTheirCommas) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto sequence = explorer.NewNode(ObjectType::aSequence, app, ExplorerManager::kChild, "ST2", "Run", 0, 0);
    const auto command = explorer.NewNode(ObjectType::aCommand, sequence, ExplorerManager::kChild, "CT3", "5 (3)", 0, 0);
    struct Case {
        long row;
        const char* typed;
        const char* tag;
    };
    for (const Case c : {Case{7, "12.7abc", ",PV,1.5,SV,12"}, Case{5, "x", ",PV,0,SV,abc"},
                         Case{7, "99999999999", ",PV,1.5,SV,255"}, Case{5, "1.5", ",PV,1.5,SV,abc"}}) {
        SCOPED_TRACE(c.typed);
        command->setTag(",PV,1.5,SV,abc");
        page->SelectNode(command);
        page->setModified(false);
        ASSERT_TRUE(page->Properties->clickItem(c.row));
        int16_t enter = 13;
        page->TextBox->setText(c.typed);
        page->TextBox_KeyPress(enter);
        EXPECT_EQ(command->tag(), c.tag);
        EXPECT_EQ(page->modified(), std::string(c.typed) != "1.5");
    }

    std::string value;
    EXPECT_FALSE(page->AdjustValueText(value, "XX"));
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().rfind("91: ", 0), 0u);
    EXPECT_EQ(value, "");

    // Choosing a parameter in the last row appends it with its adjusted empty value.
    command->setTag(",MF,\"Acme, LLC\"");
    page->SelectNode(command);
    EXPECT_EQ(page->Properties->ListItems()->Item(5)->subItem(1), "Acme, LLC");
    ASSERT_TRUE(page->Properties->clickItem(6));
    page->ParameterComboBox->setText("PV");
    bool cancel = false;
    page->ParameterComboBox_Validate(cancel);
    EXPECT_EQ(command->tag(), ",MF,\"Acme, LLC\",PV,0");
}

TEST_F(DesignerTest, ChoiceEditorsChangeOnlyForANameOfTheirList) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    page->SelectNode(app);
    const auto screen = page->Layout->Visualization();
    ASSERT_TRUE(screen);
    const auto before = screen->UserLevel();
    struct Case {
        const char* typed;
        bool changes;
    };
    for (const Case c : {Case{"Planning Engineer", false}, Case{"planning engineer", false}, Case{"Maintenance", true}}) {
        SCOPED_TRACE(c.typed);
        page->setModified(false);
        ASSERT_TRUE(page->Properties->clickItem(2));
        page->UserLevelComboBox->setText(c.typed);
        bool cancel = false;
        page->UserLevelComboBox_Validate(cancel);
        EXPECT_EQ(page->modified(), c.changes);
        EXPECT_EQ(screen->UserLevel(), c.changes ? ScreenPlan::Fdt_userLevel(3) : before);
    }
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "Maintenance");
}

TEST_F(DesignerTest, TheTreeRefusesTakenTitlesEmptyNamesAndRootOrCommandEdits) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto main = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT2", "Service", 0, 0);
    page->SelectNode(main);
    for (const char* refused : {"Service", "Main", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(ui::UserInput::editLabel(*page->Explorer, refused));
        EXPECT_EQ(main->text(), "Main");
    }
    EXPECT_TRUE(ui::UserInput::editLabel(*page->Explorer, "MAIN"));
    EXPECT_EQ(main->text(), "MAIN");
    EXPECT_EQ(page->Layout->Visualization()->Title(), "MAIN");
    page->SelectNode(root);
    EXPECT_FALSE(ui::UserInput::editLabel(*page->Explorer, "Other"));
    EXPECT_EQ(root->text(), "26_1");
}

TEST_F(DesignerTest, TheBandKeepsItsMarginAndFollowsNoArrangedPane) {
    ASSERT_TRUE(open());
    auto& band = *page->ZoomPicture;
    const float right = band.left() + band.width();
    ASSERT_TRUE(ui::UserInput::dragLeftEdge(band, 200));
    EXPECT_EQ(band.left(), 360);
    EXPECT_EQ(band.left() + band.width(), right);
    EXPECT_EQ(page->ToolboxFrame->width(), 270);
    EXPECT_EQ(page->LayoutFrame->left(), 450);
    EXPECT_FLOAT_EQ(page->toolboxShare(), 270 / (page->MainFrame->width() - 360));
}

const bool kChooserReset = testenv::resetAfterEachTest([] { ui::CommonDialog::setChooser({}); });

TEST_F(DesignerTest, PathsTakeTheChosenHelpFileAndThePictureFilesBytes) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    std::vector<std::string> filters;
    std::string chosen = "C:\\Help\\dev.chm";
    ui::CommonDialog::setChooser([&](const ui::CommonDialog::Request&) -> std::optional<std::string> {
        filters.push_back(page->CommonDialog->filter());
        if (chosen.empty())
            return std::nullopt;
        return chosen;
    });
    page->SelectNode(app);
    ASSERT_TRUE(page->Properties->clickItem(3));
    EXPECT_TRUE(page->PathCmd->visible());
    EXPECT_EQ(page->PathCmd->width(), page->Properties->itemHeight());
    ASSERT_TRUE(ui::UserInput::click(*page->PathCmd));
    EXPECT_EQ(page->Layout->Visualization()->HelpPath(), "C:\\Help\\dev.chm");
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "C:\\Help\\dev.chm");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], "Compiled HTML Help Files (*.chm)|*.chm|All Files (*.*)|*.*");
    // A cancelled dialog applies nothing, not even the file chosen before.
    page->Layout->Visualization()->setHelpPath("");
    page->SelectNode(app);
    chosen.clear();
    ASSERT_TRUE(page->Properties->clickItem(3));
    ASSERT_TRUE(ui::UserInput::click(*page->PathCmd));
    EXPECT_EQ(page->Layout->Visualization()->HelpPath(), "");

    const std::string key = explorer.NewKey(ObjectType::aPictureBox);
    const auto node = explorer.NewNode(ObjectType::aPictureBox, app, ExplorerManager::kChild, key, key, 0, 0);
    const auto wrapper = page->Layout->Visualization()->MyWrapper(key);
    ASSERT_TRUE(wrapper);
    const auto be32 = [](int v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(3) + be32(3) + "\x08\x02";
    const auto file = testenv::folder().path() / "logo.png";
    os::writeFile(file, png);
    page->SelectNode(node);
    page->ApplyPictureFile(wrapper, file.string());
    EXPECT_EQ(wrapper->ImageBuffer(), std::vector<uint8_t>(png.begin(), png.end()));
    EXPECT_EQ(node->text(), "logo.png");
    EXPECT_EQ(wrapper->PictureBox()->toolTipText(), "logo.png");

    // A folder is no picture file; nor is a missing path.
    for (const std::string& path : {testenv::folder().path().string(), std::string("C:\\none\\x.bmp")}) {
        SCOPED_TRACE(path);
        const size_t before = shown().size();
        page->ApplyPictureFile(wrapper, path);
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back(), "Invalid path: \"" + path + "\" | ");
        EXPECT_EQ(wrapper->ImageBuffer(), std::vector<uint8_t>{0});
        EXPECT_FALSE(wrapper->PictureBox()->picture());
        EXPECT_EQ(wrapper->PictureBox()->tag(), path);
        EXPECT_EQ(node->text(), "logo.png");
    }
}

TEST_F(DesignerTest, BindingANewValueBoxNamesItAfterItsParameter) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT3", "PT3", 0, 0);
    const auto bind = [&](const char* name) {
        page->SelectNode(field);
        ASSERT_TRUE(page->Properties->clickItem(2));
        page->ParameterComboBox->setText(name);
        bool cancel = false;
        page->ParameterComboBox_Validate(cancel);
    };
    bind("PV");
    const auto box = std::dynamic_pointer_cast<ui::TextBox>(page->layoutManager()->TextBoxes().Item("PT3"));
    const auto wrapper = page->Layout->Visualization()->MyWrapper("PT3");
    EXPECT_EQ(box->tag(), "PV");
    EXPECT_EQ(field->text(), "PV");
    EXPECT_EQ(wrapper->Label()->text(), "PV:");
    EXPECT_NE(wrapper->TextBox()->backColor(), ui::kColorButtonFace);
    bind("SV");
    EXPECT_EQ(box->tag(), "SV");
    EXPECT_EQ(field->text(), "PV") << "named by hand now";
    EXPECT_EQ(wrapper->TextBox()->backColor(), ui::kColorButtonFace);
    bind("");
    EXPECT_EQ(box->tag(), "");
    EXPECT_EQ(page->Properties->ListItems()->Item(2)->subItem(1), "");
    EXPECT_EQ(field->text(), "PV");
}

TEST_F(DesignerTest, CommitsStoreWhatTheElementCanHold) {
    ASSERT_TRUE(open());
    auto& explorer = *page->explorerManager();
    const auto root = page->Explorer->Nodes()->find("Root");
    const auto app = explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT1", "Main", 0, 0);
    const auto commit = [&](const std::shared_ptr<ui::Node>& node, long row, const std::string& text) {
        page->SelectNode(node);
        ASSERT_TRUE(page->Properties->clickItem(row));
        page->TextBox->setText(text);
        int16_t enter = 13;
        page->TextBox_KeyPress(enter);
    };

    const std::string sliderKey = explorer.NewKey(ObjectType::aSlider);
    const auto sliderNode = explorer.NewNode(ObjectType::aSlider, app, ExplorerManager::kChild, sliderKey, sliderKey, 0, 0);
    page->SelectNode(sliderNode);
    auto& slider = *page->Layout->Visualization()->MyWrapper(sliderKey)->Slider();
    slider.setMax(10);
    slider.setMin(1);
    const size_t messages = shown().size();
    commit(sliderNode, 3, "abc");
    ASSERT_EQ(shown().size(), messages + 1);
    EXPECT_EQ(shown().back().rfind("13: ", 0), 0u) << shown().back();
    EXPECT_EQ(slider.max(), 10);
    commit(sliderNode, 3, "1");
    EXPECT_EQ(slider.max(), 10);
    EXPECT_EQ(shown().size(), messages + 1);
    commit(sliderNode, 3, "2.5");
    EXPECT_EQ(slider.max(), 2);
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "2");

    const auto field = explorer.NewNode(ObjectType::aParameter, app, ExplorerManager::kChild, "PT3", "PT3", 0, 0);
    commit(field, 3, "Pressure transmitter");
    EXPECT_EQ(page->Layout->Visualization()->MyWrapper("PT3")->Label()->text(), "Pressure transm:");
    EXPECT_EQ(page->Properties->ListItems()->Item(3)->subItem(1), "Pressure transm");

    // Enter with the row's own text changes nothing.
    page->setModified(false);
    commit(app, 1, "Main");
    EXPECT_FALSE(page->modified());
    explorer.NewNode(ObjectType::anApplication, root, ExplorerManager::kChild, "AT2", "Service", 0, 0);
    commit(app, 1, "Service");
    EXPECT_EQ(app->text(), "Main");
    EXPECT_EQ(page->Layout->Visualization()->Title(), "Main");
    commit(app, 1, "MAIN");
    EXPECT_EQ(app->text(), "MAIN");
}

} // namespace
} // namespace ScreenForge
