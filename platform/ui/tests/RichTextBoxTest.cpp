// The rich text box: colour runs under edits, as the message pane writes its lines.
#include "ui/RichTextBox.h"

#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using Runs = std::vector<std::pair<std::string, int32_t>>;
constexpr int32_t kRed = 255;
constexpr int32_t kBlack = RichTextBox::kDefaultTextColor;

Runs runsOf(const RichTextBox& box) {
    Runs runs;
    for (const auto& run : box.runs())
        runs.emplace_back(run.text, run.color);
    return runs;
}

// The pane's step: the caret to the end, the text in, the new text selected and coloured.
void appendLine(RichTextBox& box, const std::string& line, int32_t color) {
    const auto end = static_cast<int32_t>(com::Len(box.text()));
    box.setSelStart(end);
    box.setSelText(line);
    box.setSelStart(end);
    box.setSelLength(static_cast<int32_t>(com::Len(line)));
    box.setSelColor(color);
    box.setSelStart(end + static_cast<int32_t>(com::Len(line)));
}

TEST(RichTextBoxTest, ASelectedRunTakesSelColorAndTheTextBeforeStaysBlack) {
    auto box = std::make_shared<RichTextBox>();
    box->setText("info ");
    appendLine(*box, "x", kRed);
    EXPECT_EQ(runsOf(*box), (Runs{{"info ", kBlack}, {"x", kRed}}));

    // Colouring inside a run splits it; the same colour again joins the runs.
    box->setSelStart(1);
    box->setSelLength(2);
    box->invokePut("SelColor", kRed);
    EXPECT_EQ(runsOf(*box), (Runs{{"i", kBlack}, {"nf", kRed}, {"o ", kBlack}, {"x", kRed}}));
    EXPECT_EQ(box->selColor(), kRed);
    box->setSelStart(0);
    box->setSelLength(6);
    box->setSelColor(kBlack);
    EXPECT_EQ(runsOf(*box), (Runs{{"info x", kBlack}}));

    // An empty selection colours nothing.
    box->setSelStart(2);
    box->setSelColor(kRed);
    EXPECT_EQ(runsOf(*box), (Runs{{"info x", kBlack}}));
}

TEST(RichTextBoxTest, NewTextTakesTheColourOfWhatItReplacesOrOfTheCharacterBeforeIt) {
    auto page = std::make_shared<UserControl>();
    auto box = page->add<RichTextBox>("txtMessages");
    appendLine(*box, "12:00 error\r\n", kRed);
    appendLine(*box, "12:01 info\r\n", kBlack);

    // A repeated message replaces the previous line, which keeps its colour.
    box->setSelStart(13);
    box->setSelLength(12);
    box->setSelText("12:02 info\r\n");
    box->setSelColor(kRed); // the selection is empty after the replacement
    EXPECT_EQ(runsOf(*box), (Runs{{"12:00 error\r\n", kRed}, {"12:02 info\r\n", kBlack}}));

    // Typing at the end of the red line continues it in red.
    box->setSelStart(11);
    UserInput::type(*box, "!");
    EXPECT_EQ(runsOf(*box), (Runs{{"12:00 error!\r\n", kRed}, {"12:02 info\r\n", kBlack}}));
    EXPECT_EQ(box->selColor(), kRed);

    // Emptying the pane starts over in black; the setting that keeps lines whole is a flag.
    box->setText("");
    EXPECT_TRUE(box->runs().empty());
    box->setSelText("next");
    EXPECT_EQ(runsOf(*box), (Runs{{"next", kBlack}}));
    EXPECT_TRUE(box->wordWrap());
    box->setWordWrap(false);
    EXPECT_FALSE(box->wordWrap());
}

TEST(RichTextBoxTest, RunsCountCharactersNotBytes) {
    auto box = std::make_shared<RichTextBox>();
    box->setText("Grüße");
    box->setSelStart(2);
    box->setSelLength(2);
    box->setSelColor(kRed);
    EXPECT_EQ(runsOf(*box), (Runs{{"Gr", kBlack}, {"üß", kRed}, {"e", kBlack}}));
}

} // namespace
} // namespace ui
