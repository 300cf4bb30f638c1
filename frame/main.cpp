// pandev-frame: the stand-in FDT frame as a program. Its job for now: host one HART DTM in a
// fresh project folder (create it, hand it its environment and a new data set), print the
// DTM's trace of that, and release it in FDT order. The command line chooses the job; later
// jobs join the same parser as subcommands.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "frame/FdtFrame.h"
#include "os/Debugger.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kSystemTag = "HART-1";
constexpr const char* kVersionLine = "pandev-frame " PANDEV_VERSION;
// Exit codes: the job failed; the command line was not understood; the output could not be written.
constexpr int kJobFailed = 1;
constexpr int kUsageError = 2;
constexpr int kOutputFailed = 3;

void registerClasses() {
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
}

// The DTM's trace lines reach the debugger output behind a lead; other debugger lines (the
// construction steps, the live-object counts) are no trace.
constexpr std::string_view kTraceLead = "QZ: \t";

// Prints the trace of the last step, then what the frame reported of it, and forgets both.
void printStep(os::Debugger::Capture& capture, std::ostringstream& notices, const char* step) {
    std::cout << "--- DTM trace: " << step << " ---\n";
    for (const std::string& line : capture.lines())
        if (line.starts_with(kTraceLead))
            std::cout << std::string_view(line).substr(kTraceLead.size()) << '\n';
    std::cout << notices.str();
    capture.clear();
    notices.str({});
}

// A project folder of this run only, removed when the run ends.
class ProjectFolder {
public:
    ProjectFolder()
        : path_(std::filesystem::temp_directory_path() / ("pandev-frame-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ProjectFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

int runMainJob() {
    std::cout << kVersionLine << "\n" << "program folder: " << os::programFolder() << "\n";
    std::ostringstream notices;
    os::Debugger::Capture trace;
    // A posted call that fails is written to the debugger; one bad call must not end the session.
    os::MessageLoop::current().setUnhandledErrorHandler(os::MessageLoop::writeToDebugger);
    try {
        registerClasses();
        ProjectFolder project;
        frame::UserInformation user;
        user.userName = "pandev";
        user.projectName = "Pandev";
        auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), user, notices);
        // The libraries' message boxes reach the frame, which prints them.
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);

        fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag);
        printStep(trace, notices, "create, Environment, InitNew, Config");

        // The DTM has no data set to store yet, so it is released without saving.
        const bool closed = fdtFrame->CloseDtm(kSystemTag, false);
        printStep(trace, notices, "release");
        if (!closed) {
            std::cerr << "pandev-frame: the DTM refused its release\n";
            return kJobFailed;
        }
        return 0;
    } catch (const std::exception& e) {
        printStep(trace, notices, "failed step");
        std::cerr << "pandev-frame: " << e.what() << '\n';
        return kJobFailed;
    }
}

// Whether everything written to standard output reached it; says why not on stderr.
bool outputWritten() {
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    const int error = errno;
    std::cerr << "pandev-frame: cannot write the output: " << (error ? std::strerror(error) : "write failed") << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe then fails the write with a message instead of ending the program unseen.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"The stand-in FDT frame. Without arguments it runs the main job: it hosts one HART DTM\n"
                 "in a fresh project folder (create, Environment, InitNew, Config), releases it again,\n"
                 "and prints the DTM's trace of each step and what the frame reported of it.",
                 "pandev-frame"};
    app.set_version_flag("--version", kVersionLine);
    app.failure_message(CLI::FailureMessage::help);
    int code = 0;
    try {
        app.parse(argc, argv);
        code = runMainJob();
    } catch (const CLI::ParseError& e) {
        code = app.exit(e) == 0 ? 0 : kUsageError;
    }
    return outputWritten() ? code : kOutputFailed;
}
