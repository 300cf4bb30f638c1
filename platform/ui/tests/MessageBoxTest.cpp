// The platform's message box: the process's sink shows it and answers; without one (or after
// the sink went away) the first button answers.
#include "ui/MessageBox.h"

#include "ui/ConsoleMessageBox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ui {
namespace {

struct RecordingSink : MessageBoxSink {
    std::vector<std::string> shown;
    long OnMessageBox(std::string_view prompt, long buttons, std::string_view title) override {
        shown.push_back(std::string(title) + ": " + std::string(prompt) + " /" + std::to_string(buttons));
        return MessageBox::kNo;
    }
};

TEST(MessageBoxTest, WithoutASinkTheFirstButtonAnswers) {
    MessageBox::setSink({});
    const std::vector<std::pair<long, long>> firstButton = {
        {MessageBox::kOkOnly, MessageBox::kOk},
        {MessageBox::kOkCancel, MessageBox::kOk},
        {MessageBox::kAbortRetryIgnore, MessageBox::kAbort},
        {MessageBox::kYesNoCancel, MessageBox::kYes},
        {MessageBox::kYesNo + MessageBox::kQuestion, MessageBox::kYes},
        {MessageBox::kRetryCancel, MessageBox::kRetry}};
    for (auto [buttons, answer] : firstButton)
        EXPECT_EQ(MessageBox::Show("?", buttons), answer) << "buttons " << buttons;
}

TEST(MessageBoxTest, TheProcessSinkShowsEveryBoxWhileItLives) {
    auto sink = std::make_shared<RecordingSink>();
    MessageBox::setSink(sink);
    EXPECT_EQ(MessageBox::Show("Delete?", MessageBox::kYesNo + MessageBox::kExclamation, "Editor"), MessageBox::kNo);
    EXPECT_EQ(sink->shown, std::vector<std::string>{"Editor: Delete? /52"});
    sink.reset();
    EXPECT_EQ(MessageBox::Show("Delete?", MessageBox::kYesNo), MessageBox::kYes);
}

// A program without a window prints each box on one line and goes on with its first button.
TEST(MessageBoxTest, TheConsolePrintsTheBoxAndAnswersItsFirstButton) {
    std::ostringstream out;
    auto console = std::make_shared<ConsoleMessageBox>(&out);
    MessageBox::setSink(console);
    EXPECT_EQ(MessageBox::Show("Error opening key.", MessageBox::kOkOnly, "SetupSweeper"), MessageBox::kOk);
    EXPECT_EQ(MessageBox::Show("Go on?", MessageBox::kYesNo, "T"), MessageBox::kYes);
    EXPECT_EQ(out.str(), "SetupSweeper: Error opening key.\nT: Go on?\n");
}

} // namespace
} // namespace ui
