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
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of the text that tell a refused save.
std::vector<std::string> refusalsIn(const std::string& text) {
    std::vector<std::string> refusals;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (frame::FdtFrame::tellsRefusedSave(line))
            refusals.push_back(line);
    return refusals;
}

// A page run (page 101, a comment typed, OK) on a kept project whose disk is full: the set-up's
// refused save is told under "--- set-up ---", the comment's once by name, no refusal twice, and
// the run fails saying that the data set was not saved.
TEST(RefusedSave, APageRunOnAFullDiskTellsEachRefusedSaveOnceAndFails) {
    frame::registerProgramClasses();
    os::testing::TempFolder serviceEntries; // empty: the DTM runs on its defaults
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    frame::HostJob job;
    job.project = (testenv::folder().path() / "project").string();
    {
        std::ostringstream setUp;
        frame::HostSession stored(job, setUp);
        stored.open();
        ASSERT_TRUE(stored.close()) << setUp.str();
    }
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
    const std::string lead = "Error [HART-1]: the data set could not be saved: The file " + file +
                             " could not be written: No space left on device. Not kept: ";
    EXPECT_NE(told.find("--- set-up ---\n" + lead), std::string::npos) << told;
    const auto refusals = refusalsIn(told);
    EXPECT_EQ(std::count_if(refusals.begin(), refusals.end(),
                            [](const std::string& line) { return line.find("ZEB_COMMENT = \"by full\"") != std::string::npos; }),
              1)
        << told;
    for (const std::string& refusal : refusals)
        EXPECT_EQ(std::count(refusals.begin(), refusals.end(), refusal), 1) << "told twice: " << refusal;
    os::WriteFaults::clear();
}

} // namespace
