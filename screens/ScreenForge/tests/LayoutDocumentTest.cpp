// Screen description files in and out of the designer's tree and screens: a design made by
// hand saved as text, the sample file loaded with its commands' parameters, the checks that stop
// a save, imports beside the present applications, and a loaded file saved again unchanged.
#include "SampleScreenFile.h"
#include "StandInDesigner.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutDocument.h"
#include "ScreenForge/LayoutManager.h"

#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"

#include "com/ClassRegistry.h"
#include "com/Error.h"
#include "os/Files.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/ImageList.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/Registration.h"
#include "ui/ScrollBar.h"
#include "ui/Slider.h"
#include "ui/VScrollBar.h"
#include "ui/Frame.h"
#include "ui/TextBox.h"
#include "ui/TreeView.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using namespace testing_support;

using NodePtr = std::shared_ptr<ui::Node>;

// The sample with a check box and a slider beside the button.
std::string withCheckBoxAndSlider() {
    std::string text = kSampleFile;
    // The new controls go in after the button and before the frame. The load still puts the frame
    // first in the tree, then button, check box and slider, so file order and key order differ.
    text.insert(text.find("\r\n\t\t<Frame name=\"Values\""),
    "\r\n\t\t<CheckBox name=\"Cyc\" text=\"Often\">"
    "\r\n\t\t\t<Proportions left=\"300\" top=\"3000\" height=\"350\" width=\"1200\"/>"
    "\r\n\t\t</CheckBox>"
    "\r\n\t\t<Slider name=\"Damp\" text=\"Damping\" variable=\"DAMPING\" min=\"2\" max=\"20\">"
    "\r\n\t\t\t<Proportions left=\"300\" top=\"3600\" height=\"600\" width=\"4000\"/>"
    "\r\n\t\t</Slider>");
    return text;
}

// Joins the keys of the direct children with single spaces, in tree order; a node without children
// gives an empty text. Deeper nodes are not listed, so PT3 shows up under FT2 and not under AT1.
std::string childKeys(const NodePtr& node) {
    std::string keys;
    for (const auto& child : node->childNodes())
        keys += (keys.empty() ? "" : " ") + child->key();
    return keys;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One designer page's tree, pane and managers.
struct Design {
    // The pane has to be a control of the designer to find its host there. The layout manager gets
    // the pane before the explorer gets the manager. NewRoot comes last and makes the node that
    // the tests find under the key Root, with 26_1 as its text.
    explicit Design(const std::string& base) {
        designer->base = base;
        pane = designer->add<Layout>("Layout");
        pane->Move(0, 0, 8000, 6000);
        tree = std::make_shared<ui::TreeView>();
        auto images = std::make_shared<ui::ImageList>();
        for (const char* image : {"Root", "Sequence", "Slider", "Application", "Label", "CyclicOption", "Frame",
                                  "PictureBox", "Command", "TabStrip", "Parameter", "lt"})
            images->Add(image);
        tree->setImageList(images);
        layout->Init(pane);
        explorer->Init(tree, layout);
        explorer->NewRoot("26_1");
    }
    NodePtr node(const std::string& key) const { return tree->Nodes()->find(key); }
    // Returns the error text, which is empty after a good load. A plain load passes the title
    // 26_1, an import passes an empty one.
    std::string load(const std::string& text, bool import = false) {
        return LayoutDocument::LoadLayoutDocument(text, cache, explorer, layout, import, import ? "" : "26_1");
    }
    // Returns the document text and reports through error; a refused save gives an empty text and
    // the reason in error.
    std::string save(std::string& error, const std::string& version) {
        return LayoutDocument::SaveLayoutDocument(node("Root"), explorer, layout, error, version);
    }

    // The designer, the managers and the schema cache exist before the constructor body runs; pane
    // and tree stay null until the body makes them.
    std::shared_ptr<StandInDesigner> designer = std::make_shared<StandInDesigner>();
    std::shared_ptr<Layout> pane;
    std::shared_ptr<ui::TreeView> tree;
    std::shared_ptr<LayoutManager> layout = std::make_shared<LayoutManager>();
    std::shared_ptr<ExplorerManager> explorer = std::make_shared<ExplorerManager>();
    std::shared_ptr<xml::SchemaCache> cache = std::make_shared<xml::SchemaCache>();
};

class DocumentTest : public ::testing::Test {
protected:
    // Writes texts 1112 to 1148 as T1112 to T1148 into 9.xml, in the folder that base() names. An
    // expected text such as T1141 AT1 is thus resource text 1141 followed by the node's key.
    DocumentTest() {
        ui::registerClasses(com::ClassRegistry::instance());
        std::string texts;
        for (int id = 1112; id <= 1148; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        os::writeFile(testenv::folder().path() / "9.xml", "<Resources languageId=\"9\">" + texts + "</Resources>");
    }
    std::string base() const { return testenv::folder().path().string(); }
};

TEST_F(DocumentTest, AHandMadeDesignIsSavedWithFunctionIdsAndVersion) {
    Design design(base());
    auto& explorer = *design.explorer;
    // Keys of all kinds share one counter, so the application is number 1 and the sequence number
    // 2, which the lookups below rely on. A name equal to the key comes out as resource text plus
    // key, T1141 AT1, while the x and y further down stay as given.
    explorer.NewNode(ObjectType::anApplication, design.node("Root"), 4, explorer.NewKey(ObjectType::anApplication), "AT1", 0, 0);
    explorer.NewNode(ObjectType::aSequence, design.node("AT1"), 4, explorer.NewKey(ObjectType::aSequence), "ST2", 300, 400);
    explorer.NewNode(ObjectType::aCommand, design.node("ST2"), 4, explorer.NewKey(ObjectType::aCommand), "100 (0)", 0, 0);
    // Starts filled, so that the check after the save proves that success clears an old message.
    std::string error = "old";
    const std::string text = design.save(error, "1.1");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(contains(text, "fdt:version=\"1.1\" text=\"26_1\">")) << text;
    EXPECT_TRUE(contains(text, "<Application name=\"AT1\" userLevel=\"planningEngineer\" operatingMode=\"online\" "
                               "functionId=\"1000\" text=\"T1141 AT1\" path=\"\">"))
        << text;
    // The command's node text 100 (0) is split into number 100 and extension 0. Left and top are
    // the 300 and 400 given to NewNode; 1095 by 350 is the size a new button gets.
    EXPECT_TRUE(contains(text, "<Button name=\"ST2\" text=\"T1117 ST2\">\r\n\t\t\t<Commands number=\"100\" extension=\"0\"/>"
                               "\r\n\t\t\t<Proportions left=\"300\" top=\"400\" height=\"350\" width=\"1095\"/>"))
        << text;
    EXPECT_FALSE(contains(text, "CmdParam"));

    // Ids go by tree order and skip the ones the DTM opens pages of its own for.
    explorer.NewNode(ObjectType::anApplication, design.node("Root"), 4, explorer.NewKey(ObjectType::anApplication), "x", 0, 0);
    explorer.NewNode(ObjectType::anApplication, design.node("Root"), 4, explorer.NewKey(ObjectType::anApplication), "y", 0, 0);
    const std::string three = design.save(error, "1.1");
    EXPECT_TRUE(contains(three, "functionId=\"1000\" text=\"T1141 AT1\"")) << three;
    // With 1001 left out, the second application gets 1002 and the third 1003.
    EXPECT_TRUE(contains(three, "functionId=\"1002\" text=\"x\"")) << three;
    EXPECT_TRUE(contains(three, "functionId=\"1003\" text=\"y\"")) << three;
    EXPECT_FALSE(contains(three, "\"1001\""));
    EXPECT_EQ(design.save(error, "1.1"), three) << "the same tree gives the same ids";
}

TEST_F(DocumentTest, TheSampleLoadsIntoTreeAndScreensAndSavesAgainByteForByte) {
    Design design(base());
    // A failed load ends the test, because the checks below dereference nodes that it has to make.
    ASSERT_EQ(design.load(kSampleFile), "");
    const auto root = design.node("Root");
    EXPECT_EQ(root->text(), "26_1");
    // Names in the file, such as Go and Values, give way to new keys. They are numbered depth
    // first: application 1, frame 2, parameter 3, button 4, command 5, second application 6 and
    // its tab 7. The frame comes before the button though the file has them the other way round.
    EXPECT_EQ(childKeys(root), "AT1 AT6");
    EXPECT_EQ(design.node("AT1")->text(), "Main");
    EXPECT_EQ(childKeys(design.node("AT1")), "FT2 ST4");
    EXPECT_EQ(childKeys(design.node("FT2")), "PT3");
    EXPECT_EQ(childKeys(design.node("ST4")), "CT5");
    // The empty extension in the file is read as 0.
    EXPECT_EQ(design.node("CT5")->text(), "48 (0)");
    // The tag is a comma list that begins with an empty field and then holds name and value of
    // each argument: P1 with 5, P2 with On.
    EXPECT_EQ(design.node("CT5")->tag(), ",P1,5,P2,On");
    // Both applications have the text Main in the file, so the second gets /Import and its own key
    // appended.
    EXPECT_EQ(design.node("AT6")->text(), "Main/Import AT6");
    EXPECT_EQ(childKeys(design.node("AT6")), "ET7");
    EXPECT_EQ(design.node("ET7")->text(), "T1");
    // The file's observer is level 1.
    EXPECT_EQ(design.layout->Visualizations().Item("AT6")->UserLevel(), 1);
    EXPECT_EQ(std::lround(design.layout->Frames().Item("FT2")->height()), 1500);

    std::string error;
    const std::string saved = design.save(error, "2.7");
    ASSERT_EQ(error, "");
    EXPECT_TRUE(contains(saved, "fdt:version=\"2.7\"")) << saved;
    EXPECT_TRUE(contains(saved, "functionId=\"1000\" text=\"Main\"")) << saved;
    // The 1234 in the file is not kept; the save numbers the applications anew.
    EXPECT_TRUE(contains(saved, "functionId=\"1002\" text=\"Main/Import AT6\"")) << saved;
    // Both arguments are named after their command node, in place of the C in the sample.
    EXPECT_TRUE(contains(saved, "<CmdParam name=\"CT5\" text=\"P1\" value=\"5\"/>\r\n\t\t\t\t<CmdParam name=\"CT5\" text=\"P2\" value=\"On\"/>")) << saved;
    EXPECT_TRUE(contains(saved, "<Frame name=\"FT2\" text=\"Values\" border=\"1\">\r\n\t\t\t<Proportions left=\"100\" top=\"200\" height=\"1500\" width=\"6000\"/>")) << saved;
    // The text box takes the parameter's key, and the label the same key with an L in front.
    EXPECT_TRUE(contains(saved, "<TextBox name=\"PT3\" text=\"PV\"/>\r\n\t\t\t\t\t<Label name=\"LPT3\" text=\"PV:\"/>")) << saved;

    // A fresh page that loads the saved text writes it again, byte for byte.
    Design fresh(base());
    // The comparison is with the first save and not with the sample, since loading and saving the
    // sample replaces its names and its second function id. After that one change the text must be
    // stable.
    ASSERT_EQ(fresh.load(saved), "");
    EXPECT_EQ(fresh.save(error, "2.7"), saved);
    EXPECT_EQ(error, "");
}

TEST_F(DocumentTest, ArgumentValuesHoldingCommasTravelThroughTreeAndFileWhole) {
    std::string file = kSampleFile;
    const std::string plain = "value=\"On\"";
    // Only the second argument has the value On, so this replacement touches P2 alone.
    file.replace(file.find(plain), plain.size(), "value=\"Acme, LLC\"");
    Design design(base());
    ASSERT_EQ(design.load(file), "");
    // The value is quoted because its comma would otherwise split it into two fields and break the
    // pairing of names and values.
    EXPECT_EQ(design.node("CT5")->tag(), ",P1,5,P2,\"Acme, LLC\"");
    std::string error;
    const std::string saved = design.save(error, "2.7");
    ASSERT_EQ(error, "");
    // The quotes are gone again, and the closing tag right behind the element shows that LLC did
    // not become an argument of its own.
    EXPECT_TRUE(contains(saved, "<CmdParam name=\"CT5\" text=\"P2\" value=\"Acme, LLC\"/>\r\n\t\t\t</Commands>")) << saved;
}

TEST_F(DocumentTest, CheckBoxesAndSlidersSurviveLoadAndSave) {
    Design design(base());
    ASSERT_EQ(design.load(withCheckBoxAndSlider()), "");
    // Numbers 3 and 5 are absent here because they belong to the parameter inside the frame and
    // the command under the button.
    EXPECT_EQ(childKeys(design.node("AT1")), "FT2 ST4 OT6 IT7");
    const auto slider = std::dynamic_pointer_cast<ui::Slider>(design.layout->Sliders().Item("IT7"));
    // The slider keeps the name of its variable in the tag; with an empty tag the design counts as
    // incomplete.
    EXPECT_EQ(slider->tag(), "DAMPING");
    EXPECT_EQ(slider->max(), 20);
    EXPECT_EQ(slider->min(), 2);
    // The check box's text from the file is found in its tool tip.
    EXPECT_EQ(design.layout->CheckBoxes().Item("OT6")->toolTipText(), "Often");
    std::string error;
    const std::string saved = design.save(error, "2.7");
    EXPECT_TRUE(contains(saved, "<CheckBox name=\"OT6\" text=\"Often\">\r\n\t\t\t<Proportions left=\"300\" top=\"3000\" height=\"350\" width=\"1200\"/>")) << saved;
    EXPECT_TRUE(contains(saved, "<Slider name=\"IT7\" text=\"Damping\" variable=\"DAMPING\" min=\"2\" max=\"20\">\r\n\t\t\t<Proportions left=\"300\" top=\"3600\" height=\"600\" width=\"4000\"/>")) << saved;
    Design fresh(base());
    ASSERT_EQ(fresh.load(saved), "");
    EXPECT_EQ(fresh.save(error, "2.7"), saved);
}

TEST_F(DocumentTest, AScrolledScreenSavesItsUnscrolledPositions) {
    Design design(base());
    ASSERT_EQ(design.load(kSampleFile), "");
    const auto screen = design.layout->Visualizations().Item("AT1");
    design.layout->ShowVisualization("AT1");
    // The frame now ends at 9000 + 1500 = 10500, below the pane's height of 6000, so the screen
    // needs a scroll range.
    design.layout->Frames().Item("FT2")->setTop(9000);
    screen->Show();
    std::string error;
    const std::string unscrolled = design.save(error, "2.7");
    // Without a range the scrolling below would move nothing and the test would prove nothing.
    ASSERT_GT(screen->vScroll()->max(), 0);
    screen->vScroll()->setValue(screen->vScroll()->max());
    ASSERT_NE(std::lround(screen->containerFrame()->top()), 0) << "the screen did scroll";
    // The text matches the one saved before scrolling. The save also leaves the scroll bar at 0,
    // so the screen is back at its top afterwards.
    EXPECT_EQ(design.save(error, "2.7"), unscrolled);
    EXPECT_EQ(screen->vScroll()->value(), 0);
}

TEST_F(DocumentTest, AnImportAddsBesideThePresentApplications) {
    Design design(base());
    ASSERT_EQ(design.load(kSampleFile), "");
    const auto keys = design.tree->Nodes()->Count();
    ASSERT_EQ(design.load(kSampleFile, true), "");
    // The import goes on counting at 8: AT8 with 9 to 12 for what it holds, then AT13 with tab 14.
    EXPECT_EQ(childKeys(design.node("Root")), "AT1 AT6 AT8 AT13");
    // The imported texts clash with the present Main, so even the first application gets the
    // suffix this time.
    EXPECT_EQ(design.node("AT8")->text(), "Main/Import AT8");
    EXPECT_EQ(design.node("AT13")->text(), "Main/Import AT13");
    EXPECT_EQ(design.layout->Visualizations().Item("AT8")->Title(), "Main/Import AT8");
    // The sample makes 8 nodes with the root. The import adds the other 7 and shares the root, so
    // 2 * 8 - 1 = 15.
    EXPECT_EQ(design.tree->Nodes()->Count(), 2 * keys - 1);

    // A document that does not parse changes nothing.
    EXPECT_NE(design.load("<Device"), "");
    EXPECT_EQ(design.tree->Nodes()->Count(), 2 * keys - 1);
}

TEST_F(DocumentTest, AnIncompleteDesignIsNotSaved) {
    Design design(base());
    ASSERT_EQ(design.load(withCheckBoxAndSlider()), "");
    // An empty tag means that no parameter is chosen for the box, and the save refuses such a
    // design.
    design.layout->TextBoxes().Item("PT3")->setTag("");
    std::string error;
    EXPECT_EQ(design.save(error, "2.7"), "");
    EXPECT_EQ(error, "PV not complete");
    // Put back so that the next refusal can only come from the slider.
    design.layout->TextBoxes().Item("PT3")->setTag("PV");
    design.layout->Sliders().Item("IT7")->setTag("");
    EXPECT_EQ(design.save(error, "2.7"), "");
    EXPECT_EQ(error, "Damping not complete");
    design.layout->Sliders().Item("IT7")->setTag("DAMPING");

    // A tab after a frame under one application.
    design.tree->Nodes()->Add(design.node("AT1"), ui::NodeCollection::kChild, "ET99", "late", "TabStrip");
    // The new node went straight into the tree, behind the frame and the button of AT1. Controls
    // and tabs side by side under one application are refused.
    EXPECT_EQ(design.save(error, "2.7"), "");
    EXPECT_EQ(error, "XML-Syntax error");

    // An application with controls and tabs at once loads all of it and says so.
    std::string mixed = kSampleFile;
    // The length 0 makes this an insertion. The first closing tag found is that of the first
    // application, so the tab lands behind its Control element.
    mixed.replace(mixed.find("\r\n</Application>"), 0, "\r\n\t<TabStrip name=\"Late\" text=\"T9\"/>");
    Design other(base());
    // Unlike a document that does not parse, this one is loaded in spite of the error text.
    EXPECT_EQ(other.load(mixed), "XML-Syntax error");
    ASSERT_EQ(other.node("AT1")->children(), 1) << "the tab took in the controls";
    // These are the frame and the button, one level further down than in the plain sample.
    EXPECT_EQ(other.node("AT1")->child()->children(), 2);
}

} // namespace
} // namespace ScreenForge
