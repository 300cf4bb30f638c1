/*
 * Runs the loader over whole screen descriptions in both directions, from object tree to file or
 * text and back to a tree. One test builds a tree by hand and compares the exact output; another
 * sends kFullDocument through a load and a fresh generation and expects the same text. The other
 * two look at failures: the message left in errorString and what the output pointer holds
 * afterwards. Texts are compared with their tabs, line ends and attribute order, so a change in
 * the writer's layout shows up here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlanTestSupport.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "xml/SchemaCache.h"

using models::testing::kReadingFailed;
using models::testing::fromRoot;
using models::test::TempFolder;
using namespace ScreenPlan;
using ScreenPlan::test::kOpen;
using ScreenPlan::test::written;

namespace {

// Every kind of element, written as the model writes it, so a load followed by a generation
// on a fresh loader gives the same text.
const std::string kFullDocument =
    std::string(kOpen) + R"( fdt:nodeId="dev" fdt:version="2.1" text="38_201">)"
    "\r\n<Application fdt:nodeId=\"a1\" name=\"Setup\" userLevel=\"maintenance\" operatingMode=\"offAndOnline\" functionId=\"1000\" text=\"Basic setup\" path=\"setup.chm\">"
    "\r\n\t<Control fdt:nodeId=\"c1\">"
    "\r\n\t\t<Button fdt:nodeId=\"b1\" name=\"B1\" text=\"Apply\">"
    "\r\n\t\t\t<Commands fdt:nodeId=\"k1\" number=\"35\" extension=\"0\">"
    "\r\n\t\t\t\t<CmdParam fdt:nodeId=\"p1\" name=\"CT1\" text=\"UPPER_RANGE_VALUE\" value=\"100\"/>"
    "\r\n\t\t\t\t<CmdParam name=\"CT1\" text=\"LOWER_RANGE_VALUE\" value=\"0\"/>"
    "\r\n\t\t\t</Commands>"
    "\r\n\t\t\t<Commands number=\"32767\"/>"
    "\r\n\t\t\t<Commands number=\"0\" extension=\"\"/>"
    "\r\n\t\t\t<Proportions left=\"120\" top=\"240\" height=\"375\" width=\"1200\"/>"
    "\r\n\t\t</Button>"
    "\r\n\t\t<Parameter fdt:nodeId=\"pa\" name=\"PV\" text=\"Primary variable\">"
    "\r\n\t\t\t<TextBox fdt:nodeId=\"tb\" name=\"PVBox\" text=\"PV\"/>"
    "\r\n\t\t\t<Label name=\"PVLabel\" text=\"Pressure\"/>"
    "\r\n\t\t\t<Comment name=\"PVComment\" text=\"Measured\"/>"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"0\" height=\"300\" width=\"4000\"/>"
    "\r\n\t\t</Parameter>"
    "\r\n\t\t<CheckBox fdt:nodeId=\"cb\" name=\"Cyclic\" text=\"Read cyclically\">"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"600\"/>"
    "\r\n\t\t</CheckBox>"
    "\r\n\t\t<Slider fdt:nodeId=\"sl\" name=\"Damping\" text=\"Damping\" variable=\"DAMPING\" min=\"0\" max=\"32767\">"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"900\" height=\"300\" width=\"2147483647\"/>"
    "\r\n\t\t</Slider>"
    "\r\n\t\t<Slider name=\"Plain\"/>"
    "\r\n\t\t<PictureBox fdt:nodeId=\"pb\" name=\"Logo\" text=\"Logo\" path=\"logo.png\">"
    "\r\n\t\t\t<Proportions left=\"5000\" top=\"0\" height=\"900\" width=\"900\"/>"
    "\r\n\t\t\t<File fdt:nodeId=\"f1\" mime-type=\"png\" data=\"AQID\"/>"
    "\r\n\t\t</PictureBox>"
    "\r\n\t\t<PictureBox name=\"NoFile\">"
    "\r\n\t\t\t<File mime-type=\"\"/>"
    "\r\n\t\t</PictureBox>"
    "\r\n\t\t<PictureBox name=\"Bare\"/>"
    "\r\n\t\t<SingleLabel fdt:nodeId=\"lb\" name=\"\" text=\"Values in bar\">"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"1300\" height=\"300\" width=\"3000\"/>"
    "\r\n\t\t</SingleLabel>"
    "\r\n\t\t<Frame fdt:nodeId=\"fr\" name=\"Range\" text=\"Range\" border=\"1\">"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"1700\" height=\"2000\" width=\"6000\"/>"
    "\r\n\t\t\t<Control>"
    "\r\n\t\t\t\t<Frame name=\"Inner\" border=\"0\">"
    "\r\n\t\t\t\t\t<Control>"
    "\r\n\t\t\t\t\t\t<SingleLabel text=\"Nested\"/>"
    "\r\n\t\t\t\t\t</Control>"
    "\r\n\t\t\t\t</Frame>"
    "\r\n\t\t\t</Control>"
    "\r\n\t\t</Frame>"
    "\r\n\t\t<AlarmBox fdt:nodeId=\"al\" name=\"Alarm\" text=\"Sensor failure\">"
    "\r\n\t\t\t<Comment text=\"Shown while the sensor fails\"/>"
    "\r\n\t\t\t<Proportions left=\"0\" top=\"4000\" height=\"600\" width=\"6000\"/>"
    "\r\n\t\t</AlarmBox>"
    "\r\n\t</Control>"
    "\r\n</Application>"
    "\r\n<Application name=\"Tabs\" userLevel=\"observer\" operatingMode=\"online\" functionId=\"1000\">"
    "\r\n\t<Control>"
    "\r\n\t\t<CheckBox name=\"Beside\"/>"
    "\r\n\t</Control>"
    "\r\n\t<TabStrip fdt:nodeId=\"t1\" name=\"General\" text=\"General\">"
    "\r\n\t\t<Control>"
    "\r\n\t\t\t<Parameter name=\"TAG\" text=\"Tag\"/>"
    "\r\n\t\t</Control>"
    "\r\n\t</TabStrip>"
    "\r\n\t<TabStrip name=\"Output\" text=\"Output\"/>"
    "\r\n</Application>"
    "\r\n<Application userLevel=\"planningEngineer\" operatingMode=\"offline\" functionId=\"-7\"/>"
    "\r\n</Device>\r\n";

// GoogleTest constructs a new fixture object for each test, so a test starts with its own schema
// cache and folder. Within a test the cache is shared by the loads that are given it.
class ScreenDocumentTest : public ::testing::Test {
protected:
    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
    TempFolder m_folder;
};

// Builds the tree from its parts upwards, writes it to a file and reads that with a second loader,
// so the values checked at the end come from the file and not from anything the writer still
// holds.
TEST_F(ScreenDocumentTest, BuiltScreenIsWrittenExactlyAndLoadsBack)
{
    auto proportions = std::make_shared<CXML_Proportions>();
    proportions->width(1200);  // put first, written last
    proportions->left(120);
    proportions->top(240);
    proportions->height(375);
    auto button = std::make_shared<CXML_Button>();
    button->name("B1");
    button->text("Go");
    button->Proportions(proportions);
    auto control = std::make_shared<CXML_Control>();
    control->Button()->Add(button);
    // Neither userLevel nor operatingMode is put on this application. The text expected below has
    // no userLevel, but it has operatingMode="online", which the writer fills in.
    auto application = std::make_shared<CXML_Application>();
    application->name("App1");
    application->functionId(1000);
    application->text("My screen");
    application->Control(control);
    auto device = std::make_shared<CXML_Device>();
    device->version("1.0");
    device->text("26_5");
    device->Application()->Add(application);

    const auto file = m_folder.path() / "screens.xml";
    CXMLLoad writer;
    ASSERT_TRUE(writer.Generate(file.string(), device)) << writer.errorString();
    const std::string text = TempFolder::read(file);
    EXPECT_EQ(text.find("<?xml version='1.0' encoding='UTF-8'?>"), 0u) << text;
    EXPECT_EQ(fromRoot(text, "Device"), std::string(kOpen) +
                                            R"( fdt:version="1.0" text="26_5">)"
                                            "\r\n<Application name=\"App1\" operatingMode=\"online\" functionId=\"1000\" text=\"My screen\">"
                                            "\r\n\t<Control>"
                                            "\r\n\t\t<Button name=\"B1\" text=\"Go\">"
                                            "\r\n\t\t\t<Proportions left=\"120\" top=\"240\" height=\"375\" width=\"1200\"/>"
                                            "\r\n\t\t</Button>"
                                            "\r\n\t</Control>"
                                            "\r\n</Application>"
                                            "\r\n</Device>\r\n");

    CXMLLoad reader;
    std::shared_ptr<CXML_Device> loaded;
    ASSERT_TRUE(reader.Load(file.string(), loaded, m_cache)) << reader.errorString();
    EXPECT_EQ(loaded->version(), "1.0");
    EXPECT_EQ(loaded->text(), "26_5");
    ASSERT_EQ(loaded->Application()->Count(), 1);
    const auto& app = loaded->Application()->Item(1);
    // Reads fdt_online although it was never put: the writer's default went into the file as text
    // and was loaded from there. userLevel was not written, so it reads fdt_userLevel_Ndef.
    EXPECT_EQ(app->operatingMode(), fdt_online);
    EXPECT_EQ(app->userLevel(), fdt_userLevel_Ndef);
    EXPECT_EQ(app->functionId(), 1000);
    ASSERT_TRUE(app->Control());
    ASSERT_EQ(app->Control()->Button()->Count(), 1);
    const auto got = app->Control()->Button()->Item(1)->Proportions();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::vector<int32_t>({got->left(), got->top(), got->height(), got->width()}),
              std::vector<int32_t>({120, 240, 375, 1200}));
}

// The getters are probed where a value is absent, at a limit or deeply nested; then the whole tree
// is written again. That last comparison also covers the elements that have no check of their own.
TEST_F(ScreenDocumentTest, EveryElementLoadsAndIsWrittenBackUnchanged)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Device> device;
    ASSERT_TRUE(loader.LoadXML(kFullDocument, device, m_cache)) << loader.errorString();

    EXPECT_EQ(device->nodeId(), "dev");
    ASSERT_EQ(device->Application()->Count(), 3);
    const auto& setup = device->Application()->Item(1);
    EXPECT_EQ(setup->userLevel(), fdt_maintenance);
    EXPECT_EQ(setup->operatingMode(), fdt_offAndOnline);
    EXPECT_EQ(setup->path(), "setup.chm");
    const auto control = setup->Control();
    ASSERT_TRUE(control);
    const auto& commands = control->Button()->Item(1)->Commands();
    ASSERT_EQ(commands->Count(), 3);
    EXPECT_EQ(commands->Item(1)->CmdParam()->Item(2)->text(), "LOWER_RANGE_VALUE");
    EXPECT_EQ(commands->Item(2)->number(), 32767);
    // The second Commands has no extension and reads as an empty text, just as the extension="" of
    // the third would. The getter cannot tell them apart; the comparison at the end does, since
    // one must be left out and the other written as empty.
    EXPECT_EQ(commands->Item(2)->extension(), "");
    const auto parameter = control->Parameter()->Item(1);
    EXPECT_EQ(parameter->TextBox()->text(), "PV");
    EXPECT_EQ(parameter->Label()->text(), "Pressure");
    EXPECT_EQ(parameter->Comment()->name(), "PVComment");
    const auto partial = control->CheckBox()->Item(1)->Proportions();
    EXPECT_EQ(partial->height(), 0) << "absent reads 0";
    EXPECT_EQ(control->Slider()->Item(1)->max(), 32767);
    EXPECT_EQ(control->Slider()->Item(1)->Proportions()->width(), 2147483647);
    // An absent single child is answered as a null pointer, so callers must test it before going
    // on. An absent list is instead an empty one.
    EXPECT_EQ(control->Slider()->Item(2)->Proportions(), nullptr);
    EXPECT_EQ(control->PictureBox()->Item(1)->File()->data().bytes(), (std::vector<uint8_t>{1, 2, 3}));
    // Two levels of absence: the second picture has a File without data, which gives an empty
    // value, while the third has no File at all and gives null.
    EXPECT_TRUE(control->PictureBox()->Item(2)->File()->data().isEmpty());
    EXPECT_EQ(control->PictureBox()->Item(3)->File(), nullptr);
    EXPECT_TRUE(control->Frame()->Item(1)->border());
    EXPECT_FALSE(control->Frame()->Item(1)->Control()->Frame()->Item(1)->border());
    EXPECT_EQ(control->AlarmBox()->Item(1)->Comment()->text(), "Shown while the sensor fails");
    const auto& tabs = device->Application()->Item(2);
    EXPECT_EQ(tabs->TabStrip()->Count(), 2);
    EXPECT_EQ(tabs->TabStrip()->Item(1)->Control()->Parameter()->Item(1)->name(), "TAG");
    EXPECT_EQ(tabs->TabStrip()->Item(2)->Control(), nullptr);
    EXPECT_EQ(device->Application()->Item(3)->functionId(), -7);

    // The text comes from another loader, so nothing kept by the loading one can help. Partial
    // elements must stay partial: the CheckBox proportions, with just left and top, may not come
    // back with height="0" although height reads 0.
    EXPECT_EQ(written(device), kFullDocument);
}

// A value beyond the range of its member makes the whole load fail instead of being cut to fit.
// What was read before the failure stays reachable through the output pointer.
TEST_F(ScreenDocumentTest, ValuesTheMembersCannotHoldFailTheLoad)
{
    struct Case {
        const char* what;
        const char* control;
    };
    // 32768 is one past the signed 16-bit maximum and 2147483648 one past the 32-bit one. The
    // neighbours 32767 (slider max, command number) and 2147483647 (width) load in the test above.
    const Case cases[] = {
        {"slider max", R"(<Slider max="40000"/>)"},
        {"slider min", R"(<Slider min="32768"/>)"},
        {"command number", R"(<Button><Commands number="40000"/></Button>)"},
        {"proportion above the 32-bit range", R"(<Frame><Proportions width="2147483648"/></Frame>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Application A is complete and comes first, the bad value sits in B, and the root carries
        // a text. Together they let the checks below tell how far the reading got.
        const std::string xml =
            std::string(kOpen) + R"( text="kept"><Application name="A"/><Application name="B"><Control>)" + c.control +
            "</Control></Application></Device>";
        CXMLLoad loader;
        std::shared_ptr<CXML_Device> device;
        EXPECT_FALSE(loader.LoadXML(xml, device, m_cache));
        EXPECT_EQ(loader.errorString(), kReadingFailed);
        // A non-null device is no sign of success: the load returned false and the pointer is set
        // all the same. Callers have to go by the return value.
        ASSERT_TRUE(device) << "the partly read root is handed out";
        ASSERT_EQ(device->Application()->Count(), 1) << "the failing application is not added";
        EXPECT_EQ(device->Application()->Item(1)->name(), "A");
        EXPECT_EQ(device->text(), "") << "the root's text is read after its applications";
    }
}

// Covers a wrong root name, a null device to write, and a text refused by the schema that the
// loader finds for itself.
TEST_F(ScreenDocumentTest, LoaderMessagesNameTheScreenDocument)
{
    CXMLLoad other;
    std::shared_ptr<CXML_Device> device;
    EXPECT_FALSE(other.LoadXML(R"(<Screens/>)", device, m_cache));
    EXPECT_EQ(other.errorString(), "The top level node is not 'Device'");
    // The wrong root is caught before a tree is handed out, so device stays null, in contrast to
    // the out-of-range values above, which leave a partly read tree.
    EXPECT_EQ(device, nullptr);

    CXMLLoad nothing;
    std::string text;
    EXPECT_FALSE(nothing.GenerateXML(text, nullptr));
    EXPECT_EQ(nothing.errorString(), "The structure doesn't conform to ScreenPlanSchema.xml");

    // A loader given no cache finds the schema itself and validates.
    CXMLLoad own;
    // "Online" differs from "online" in case alone. LoadElement takes such a text and keeps it,
    // but a validating load refuses it. The message is checked for being there, not for its
    // wording.
    EXPECT_FALSE(own.LoadXML(std::string(kOpen) + R"(><Application operatingMode="Online"/></Device>)", device, nullptr));
    EXPECT_NE(own.errorString(), "");
    // The same loader is used again after its failed load: the earlier error does not keep a later
    // load from succeeding.
    EXPECT_TRUE(own.LoadXML(kFullDocument, device, nullptr)) << own.errorString();
}

}  // namespace
