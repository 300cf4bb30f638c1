/*
 * Tests the ScreenPlan classes through names alone, as a late-bound caller sees them. The fixture
 * registers the classes, create() makes objects by ProgID, and get, put and call reach their
 * members. Typed access then checks that the same state was changed, and written() turns a device
 * into XML to compare. Errors are compared by number through errorOf().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/ElementList.h"
#include "ScreenPlan/Registration.h"
#include "ScreenPlanTestSupport.h"
#include "com/Error.h"
#include "xml/SchemaCache.h"

using namespace ScreenPlan;
using ScreenPlan::test::kOpen;
using ScreenPlan::test::written;

namespace {

// Late-bound access as the screen designer and the designed-screen page use it.
com::Variant get(const com::Variant& object, const char* name)
{
    return object.objectAs<com::Dispatchable>()->invoke(name);
}

// The value may be a plain number, text or object, which converts to a Variant at the call.
void put(const com::Variant& object, const char* name, const com::Variant& value)
{
    object.objectAs<com::Dispatchable>()->invokePut(name, value);
}

// Arguments are taken by value so that a braced list can be passed and still reach the handlers as
// a modifiable vector.
com::Variant call(const com::Variant& object, const char* name, std::vector<com::Variant> args)
{
    return object.objectAs<com::Dispatchable>()->invoke(name, args);
}

// Gives 0 when the step raises nothing, so a missing error fails the comparison too. Exceptions
// other than com::Error pass through and fail the test.
long errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

class ScreenDispatchTest : public ::testing::Test {
protected:
    // Runs before each test, on a registry of its own.
    void SetUp() override { registerClasses(m_registry); }

    com::Variant create(const std::string& className) { return com::Variant(m_registry.create("ScreenPlan." + className)); }

    com::ClassRegistry m_registry;
};

// Puts values of several types under names in mixed case, then reads them by name, by typed getter
// and in the written XML.
TEST_F(ScreenDispatchTest, ProportionsAnswerTheDesignersNamesInAnyCase)
{
    const com::Variant proportions = create("CXML_Proportions");
    put(proportions, "Width", 1200);
    // 120.5 lies halfway between 120 and 121 and goes to the even 120.
    put(proportions, "left", 120.5);  // rounded as VB rounds: halves to even
    put(proportions, "top", int16_t{240});
    // Text that reads as a number is accepted for a numeric member.
    put(proportions, "Height", "375");
    for (const char* name : {"Left", "LEFT"}) {
        EXPECT_EQ(get(proportions, name).toInt32(), 120) << name;
    }
    const auto typed = proportions.objectAs<CXML_Proportions>();
    EXPECT_EQ(typed->top(), 240);
    EXPECT_EQ(typed->height(), 375);
    EXPECT_EQ(get(proportions, "WIDTH").toInt32(), 1200);

    // written() takes a device, so the button is hung into the smallest tree that leads up to one:
    // device, application, control, button.
    auto button = std::make_shared<CXML_Button>();
    put(com::Variant(button), "proportions", proportions);
    auto device = std::make_shared<CXML_Device>();
    auto application = std::make_shared<CXML_Application>();
    application->Control(std::make_shared<CXML_Control>());
    application->Control()->Button()->Add(button);
    device->Application()->Add(application);
    EXPECT_NE(written(device).find(R"(<Proportions left="120" top="240" height="375" width="1200"/>)"), std::string::npos);
}

TEST_F(ScreenDispatchTest, FunctionIdOfEachLoadedApplicationReadsByName)
{
    // kOpen stops before the end of the start tag, so the text added here begins with the closing
    // bracket. The third Application has no functionId on purpose.
    const std::string xml = std::string(kOpen) +
                            R"(><Application functionId="1000"/><Application functionId="1001"/><Application/></Device>)";
    CXMLLoad loader;
    std::shared_ptr<CXML_Device> device;
    ASSERT_TRUE(loader.LoadXML(xml, device, std::make_shared<xml::SchemaCache>())) << loader.errorString();
    const com::Variant applications = get(com::Variant(device), "application");
    ASSERT_EQ(get(applications, "Count").toInt32(), 3);
    std::vector<int32_t> ids;
    // Positions start at 1, so the loop runs from 1 to 3.
    for (int32_t i = 1; i <= 3; ++i) {
        ids.push_back(get(call(applications, "Item", {i}), "FunctionID").toInt32());
    }
    // The missing functionId reads as 0.
    EXPECT_EQ(ids, (std::vector<int32_t>{1000, 1001, 0}));
    EXPECT_EQ(get(call(applications, "Item", {1}), "OperatingMode").toInt32(), fdt_operatingMode_Ndef);
}

// A screen built only through late binding, as the designer saves one.
TEST_F(ScreenDispatchTest, ScreenBuiltByNameIsWrittenAsBuilt)
{
    const com::Variant device = create("CXML_Device");
    put(device, "version", "1.0");
    const com::Variant application = create("CXML_Application");
    // The get answers a view on the device's own list, so the added application lands in the
    // device. It is shared, which is why the puts that follow still show in the output.
    call(get(device, "Application"), "Add", {application});
    put(application, "name", "Screen1");
    put(application, "functionId", 1000);
    put(application, "userLevel", fdt_maintenance);
    put(application, "operatingMode", fdt_offline);
    put(application, "Control", create("CXML_Control"));
    const com::Variant control = get(application, "Control");
    // Stops the test here if the control was not stored, since the rest is built inside it.
    ASSERT_TRUE(control.objectAs<CXML_Control>());

    const com::Variant button = create("CXML_Button");
    call(get(control, "Button"), "Add", {button});
    put(button, "text", "Go");
    const com::Variant command = create("CXML_Commands");
    call(get(button, "Commands"), "Add", {command});
    put(command, "number", 35);
    // A 0 that was put is written as extension="0"; only attributes that were never put are left
    // out.
    put(command, "extension", 0);
    const com::Variant value = create("CXML_CmdParam");
    put(value, "text", "UPPER_RANGE_VALUE");
    put(value, "value", 100.5);
    call(get(command, "CmdParam"), "Add", {value});
    const com::Variant proportions = create("CXML_Proportions");
    // Attached first and filled afterwards, to show that the button holds this object and not a
    // copy.
    put(button, "Proportions", proportions);
    put(proportions, "Left", 10);

    const com::Variant frame = create("CXML_Frame");
    call(get(control, "Frame"), "Add", {frame});
    put(frame, "border", true);
    const com::Variant picture = create("CXML_PictureBox");
    const com::Variant file = create("CXML_File");
    put(file, "mime_type", "png");
    // The bytes are kept raw and become base64 only in the XML, where 1, 2, 3 reads AQID.
    put(file, "data", std::vector<uint8_t>{1, 2, 3});
    put(picture, "File", file);
    put(frame, "Control", create("CXML_Control"));
    call(get(get(frame, "Control"), "PictureBox"), "Add", {picture});

    // Order in the text does not follow the order of the puts: functionId was put before userLevel
    // but comes last. Enum values appear as words, so fdt_maintenance gives "maintenance", and
    // border=true gives "1". Line ends are CR LF, with one more tab for each level below
    // Application.
    EXPECT_EQ(written(device.objectAs<CXML_Device>()),
              std::string(kOpen) +
                  R"( fdt:version="1.0">)"
                  "\r\n<Application name=\"Screen1\" userLevel=\"maintenance\" operatingMode=\"offline\" functionId=\"1000\">"
                  "\r\n\t<Control>"
                  "\r\n\t\t<Button text=\"Go\">"
                  "\r\n\t\t\t<Commands number=\"35\" extension=\"0\">"
                  "\r\n\t\t\t\t<CmdParam text=\"UPPER_RANGE_VALUE\" value=\"100.5\"/>"
                  "\r\n\t\t\t</Commands>"
                  "\r\n\t\t\t<Proportions left=\"10\"/>"
                  "\r\n\t\t</Button>"
                  "\r\n\t\t<Frame border=\"1\">"
                  "\r\n\t\t\t<Control>"
                  "\r\n\t\t\t\t<PictureBox>"
                  "\r\n\t\t\t\t\t<File mime-type=\"png\" data=\"AQID\"/>"
                  "\r\n\t\t\t\t</PictureBox>"
                  "\r\n\t\t\t</Control>"
                  "\r\n\t\t</Frame>"
                  "\r\n\t</Control>"
                  "\r\n</Application>"
                  "\r\n</Device>\r\n");
    EXPECT_EQ(get(file, "data").bytes(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ScreenDispatchTest, ListsByNameTakeOnlyTheirOwnClass)
{
    const com::Variant control = create("CXML_Control");
    // Each name serves twice: as the list member of the control and, after "CXML_", as the class
    // that the list accepts.
    const char* lists[] = {"Button", "Parameter", "CheckBox", "Slider", "PictureBox", "SingleLabel", "Frame", "AlarmBox"};
    for (const char* name : lists) {
        SCOPED_TRACE(name);
        const com::Variant list = get(control, name);
        const com::Variant item = create(std::string("CXML_") + name);
        call(list, "Add", {item, "k"});
        // An object variant that holds nothing is a valid item and is counted, so Count becomes 2.
        call(list, "Add", {com::Variant(nullptr)});
        EXPECT_EQ(get(list, "Count").toInt32(), 2);
        // Stored under "k" and found under "K": keys ignore case.
        EXPECT_EQ(call(list, "Item", {"K"}).object(), item.object());
        // An object of the wrong class and a value that is no object are refused with the same
        // error.
        EXPECT_EQ(errorOf([&] { call(list, "Add", {create("CXML_Label")}); }), com::err::TypeMismatch);
        EXPECT_EQ(errorOf([&] { call(list, "Add", {"text"}); }), com::err::TypeMismatch);
        // Removes the keyed item at position 1. The 1 left over is the empty item, which also
        // shows that the two refused Adds stored nothing. The count is read through a newly
        // fetched view.
        call(list, "Remove", {1});
        EXPECT_EQ(get(get(control, name), "Count").toInt32(), 1) << "the view works on the element's own list";
    }
}

TEST_F(ScreenDispatchTest, PutsByNameHandOverCollectionsAndCheckTypes)
{
    // A list view put into another element hands over the collection itself.
    auto first = std::make_shared<CXML_Button>();
    auto second = std::make_shared<CXML_Button>();
    // The put unwraps the view, so both buttons now share one collection, and the pointers compare
    // equal.
    put(com::Variant(second), "Commands", get(com::Variant(first), "Commands"));
    EXPECT_EQ(second->Commands(), first->Commands());
    // The bare collection is accepted as well as a view on it.
    put(com::Variant(second), "Commands", com::Variant(first->Commands()));
    EXPECT_EQ(second->Commands(), first->Commands());
    // Putting nothing detaches the second button from the shared list; its next read answers a
    // different collection.
    put(com::Variant(second), "Commands", com::Variant(nullptr));
    EXPECT_NE(second->Commands(), first->Commands());

    const com::Variant frame = create("CXML_Frame");
    const com::Variant slider = create("CXML_Slider");
    // The steps capture frame and slider by reference and run only in the loop below, so both
    // objects must outlive the table.
    struct Case {
        const char* what;
        std::function<void()> step;
        long error;
    };
    // The two list cases fail in different places. A view put into the single member "Control" is
    // not a CXML_Control. A view put into the list "Application" is unwrapped first, and then its
    // collection turns out to hold the wrong class.
    const Case cases[] = {
        {"unknown member", [&] { get(frame, "Caption"); }, com::err::MemberNotSupported},
        {"wrong child class", [&] { put(frame, "Control", create("CXML_Button")); }, com::err::TypeMismatch},
        {"text as a child", [&] { put(frame, "Proportions", "x"); }, com::err::TypeMismatch},
        {"list of another class", [&] { put(frame, "Control", get(create("CXML_Device"), "Application")); }, com::err::TypeMismatch},
        {"list put with a wrong list", [&] { put(create("CXML_Device"), "Application", get(create("CXML_Control"), "Button")); },
         com::err::TypeMismatch},
        {"text as a number", [&] { put(slider, "min", "many"); }, com::err::TypeMismatch},
        {"16-bit overflow", [&] { put(slider, "max", 40000); }, com::err::Overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
    // Conversion comes before the store, so max still reads 0 after the overflow at 40000.
    EXPECT_EQ(get(slider, "max").toInt32(), 0) << "a failed put stores nothing";
    // A member without a child answers an object variant holding null, not an Empty, so a caller
    // can test it as an object.
    EXPECT_TRUE(get(frame, "Control").isObject());
    EXPECT_EQ(get(frame, "Control").object(), nullptr) << "nothing held answers nothing";
}

TEST_F(ScreenDispatchTest, EveryClassIsCreatedByProgId)
{
    // Checked apart from the loop below, which requires models::Element.
    EXPECT_TRUE(m_registry.createAs<CXMLLoad>("ScreenPlan.CXMLLoad"));
    // All lower case, to show that ProgIDs are found whatever their case.
    EXPECT_TRUE(m_registry.createAs<CXML_Device>("screenplan.cxml_device"));
    const char* elements[] = {"Application", "TabStrip", "Control", "Frame", "PictureBox", "SingleLabel", "AlarmBox",
                              "Parameter", "Label", "TextBox", "Comment", "Button", "Commands", "CmdParam",
                              "CheckBox", "Slider", "File", "Proportions"};
    for (const char* name : elements) {
        SCOPED_TRACE(name);
        const com::Variant object = create(std::string("CXML_") + name);
        // An assertion, because a failed creation would make the checks after it meaningless.
        ASSERT_TRUE(object.objectAs<models::Element>());
        EXPECT_TRUE(object.objectAs<com::Dispatchable>());
    }
    EXPECT_TRUE(m_registry.createAs<CXML_Label>("ScreenPlan.CXML_Label"));
    // Sharing the base NamedTextElement does not make a label pass for a comment.
    EXPECT_FALSE(create("CXML_Label").objectAs<CXML_Comment>()) << "the three parts are distinct classes";
}

}  // namespace
