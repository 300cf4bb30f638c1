// Screen metrics, text measures, and the help viewer.
#include "ui/Metrics.h"

#include "ui/Font.h"
#include "ui/HelpViewer.h"
#include "ui/Screen.h"
#include "ui/UserControl.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ui {
namespace {

// Sizes are in twips, at 15 to the pixel on a display of 1024 by 768 pixels. The mouse pointer is
// static state of the screen, so the test resets it after changing it.
TEST(MetricsTest, TheScreenAndSystemMetricsAreThoseOfTheReferenceDisplay) {
    EXPECT_EQ(Screen::TwipsPerPixelX(), 15);
    EXPECT_EQ(Screen::TwipsPerPixelY(), 15);
    EXPECT_EQ(Screen::Width(), 1024 * 15);
    EXPECT_EQ(Screen::Height(), 768 * 15);
    EXPECT_EQ(Screen::MousePointer(), Screen::kPointerDefault);
    Screen::setMousePointer(Screen::kPointerHourglass);
    EXPECT_EQ(Screen::MousePointer(), Screen::kPointerHourglass);
    Screen::reset();
    EXPECT_EQ(Metrics::systemMetric(20), 17);
    EXPECT_EQ(Metrics::systemMetric(50), 16);
    EXPECT_EQ(Metrics::systemMetric(2), 0);
}

TEST(MetricsTest, TextIsSevenPixelsACharacterAndThirteenALineAtTheDefaultSize) {
    // Sizes scale from 8.25 points, and rounding to whole pixels comes after the whole line is
    // summed: three characters at 12 points give 3 * 7 * 12 / 8.25 = 30.5, so 31, where rounding
    // each one would give 30. The widest line sets the width, both kinds of line break count, and
    // empty text is still one line high.
    const struct {
        const char* text;
        double size, width, height;
    } cases[] = {
        {"O", 8.25, 105, 195},         {"", 8.25, 0, 195},
        {"Grüße", 8.25, 5 * 105, 195}, {"ab\r\nlonger\nx", 8.25, 6 * 105, 3 * 195},
        {"O", 16.5, 210, 390},         {"OOO", 12, 31 * 15, 19 * 15}, // 30.5 and 18.9 pixels, rounded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Metrics::textWidth(c.text, c.size), c.width);
        EXPECT_EQ(Metrics::textHeight(c.text, c.size), c.height);
    }
}

TEST(MetricsTest, APageMeasuresTextInItsOwnFont) {
    auto page = std::make_shared<UserControl>();
    EXPECT_EQ(page->TextWidth("O"), 105);
    std::vector<com::Variant> args = {"OO"};
    EXPECT_EQ(page->invoke("TextWidth", args).toDouble(), 210);
    // The page measures with the font's size at the time of the call, so doubling it doubles the
    // width from 105 to 210.
    page->font()->setSize(16.5);
    EXPECT_EQ(page->TextWidth("O"), 210);
}

// The help viewer keeps the calls of the whole process; each test starts with none.
const bool kHelpViewerReset = testenv::resetAfterEachTest([] { HelpViewer::reset(); });

TEST(MetricsTest, HelpOpensAWindowForAnExistingFileAndCloseAllClosesThemAll) {
    const auto& folder = testenv::folder();
    const auto file = folder.write("Help/OnlineHelp_Kestrin1033.chm", "help").string();
    const auto missing = (folder.path() / "Help" / "none.chm").string();

    // Each successful call opens a window of its own with a new handle, even for the same file. A
    // missing file returns 0 and opens none.
    const auto first = HelpViewer::Command(77, file, HelpViewer::kHelpContext, 3200);
    const auto second = HelpViewer::Command(77, file, HelpViewer::kDisplayTopic, 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(HelpViewer::Command(77, missing, HelpViewer::kHelpContext, 3300), 0);
    EXPECT_EQ(HelpViewer::openWindowCount(), 2u);
    EXPECT_EQ(HelpViewer::Command(77, "", HelpViewer::kCloseAll, 0), 0);
    EXPECT_EQ(HelpViewer::openWindowCount(), 0u);

    // Failed and closing calls are recorded too, in call order, each with its result as the last
    // field.
    const std::vector<HelpViewer::Call> expected = {
        {77, file, 15, 3200, first}, {77, file, 0, 0, second}, {77, missing, 15, 3300, 0}, {77, "", 18, 0, 0}};
    EXPECT_EQ(HelpViewer::calls(), expected);
}

} // namespace
} // namespace ui
