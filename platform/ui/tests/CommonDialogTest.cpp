// The file dialog: what it asks the process's chooser, and how a cancel ends.
#include "ui/CommonDialog.h"

#include "ui/Errors.h"

#include "ErrorOf.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// The chooser belongs to the process; each test starts without one.
const bool kChooserReset = testenv::resetAfterEachTest([] { CommonDialog::setChooser({}); });

TEST(CommonDialogTest, AChosenFileBecomesFileNameAndTheChooserSeesTheSettings) {
    // The file is really written, so a flag that demands an existing file cannot turn this choice
    // into a cancel.
    const auto file = testenv::folder().write("Docs/Manual.pdf", "%PDF").string();
    std::vector<CommonDialog::Request> requests;
    // The chooser holds references to this test's locals, so it must not be called after the test
    // ends; the reset after each test removes it. Each request is copied, because the dialog's
    // settings change between the two calls.
    CommonDialog::setChooser([&](const CommonDialog::Request& request) -> std::optional<std::string> {
        requests.push_back(request);
        return file;
    });
    auto dialog = std::make_shared<CommonDialog>();
    dialog->invokePut("DialogTitle", "Browse");
    dialog->invokePut("CancelError", false);
    dialog->invokePut("Filter", "All Files (*.*)|*.*");
    dialog->invokePut("FileName", "C:\\old.pdf");
    dialog->invokePut("Flags", 4100);
    // One dialog is shown twice, first by member name and then directly, so both ways must reach
    // the same chooser.
    dialog->invoke("ShowOpen");
    dialog->ShowSave();

    EXPECT_EQ(dialog->fileName(), file);
    EXPECT_EQ(dialog->invoke("FileTitle").toString(), "Manual.pdf");
    // The size is asserted first because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Browse");
    EXPECT_EQ(requests[0].filter, "All Files (*.*)|*.*");
    EXPECT_EQ(requests[0].fileName, "C:\\old.pdf");
    EXPECT_EQ(requests[0].flags, 4100);
    EXPECT_TRUE(requests[1].save);
    // The first choice replaced "C:\\old.pdf" in the dialog, so the second request starts from the
    // chosen file.
    EXPECT_EQ(requests[1].fileName, file);
}

TEST(CommonDialogTest, NoChooserNoChoiceOrAMissingFileThatMustExistIsACancel) {
    // Just a path is built here; no file is written under it.
    const auto missing = (testenv::folder().path() / "none.pdf").string();
    const struct {
        const char* what;
        bool hasChooser;
        // Used when hasChooser is true. No value means that nothing was chosen, and an empty
        // string has to count as the same.
        std::optional<std::string> choice;
        int32_t flags;
        bool cancelled;
    } cases[] = {
        {"no chooser", false, {}, 0, true},
        {"no choice", true, std::nullopt, 0, true},
        {"an empty choice", true, std::string(), 0, true},
        {"a missing file that must exist", true, missing, CommonDialog::kFileMustExist | CommonDialog::kHideReadOnly,
         true},
        {"a missing file for a new name", true, missing, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommonDialog::setChooser(c.hasChooser ? CommonDialog::Chooser([&](const auto&) { return c.choice; })
                                              : CommonDialog::Chooser());
        // Every case runs with CancelError off and on: the cancel itself is the same, and the
        // setting decides whether it also raises an error.
        for (const bool cancelError : {false, true}) {
            auto dialog = std::make_shared<CommonDialog>();
            // A name set beforehand shows that a cancel leaves FileName as it was.
            dialog->setFileName("kept.pdf");
            dialog->setFlags(c.flags);
            dialog->setCancelError(cancelError);
            const long error = errorOf([&] { dialog->ShowOpen(); });
            // Zero stands for no error. CancelSelected is expected when the case is a cancel and
            // CancelError is on, so the last case gives 0 both times.
            EXPECT_EQ(error, c.cancelled && cancelError ? err::CancelSelected : 0);
            EXPECT_EQ(dialog->fileName(), c.cancelled ? "kept.pdf" : missing);
        }
    }
}

} // namespace
} // namespace ui
