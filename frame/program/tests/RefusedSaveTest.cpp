// A run of the program whose data set cannot be stored: every refused save reaches the user once,
// the quiet set-up's too, and the run fails. A full disk is stood in for by failing writes.
#include "frame/program/HostSession.h"
#include "frame/program/PageView.h"
#include "frame/program/ProgramClasses.h"

#include "frame/host/FdtFrame.h"
#include "os/WriteFaults.h"
#include "os/testing/TempFolder.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines of the text that the test picks out.
std::vector<std::string> linesIn(const std::string& text, bool (*tells)(std::string_view)) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (tells(line))
            found.push_back(line);
    return found;
}

// The lines of the text that tell a refused save.
std::vector<std::string> refusalsIn(const std::string& text) { return linesIn(text, &frame::FdtFrame::tellsRefusedSave); }

// The lines of the text that tell a data set without a user's work was not stored.
std::vector<std::string> unstoredIn(const std::string& text) {
    return linesIn(text, &frame::FdtFrame::tellsUnstoredValues);
}

// A kept project, stored by a first run.
frame::HostJob keptProject(const std::string& name) {
    frame::registerProgramClasses();
    frame::HostJob job;
    job.project = (testenv::folder().path() / name).string();
    std::ostringstream setUp;
    frame::HostSession stored(job, setUp);
    stored.open();
    EXPECT_TRUE(stored.close()) << setUp.str();
    return job;
}

// A page run (page 101, a comment typed, OK) on a kept project whose disk is full: the set-up
// held only what the device gave, so its save refuses nothing; the comment's save is refused once,
// by name, no refusal twice, and the run fails saying that the data set was not saved. No notice
// says that nothing of the user's was lost: the comment was.
TEST(RefusedSave, APageRunOnAFullDiskTellsEachRefusedSaveOnceAndFails) {
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    const frame::HostJob job = keptProject("project");
    const std::string file = job.project + "/HART-1.dtm.xml";

    os::WriteFaults::failEvery(os::WriteFaults::Step::Write, ENOSPC);
    std::ostringstream out;
    frame::HostSession session(job, out);
    frame::PageJob page;
    page.functionId = 101;
    std::string error;
    page.steps.push_back(*frame::PageStep::parse("type", "txtComment=by full", error));
    page.steps.push_back(*frame::PageStep::parse("press", "OK", error));
    testing::internal::CaptureStdout(); // the page's controls
    const auto outcome = frame::PageView(session, page).run();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(outcome, frame::PageView::Outcome::Failed);
    EXPECT_EQ(session.whyStillOpen(), "the data set of [HART-1] was not saved; the DTM stays open with it");
    const std::string told = out.str();
    const std::string cause = "The file " + file + " could not be written: No space left on device.";
    EXPECT_EQ(unstoredIn(told), std::vector<std::string>{}) << told;
    const auto refusals = refusalsIn(told);
    ASSERT_EQ(refusals.size(), 1u) << told;
    EXPECT_EQ(refusals.front(), "Error [HART-1]: the data set could not be saved: " + cause +
                                    " Not kept: ZEB_COMMENT = \"by full\".");
    os::WriteFaults::clear();
}

// Runs that only look (a page opened and closed, the documentation) on a project that cannot be
// written, whether it holds a stored data set or none yet: what they read of the device again and
// a new data set's own defaults are no work of the user's, so nothing is refused, the user hears
// once that it was not stored, and the run ends well.
TEST(RefusedSave, ARunThatOnlyLooksAtAProjectThatCannotBeWrittenEndsWell) {
    os::testing::TempFolder serviceEntries;
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    struct Case {
        const char* what;
        os::WriteFaults::Step step;
        int error;
        bool stored;
    };
    const Case cases[] = {
        {"a full disk", os::WriteFaults::Step::Write, ENOSPC, true},
        {"a read-only file system", os::WriteFaults::Step::Create, EROFS, true},
        {"a full disk, no data set stored yet", os::WriteFaults::Step::Write, ENOSPC, false},
        {"a read-only file system, no data set stored yet", os::WriteFaults::Step::Create, EROFS, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "looked" + std::to_string(++index);
        frame::registerProgramClasses();
        frame::HostJob job;
        if (c.stored)
            job = keptProject(name);
        else
            job.project = (testenv::folder().path() / name).string();
        std::filesystem::create_directories(job.project);
        os::WriteFaults::failEvery(c.step, c.error);
        std::ostringstream out;
        frame::HostSession session(job, out);
        frame::PageJob page;
        page.functionId = 101;
        testing::internal::CaptureStdout();
        const auto outcome = frame::PageView(session, page).run();
        testing::internal::GetCapturedStdout();
        os::WriteFaults::clear();

        EXPECT_EQ(outcome, frame::PageView::Outcome::Shown);
        EXPECT_EQ(session.whyStillOpen(), "");
        EXPECT_EQ(refusalsIn(out.str()), std::vector<std::string>{}) << out.str();
        const auto unstored = unstoredIn(out.str());
        ASSERT_EQ(unstored.size(), 1u) << out.str();
        EXPECT_TRUE(unstored.front().starts_with("Notice [HART-1]: the values the device gave in this run were not "
                                                 "stored; no value a user gave was lost: The file "))
            << unstored.front();
        EXPECT_EQ(unstored.front().find("Not kept"), std::string::npos) << unstored.front();
    }
}

// A value the user writes to the device from a page (page 102's OK, page 112's Write) comes back
// into the data set with the device's answer, as read: it is the user's work all the same, so on a
// full disk its save is refused by name and the run fails.
TEST(RefusedSave, AValueAPageWroteToTheDeviceIsWorkTheRunFailsToKeep) {
    os::testing::TempFolder serviceEntries;
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    struct Case {
        int functionId;
        std::vector<std::pair<const char*, const char*>> steps;
        const char* notKept;
    };
    const Case cases[] = {
        {102, {{"type", "txtMessage=TYPED ON 102"}, {"press", "OK"}}, "MESSAGE = \"TYPED ON 102\""},
        {112, {{"cell", "VariableTable:9:6=2.5"}, {"tick", "DAMP_VALUE"}, {"press", "Write"}}, "DAMP_VALUE = 2.5"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.functionId);
        const frame::HostJob job = keptProject("written" + std::to_string(++index));
        os::WriteFaults::failEvery(os::WriteFaults::Step::Write, ENOSPC);
        std::ostringstream out;
        frame::HostSession session(job, out);
        frame::PageJob page;
        page.functionId = c.functionId;
        std::string error;
        for (const auto& [kind, text] : c.steps)
            page.steps.push_back(*frame::PageStep::parse(kind, text, error));
        testing::internal::CaptureStdout();
        const auto outcome = frame::PageView(session, page).run();
        testing::internal::GetCapturedStdout();
        os::WriteFaults::clear();

        EXPECT_EQ(outcome, frame::PageView::Outcome::Failed) << out.str();
        const auto refusals = refusalsIn(out.str());
        ASSERT_EQ(refusals.size(), 1u) << out.str();
        EXPECT_NE(refusals.front().find(std::string("Not kept: ") + c.notKept), std::string::npos) << refusals.front();
    }
}

} // namespace
