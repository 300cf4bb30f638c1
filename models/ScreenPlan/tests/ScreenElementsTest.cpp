/*
 * Exercises the element classes directly through puts, gets and LoadElement, and compares the
 * results with the text that written produces. Trees are built by puts or loaded from
 * unvalidatedRoot, which lets in documents such as one with a child present twice. The common
 * thread is the gap between what a getter answers and what is written: a value can read as
 * undefined or null while its text or element is still in the output. Children are written grouped
 * by element kind, not in the order in which the kinds were put.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlanTestSupport.h"

using namespace ScreenPlan;
using ScreenPlan::test::kOpen;
using ScreenPlan::test::unvalidatedRoot;
using ScreenPlan::test::written;

namespace {

TEST(ScreenElements, EnumerationPutsAreWrittenAsTheirTexts)
{
    // An empty optional means that the setter is not called, which differs from putting 0: without
    // a put the writer fills in operatingMode="online", with 0 it writes an empty text. Plain
    // integers let the table hold numbers that belong to no enumerator.
    struct Case {
        const char* what;
        std::optional<int32_t> userLevel;
        std::optional<int32_t> operatingMode;
        const char* attributes;  // as written
        Fdt_userLevel readsUserLevel;
        Fdt_operatingMode readsOperatingMode;
    };
    const Case cases[] = {
        {"nothing put", {}, {}, R"( operatingMode="online")", fdt_userLevel_Ndef, fdt_operatingMode_Ndef},
        {"offline", {}, fdt_offline, R"( operatingMode="offline")", fdt_userLevel_Ndef, fdt_offline},
        {"both modes", fdt_planningEngineer, fdt_offAndOnline, R"( userLevel="planningEngineer" operatingMode="offAndOnline")",
         fdt_planningEngineer, fdt_offAndOnline},
        {"observer", fdt_observer, fdt_online, R"( userLevel="observer" operatingMode="online")", fdt_observer, fdt_online},
        {"zero writes the empty text", 0, 0, R"( userLevel="" operatingMode="")", fdt_userLevel_Ndef, fdt_operatingMode_Ndef},
        {"outside the tables", 5, 4, R"( userLevel="" operatingMode="")", fdt_userLevel_Ndef, fdt_operatingMode_Ndef},
        {"negative", -1, -1, R"( userLevel="" operatingMode="")", fdt_userLevel_Ndef, fdt_operatingMode_Ndef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto application = std::make_shared<CXML_Application>();
        if (c.userLevel) {
            application->userLevel(static_cast<Fdt_userLevel>(*c.userLevel));
        }
        if (c.operatingMode) {
            application->operatingMode(static_cast<Fdt_operatingMode>(*c.operatingMode));
        }
        // A put outside the table does not read back as the number put: 5 for userLevel and 4 for
        // operatingMode read as the Ndef values, just like 0, and the attributes are written with
        // empty texts.
        EXPECT_EQ(application->userLevel(), c.readsUserLevel);
        EXPECT_EQ(application->operatingMode(), c.readsOperatingMode);
        EXPECT_EQ(written(application), std::string("<Application") + c.attributes + "/>\r\n");
    }
}

// A text that matches no enumerator reads as Ndef but is held as it stands, so loading and writing
// a document does not lose it.
TEST(ScreenElements, EnumerationTextsReadExactlyAndAreWrittenBackAsTheyStand)
{
    struct Case {
        const char* attributes;  // as read and as written back
        Fdt_userLevel userLevel;
        Fdt_operatingMode operatingMode;
    };
    // "Online" misses by a capital, "planningengineer" by the lack of one and "online " by its
    // trailing blank: matching folds no case and trims nothing.
    const Case cases[] = {
        {R"( operatingMode="offAndOnline")", fdt_userLevel_Ndef, fdt_offAndOnline},
        {R"( userLevel="maintenance" operatingMode="Online")", fdt_maintenance, fdt_operatingMode_Ndef},
        {R"( userLevel="planningengineer" operatingMode="online ")", fdt_userLevel_Ndef, fdt_operatingMode_Ndef},
        {R"( userLevel="operator" operatingMode="")", fdt_operator, fdt_operatingMode_Ndef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto application = std::make_shared<CXML_Application>();
        application->LoadElement(unvalidatedRoot(std::string("<Application") + c.attributes + "/>"));
        EXPECT_EQ(application->userLevel(), c.userLevel);
        EXPECT_EQ(application->operatingMode(), c.operatingMode);
        EXPECT_EQ(written(application), std::string("<Application") + c.attributes + "/>\r\n");
    }

    // Without the attribute: reads 0, written back as "online"; a missing functionId is not written.
    auto bare = std::make_shared<CXML_Application>();
    bare->LoadElement(unvalidatedRoot(R"(<Application name="x"/>)"));
    EXPECT_EQ(bare->operatingMode(), fdt_operatingMode_Ndef);
    EXPECT_EQ(bare->functionId(), 0);
    EXPECT_EQ(written(bare), "<Application name=\"x\" operatingMode=\"online\"/>\r\n");
}

// "One" children present twice: the property answers nothing and both are written again.
TEST(ScreenElements, OneChildPresentTwiceIsKeptButNotAnswered)
{
    // Used twice: as the second Control of the application in body, which is why it is indented
    // one level deep, and as a document of its own for the detailed checks. Label is the one child
    // of the Parameter that is not doubled.
    const std::string second =
        "<Control>"
        "\r\n\t\t<Button>"
        "\r\n\t\t\t<Proportions left=\"1\"/>"
        "\r\n\t\t\t<Proportions left=\"2\"/>"
        "\r\n\t\t</Button>"
        "\r\n\t\t<Parameter>"
        "\r\n\t\t\t<TextBox name=\"t1\"/>"
        "\r\n\t\t\t<TextBox name=\"t2\"/>"
        "\r\n\t\t\t<Label name=\"l\"/>"
        "\r\n\t\t</Parameter>"
        "\r\n\t\t<CheckBox>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t</CheckBox>"
        "\r\n\t\t<Slider>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t</Slider>"
        "\r\n\t\t<PictureBox>"
        "\r\n\t\t\t<Proportions top=\"1\"/>"
        "\r\n\t\t\t<Proportions top=\"2\"/>"
        "\r\n\t\t\t<File mime-type=\"a\"/>"
        "\r\n\t\t\t<File mime-type=\"b\"/>"
        "\r\n\t\t</PictureBox>"
        "\r\n\t\t<SingleLabel>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t</SingleLabel>"
        "\r\n\t\t<Frame>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Control/>"
        "\r\n\t\t\t<Control/>"
        "\r\n\t\t</Frame>"
        "\r\n\t\t<AlarmBox>"
        "\r\n\t\t\t<Comment/>"
        "\r\n\t\t\t<Comment/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t\t<Proportions/>"
        "\r\n\t\t</AlarmBox>"
        "\r\n\t</Control>";
    const std::string body = "\r\n<Application operatingMode=\"online\">\r\n\t<Control/>\r\n\t" + second +
                             "\r\n\t<TabStrip>\r\n\t\t<Control/>\r\n\t\t<Control/>\r\n\t</TabStrip>"
                             "\r\n</Application>\r\n</Device>\r\n";
    auto device = std::make_shared<CXML_Device>();
    device->LoadElement(unvalidatedRoot(std::string(kOpen) + ">" + body));
    const auto& application = device->Application()->Item(1);
    EXPECT_EQ(application->Control(), nullptr);
    EXPECT_EQ(application->TabStrip()->Item(1)->Control(), nullptr);

    // With two Controls the application answers null, so their contents cannot be reached from
    // there. The same text is loaded into a separate control to look at the children.
    auto control = std::make_shared<CXML_Control>();
    control->LoadElement(unvalidatedRoot(second));
    EXPECT_EQ(control->Button()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->Parameter()->Item(1)->TextBox(), nullptr);
    // Doubling counts for each element name apart: two TextBox elements hide the TextBox, but the
    // lone Label beside them is still answered.
    EXPECT_EQ(control->Parameter()->Item(1)->Label()->name(), "l");
    EXPECT_EQ(control->CheckBox()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->Slider()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->PictureBox()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->PictureBox()->Item(1)->File(), nullptr);
    EXPECT_EQ(control->SingleLabel()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->Frame()->Item(1)->Proportions(), nullptr);
    EXPECT_EQ(control->Frame()->Item(1)->Control(), nullptr);
    EXPECT_EQ(control->AlarmBox()->Item(1)->Comment(), nullptr);
    EXPECT_EQ(control->AlarmBox()->Item(1)->Proportions(), nullptr);

    // Nothing was put, so the output has to match the input in full, with both copies in their
    // original order, left="1" before left="2".
    EXPECT_EQ(written(device), std::string(kOpen) + ">" + body);
}

// What a put does depends on how many children of that name are held: a lone one is replaced,
// while with two the new one joins them. The getter answers when exactly one is held.
TEST(ScreenElements, PuttingAOneChildReplacesOnlyALoneOne)
{
    // A frame holding one container: the put replaces it.
    auto frame = std::make_shared<CXML_Frame>();
    auto first = std::make_shared<CXML_Control>();
    first->nodeId("first");
    auto replacement = std::make_shared<CXML_Control>();
    replacement->nodeId("second");
    frame->Control(first);
    frame->Control(replacement);
    EXPECT_EQ(frame->Control(), replacement);

    // A frame holding two: the put appends a third.
    auto twice = std::make_shared<CXML_Frame>();
    // This fragment stands outside a Device root, so it has to declare the fdt prefix itself. In
    // the output the prefix is bound once, by the root tag, and the element carries no
    // declaration.
    twice->LoadElement(unvalidatedRoot(R"(<Frame><Control fdt:nodeId="a" xmlns:fdt="f"/><Control/></Frame>)"));
    twice->Control(replacement);
    EXPECT_EQ(twice->Control(), nullptr);
    auto application = std::make_shared<CXML_Application>();
    auto control = std::make_shared<CXML_Control>();
    control->Frame()->Add(twice);
    // Both frames now hold the same replacement object. It is written under each of them, which is
    // why nodeId "second" appears twice in the output.
    control->Frame()->Add(frame);
    application->Control(control);

    // Label put twice keeps the second; a Label put to nothing is neither answered nor written.
    auto parameter = std::make_shared<CXML_Parameter>();
    auto label = std::make_shared<CXML_Label>();
    label->text("first");
    parameter->Label(label);
    auto second = std::make_shared<CXML_Label>();
    second->text("second");
    parameter->Label(second);
    EXPECT_EQ(parameter->Label(), second);
    auto cleared = std::make_shared<CXML_Parameter>();
    cleared->Label(label);
    cleared->Label(nullptr);
    EXPECT_EQ(cleared->Label(), nullptr);
    control->Parameter()->Add(parameter);
    control->Parameter()->Add(cleared);

    // The frames were added before the parameters, yet the Parameter elements come first. Within
    // one kind the order of Add counts, so twice precedes frame.
    EXPECT_EQ(written(application),
              "<Application operatingMode=\"online\">"
              "\r\n\t<Control>"
              "\r\n\t\t<Parameter>"
              "\r\n\t\t\t<Label text=\"second\"/>"
              "\r\n\t\t</Parameter>"
              "\r\n\t\t<Parameter/>"
              "\r\n\t\t<Frame>"
              "\r\n\t\t\t<Control fdt:nodeId=\"a\"/>"
              "\r\n\t\t\t<Control/>"
              "\r\n\t\t\t<Control fdt:nodeId=\"second\"/>"
              "\r\n\t\t</Frame>"
              "\r\n\t\t<Frame>"
              "\r\n\t\t\t<Control fdt:nodeId=\"second\"/>"
              "\r\n\t\t</Frame>"
              "\r\n\t</Control>"
              "\r\n</Application>\r\n");
}

// A value that was put is written even when it is empty or 0, and one that was never put is left
// out. The operatingMode of an application is the exception, with its default.
TEST(ScreenElements, ListsAndAttributesFollowTheirFlags)
{
    // An empty root writes no attribute and no child; its list is there, empty.
    auto device = std::make_shared<CXML_Device>();
    EXPECT_EQ(written(device), std::string(kOpen) + "/>\r\n");
    EXPECT_EQ(device->Application()->Count(), 0);

    // A list put to nothing is dropped: the next get makes a new, empty one.
    auto button = std::make_shared<CXML_Button>();
    // Holding the first list here keeps it alive after the button drops it, so the new list cannot
    // land at the same address and the inequality below means something.
    const auto commands = button->Commands();
    commands->Add(std::make_shared<CXML_Commands>());
    button->Commands(nullptr);
    EXPECT_NE(button->Commands(), commands);
    EXPECT_EQ(button->Commands()->Count(), 0);

    // A put list is held itself, not copied.
    auto mine = std::make_shared<models::ElementCollection<CXML_Commands>>();
    // The button and the caller share this list from now on, so an Add through mine would show in
    // the button too.
    button->Commands(mine);
    EXPECT_EQ(button->Commands(), mine);

    // Empty texts put are defined and written; the label has only its text.
    auto label = std::make_shared<CXML_SingleLabel>();
    label->text("only");
    auto slider = std::make_shared<CXML_Slider>();
    slider->name("");
    slider->min(0);
    auto file = std::make_shared<CXML_File>();
    file->mime_type("");
    // The two bytes ff 00 make 16 bits, which Base64 writes as three characters and one "=" of
    // padding: /wA=.
    file->data(com::Variant(std::vector<uint8_t>{0xff, 0x00}));
    auto picture = std::make_shared<CXML_PictureBox>();
    picture->File(file);
    auto control = std::make_shared<CXML_Control>();
    control->SingleLabel()->Add(label);
    control->Slider()->Add(slider);
    control->PictureBox()->Add(picture);
    control->Button()->Add(button);
    auto application = std::make_shared<CXML_Application>();
    application->Control(control);
    EXPECT_EQ(written(application),
              "<Application operatingMode=\"online\">"
              "\r\n\t<Control>"
              "\r\n\t\t<Button/>"
              "\r\n\t\t<Slider name=\"\" min=\"0\"/>"
              "\r\n\t\t<PictureBox>"
              "\r\n\t\t\t<File mime-type=\"\" data=\"/wA=\"/>"
              "\r\n\t\t</PictureBox>"
              "\r\n\t\t<SingleLabel text=\"only\"/>"
              "\r\n\t</Control>"
              "\r\n</Application>\r\n");
}

// LoadElement does not clear the element first. Two applications loaded twice give four: items 1
// and 2 come from the first call, 3 and 4 from the second, and equal functionId values are not
// merged. To replace the content, load into a new object.
TEST(ScreenElements, LoadElementAppendsToWhatIsHeld)
{
    const xml::Node root = unvalidatedRoot(
        std::string(kOpen) + R"(><Application functionId="1"/><Application functionId="1" name="same"/></Device>)");
    auto device = std::make_shared<CXML_Device>();
    device->LoadElement(root);
    device->LoadElement(root);
    ASSERT_EQ(device->Application()->Count(), 4);
    EXPECT_EQ(device->Application()->Item(4)->name(), "same");
    EXPECT_EQ(device->Application()->Item(3)->functionId(), 1);
}

}  // namespace
