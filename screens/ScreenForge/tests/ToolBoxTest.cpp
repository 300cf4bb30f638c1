// The designer's palette on a stand-in designer page: its items and their texts, the drags its
// items start, and its scroll bars.
#include "ScreenForge/ILayoutHost.h"
#include "ScreenForge/ToolBox.h"

#include "os/Files.h"
#include "plinth/ResourceServer.h"
#include "testenv/TestEnvironment.h"
#include "ui/CommandButton.h"
#include "ui/DataObject.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Label.h"
#include "ui/PictureBox.h"
#include "ui/TabStrip.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"
#include "ui/VScrollBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ScreenForge {
namespace {

// The page the palette lies on: it answers resource text n with "T<n>" and offers a frame that
// takes drops, noting what arrives.
class StandInDesigner : public ui::UserControl, public ILayoutHost {
public:
    std::shared_ptr<plinth::ResourceServer> server = std::make_shared<plinth::ResourceServer>();
    // Folder that ResourceBase() reports; empty until the fixture points it at the temporary
    // folder where it writes 9.xml.
    std::string base;

    std::string typeName() const override { return "Designer"; }
    // The layout calls do nothing here, because the tests watch drops on the Screen frame and not
    // through the host.
    void NewNode(ObjectType, const std::string&, const std::string&, float, float) override {}
    void ClickControl(const std::string&) override {}
    void MoveNode(const std::string&, const std::string&) override {}
    void ResizeControl() override {}
    void DisplayText(std::string) override {}
    std::shared_ptr<plinth::ResourceServer> ResourceServer() override { return server; }
    std::string ResourceBase() override { return base; }
};

// Rounds to whole twips and joins left and top into one text, so a left of 120 and a top of 600
// compare as "120,600" with no float noise.
std::string place(const ui::Control& control) {
    return std::to_string(std::lround(control.left())) + "," + std::to_string(std::lround(control.top()));
}

class ToolBoxTest : public ::testing::Test {
protected:
    // Writes the resource file before the palette is made, so the texts are in place when a test
    // calls LoadResStrings. Ids 1112 to 1130 cover the ones the tests expect, 1117 to 1127.
    ToolBoxTest() {
        std::string texts;
        for (int id = 1112; id <= 1130; ++id)
            texts += "<Text id=\"" + std::to_string(id) + "\">T" + std::to_string(id) + "</Text>";
        os::writeFile(testenv::folder().path() / "9.xml", "<Resources languageId=\"9\">" + texts + "</Resources>");
        designer->base = testenv::folder().path().string();
        box = designer->add<ToolBox>("ToolBox");
        // 3000 by 5000 is larger than the items need, so each test starts without scroll bars.
        box->Move(0, 0, 3000, 5000);
        screen = designer->add<ui::Frame>("Screen");
        // The frame starts at 4000, clear of the palette's right edge at 3000.
        screen->Move(4000, 0, 5000, 5000);
        // In manual mode the frame leaves drops to its event handlers, which the two connections
        // below rely on.
        screen->setOleDropMode(ui::OleDropTarget::kOleDropManual);
        // Text and effect go into one entry, such as "Frame 1", so a single comparison checks both
        // and also the number of drops.
        m_drop = screen->OLEDragDrop.connect([this](const std::shared_ptr<ui::DataObject>& data, int32_t& effect,
                                                    int16_t, int16_t, float, float) {
            dropped.push_back(data->GetData(ui::DataObject::kFormatText).toString() + " " + std::to_string(effect));
        });
        // Reads the effect without changing it, so what the drag source offers stands.
        m_over = screen->OLEDragOver.connect([this](const std::shared_ptr<ui::DataObject>&, int32_t& effect, int16_t,
                                                    int16_t, float, float, int16_t) { offered = effect; });
    }

    std::shared_ptr<StandInDesigner> designer = std::make_shared<StandInDesigner>();
    std::shared_ptr<ToolBox> box;
    std::shared_ptr<ui::Frame> screen;
    std::vector<std::string> dropped;
    // -1 stands for no drag having passed over the frame yet.
    int32_t offered = -1;

private:
    // Declared after dropped and offered, and so destroyed before them; the connected handlers
    // write to both.
    com::Connection m_drop;
    com::Connection m_over;
};

TEST_F(ToolBoxTest, PaletteItemsStandAtTheirPlacesWithTheDesignersTexts) {
    box->LoadResStrings();

    EXPECT_EQ(box->CommandButton->caption(), "T1117");
    EXPECT_EQ(box->CommandButton->toolTipText(), "T1118");
    EXPECT_EQ(box->Label->caption(), "T1119");
    EXPECT_EQ(box->Label->toolTipText(), "T1120");
    EXPECT_EQ(box->TextBox->text(), "T1121");
    EXPECT_EQ(box->TextBox->toolTipText(), "T1122");
    EXPECT_EQ(box->Comment->caption(), "T1123");
    // Caption and tip of the frame item are the fixed word "Frame", not a "T<n>" text from the
    // resource file.
    EXPECT_EQ(box->Frame->caption(), "Frame");
    EXPECT_EQ(box->Frame->toolTipText(), "Frame");
    // Shares caption text 1119 with the parameter's label but has a tip of its own, 1125.
    EXPECT_EQ(box->SingleLabel->caption(), "T1119");
    EXPECT_EQ(box->SingleLabel->toolTipText(), "T1125");
    EXPECT_EQ(box->PictureBox->toolTipText(), "T1126");
    EXPECT_EQ(box->TabStrip->toolTipText(), "T1127");
    EXPECT_EQ(box->TabStrip->Tabs()->Count(), 3);

    const std::vector<std::pair<std::shared_ptr<ui::Control>, std::string>> places = {
        {box->CommandButton, "120,120"}, {box->Label, "120,600"},     {box->TextBox, "720,600"},
        {box->Comment, "1560,600"},      {box->Frame, "120,960"},     {box->SingleLabel, "120,1800"},
        {box->PictureBox, "120,2280"},   {box->TabStrip, "120,3120"},
    };
    for (const auto& [control, at] : places)
        EXPECT_EQ(place(*control), at) << control->name();
}

// Drags each item to the same point of the Screen frame and checks the effect in three places: the
// drag's result, the offer seen on the way and the drop itself. Label, TextBox and Comment all
// drag "TextBox", since together they stand for one parameter; the plain label is SingleLabel,
// which drags "Label".
TEST_F(ToolBoxTest, ALeftPressDragsTheItemsKindAsTextWithCopyOnly) {
    struct Case {
        std::shared_ptr<ui::Control> pressed;
        const char* dragged;
    };
    const std::vector<Case> cases = {
        {box->CommandButton, "CommandButton"}, {box->Label, "TextBox"},       {box->TextBox, "TextBox"},
        {box->Comment, "TextBox"},             {box->Frame, "Frame"},         {box->SingleLabel, "Label"},
        {box->PictureBox, "PictureBox"},       {box->TabStrip, "TabStrip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed->name());
        // Both records are reset for each item, or a drag that never arrives could pass on the
        // result of the one before.
        dropped.clear();
        offered = -1;
        EXPECT_EQ(ui::UserInput::oleDrag(*c.pressed, 10, 10, {{screen, 500, 500}}), ui::OleDropTarget::kDropEffectCopy);
        EXPECT_EQ(offered, ui::OleDropTarget::kDropEffectCopy);
        EXPECT_EQ(dropped, std::vector<std::string>{std::string(c.dragged) + " 1"});
    }

    // A right or middle press starts nothing.
    dropped.clear();
    for (const int16_t button : {2, 4}) {
        ui::UserInput::mouseDown(*box->Comment, button, 0, 10, 10);
        ui::UserInput::mouseUp(*box->Comment, button, 0, 10, 10);
    }
    EXPECT_TRUE(dropped.empty());
}

TEST_F(ToolBoxTest, BarsShowOnlyWhereThePaletteIsTooSmallAndShiftTheItems) {
    // The items reach 2535 twips right and 3852 down, a margin of eight pixels included.
    const float bar = 255;
    EXPECT_FALSE(box->HScroll->visible());
    EXPECT_FALSE(box->VScroll->visible());
    EXPECT_FALSE(box->PicScroll->visible());
    EXPECT_EQ(box->HScroll->max(), 0);
    EXPECT_EQ(box->VScroll->value(), 0);

    // Only too narrow: the horizontal bar across the full width, no corner box.
    box->Move(0, 0, 2000, 5000);
    EXPECT_TRUE(box->HScroll->visible());
    EXPECT_FALSE(box->VScroll->visible());
    EXPECT_FALSE(box->PicScroll->visible());
    // The bar lies along the bottom edge: 5000 - 255 = 4745.
    EXPECT_EQ(place(*box->HScroll), "0,4745");
    EXPECT_EQ(box->HScroll->width(), 2000);
    EXPECT_EQ(box->HScroll->height(), bar);
    // The Max leaves room for a vertical bar though none shows: 2535 - 1745 = 790.
    EXPECT_EQ(box->HScroll->max(), 2535 - (2000 - 255));
    // A large step covers the whole range of 790, a small one a tenth of it.
    EXPECT_EQ(box->HScroll->largeChange(), 790);
    EXPECT_EQ(box->HScroll->smallChange(), 79);

    // The items move against the Value: 120 - 300 = -180 and 1560 - 300 = 1260, with their tops
    // unchanged.
    box->HScroll->setValue(300);
    EXPECT_EQ(place(*box->CommandButton), "-180,120");
    EXPECT_EQ(place(*box->Comment), "1260,600");
    // At the Max the item stands at 120 - 790 = -670, the furthest left it goes at this width.
    box->HScroll->setValue(790);
    EXPECT_EQ(place(*box->CommandButton), "-670,120");

    // Too small both ways: both bars, each shortened by the other, and the corner box; a Max
    // below the Value pulls the Value and the items back.
    box->Move(0, 0, 2400, 3000);
    EXPECT_TRUE(box->VScroll->visible());
    EXPECT_TRUE(box->PicScroll->visible());
    EXPECT_EQ(box->HScroll->width(), 2400 - bar);
    EXPECT_EQ(box->VScroll->height(), 3000 - bar);
    // 2535 - 2145 = 390, which is below the Value of 790 left from the narrower palette.
    EXPECT_EQ(box->HScroll->max(), 2535 - (2400 - 255));
    // The Value is cut from 790 to 390, and the button follows to 120 - 390 = -270.
    EXPECT_EQ(box->HScroll->value(), 390);
    EXPECT_EQ(place(*box->CommandButton), "-270,120");
    // The same rule downwards: 3852 - 2745 = 1107.
    EXPECT_EQ(box->VScroll->max(), 3852 - (3000 - 255));

    // Large enough again: no bar, values 0, items at their form places.
    box->Move(0, 0, 3000, 5000);
    EXPECT_FALSE(box->HScroll->visible());
    EXPECT_FALSE(box->VScroll->visible());
    EXPECT_EQ(box->HScroll->value(), 0);
    // The items are back exactly where they began, so no shift is left over from the earlier
    // resizes and scrolls.
    EXPECT_EQ(place(*box->CommandButton), "120,120");
    EXPECT_EQ(place(*box->TabStrip), "120,3120");
}

TEST_F(ToolBoxTest, AtDesignTimeNoScrollPartShows) {
    // The mode is set before the Move, so the resize runs under it. At 1000 by 1000 the palette is
    // too small both ways, so only the mode can keep the bars hidden.
    box->setAmbientUserMode(false);
    box->Move(0, 0, 1000, 1000);
    EXPECT_FALSE(box->HScroll->visible());
    EXPECT_FALSE(box->VScroll->visible());
    EXPECT_FALSE(box->PicScroll->visible());
}

} // namespace
} // namespace ScreenForge
