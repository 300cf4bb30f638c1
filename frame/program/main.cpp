// pandev-frame: the stand-in FDT frame as a program. Its main job: host one HART DTM in a
// fresh project folder in front of the simulated HART device, read the device's data set into
// it (upload), print it, change a value, compare, write it back (download), compare again, and
// save and release the DTM in FDT order. The subcommand "upload" reads the data set from a
// device with a named fault instead; "info" prints what a new DTM instance tells its frame (its
// DTM information and its function list); "device" talks to the simulated HART device through
// the parent channel alone; "page" opens one page of the DTM, drives it and prints it;
// "documentation" prints the DTM's documentation of a function; "gauge" shows the bar gauge
// alone. The command line chooses the job.
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "common/ValueTexts.h"
#include "core/dtm/Main.h"
#include "frame/channel/DeviceSession.h"
#include "frame/channel/FaultScenario.h"
#include "frame/channel/ParentChannel.h"
#include "frame/channel/WireDelay.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/DtmReport.h"
#include "frame/host/FdtFrame.h"
#include "frame/program/FileBarView.h"
#include "frame/program/GaugeView.h"
#include "frame/program/HostSession.h"
#include "frame/program/Interruption.h"
#include "frame/program/LayoutRunner.h"
#include "frame/program/PageStep.h"
#include "frame/program/PageView.h"
#include "frame/program/ProgramClasses.h"
#include "frame/program/ProjectFolder.h"
#include "frame/program/ScreenViewer.h"
#include "frame/program/StandardOutput.h"
#include "frame/program/WriteItem.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/Registry.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using frame::HostJob;
using frame::HostSession;
using frame::ProjectFolder;

constexpr const char* kSystemTag = frame::HostSession::kSystemTag;
// The message the main job writes into the device.
constexpr const char* kChangedMessage = "WRITTEN BY PANDEV-FRAME";
constexpr const char* kVersionLine = "pandev-frame " PANDEV_VERSION;
// Exit codes: the job failed; the command line was not understood; the output could not be written.
constexpr int kJobFailed = 1;
constexpr int kUsageError = 2;
constexpr int kOutputFailed = 3;

// The framework's install step, as a setup runs it: the DTM finds the framework's texts through
// the registry keys it writes. False, said on stderr, when they could not be written: the run
// goes on (keys written before may serve), and its exit code says it failed.
bool installFramework() {
    os::Registry registry;
    if (plinth::installKernel(registry, os::programFolder()))
        return true;
    std::cerr << "pandev-frame: cannot write the framework's registry keys: "
              << (registry.failure().empty() ? registry.file().string() : registry.failure()) << '\n';
    return false;
}

// Saves and releases the DTM; says on stderr why it stays open when it does.
bool closeSaying(HostSession& dtm) {
    if (dtm.close())
        return true;
    std::cerr << "pandev-frame: " << dtm.whyStillOpen() << '\n';
    return false;
}

// Runs the job in a hosted DTM; a failing step ends it with what the frame reported and the error.
int runHosted(const HostJob& job, const std::function<bool(HostSession&)>& steps) {
    std::cout << kVersionLine << "\n" << "program folder: " << os::programFolder() << "\n";
    // A posted call that fails is written to the debugger; one bad call must not end the session.
    os::MessageLoop::current().setUnhandledErrorHandler(os::MessageLoop::writeToDebugger);
    try {
        frame::registerProgramClasses();
        const bool installed = installFramework();
        HostSession hosted(job);
        bool done = false;
        if (auto failure = com::trap([&] { done = steps(hosted); })) {
            hosted.printStep("failed step");
            std::cerr << "pandev-frame: " << failure->description() << '\n';
            return kJobFailed;
        }
        // A failed upload or download is the last word, below everything the steps printed.
        if (!hosted.verdict().empty())
            std::cout << hosted.verdict() << '\n';
        return done && installed ? 0 : kJobFailed;
    } catch (const std::exception& e) {
        std::cerr << "pandev-frame: " << e.what() << '\n';
        return kJobFailed;
    }
}

// The main job: the device's data set uploaded and listed, its message changed, compared,
// downloaded and compared again, then saved and released. A failed upload ends it before the
// download, which would write the data set it did not read into the device.
int runMainJob(const HostJob& job) {
    return runHosted(job, [&job](HostSession& dtm) {
        dtm.open();
        if (!job.noUpload && !dtm.upload()) {
            dtm.printDataSet();
            closeSaying(dtm);
            return false;
        }
        if (!job.getParameters.empty())
            dtm.writeParameters(job.getParameters);
        if (!job.exportFile.empty())
            dtm.exportDataSet(job.exportFile);
        bool done = dtm.printDataSet();
        if (!job.changedParameters.empty())
            done = dtm.parameterChanged(job.changedParameters) && done;
        if (!job.setParameters.empty())
            done = dtm.setParameters(job.setParameters) && done;
        else if (!job.importFile.empty())
            done = dtm.importDataSet(job.importFile) && done;
        else if (!job.writeRequest.empty())
            done = dtm.writeRequest(job.writeRequest) && done;
        else
            done = dtm.setText("MESSAGE", kChangedMessage) && done;
        dtm.compare();
        const uint64_t mark = dtm.requestMark();
        done = dtm.download() && done;
        if (job.handsDocuments())
            dtm.printRequests(mark);
        done = dtm.compare() && done;
        return closeSaying(dtm) && done;
    });
}

// The file dialog takes a file it cannot read for Cancel, so a Load or Import step naming one
// would do nothing: it is refused with the path and the reason before anything runs. A path in
// the run's project folder is checked when its step runs, after the steps before it.
std::string unreadableStepFile(const std::vector<frame::PageStep>& steps) {
    for (const frame::PageStep& step : steps) {
        if ((step.kind != "load" && step.kind != "import") ||
            step.text.find(ProjectFolder::kWord) != std::string::npos)
            continue;
        if (auto failure = com::trap([&] { os::requireReadable(os::nativePath(step.text)); }))
            return "--" + step.kind + ": " + failure->description();
    }
    return {};
}

// The page subcommand: one page of the hosted DTM opened, driven by the steps and printed.
int runPageJob(const HostJob& job, const frame::PageJob& page) {
    int code = 0;
    const int hosted = runHosted(job, [&](HostSession& dtm) {
        switch (frame::PageView(dtm, page).run()) {
        case frame::PageView::Outcome::Shown: return true;
        case frame::PageView::Outcome::UnknownControl: code = kUsageError; return true;
        case frame::PageView::Outcome::NoFunction: return false;
        case frame::PageView::Outcome::Failed: break;
        }
        const std::string stillOpen = dtm.whyStillOpen();
        if (!stillOpen.empty())
            std::cerr << "pandev-frame: " << stillOpen << '\n';
        else
            std::cerr << "pandev-frame: the page of function " << page.functionId << " did not open or close cleanly\n";
        return false;
    });
    return hosted != 0 ? hosted : code;
}

// The documentation subcommand: after the quiet upload the page subcommand makes, the DTM's
// documentation of the function, printed as the frame receives it.
int runDocumentationJob(const HostJob& job, long functionId) {
    return runHosted(job, [functionId](HostSession& dtm) {
        dtm.setQuiet(true);
        dtm.open();
        dtm.upload();
        dtm.setQuiet(false);
        const std::string text = dtm.documentation(functionId);
        dtm.printStep("documentation " + std::to_string(functionId));
        std::cout << "--- documentation ---\n" << text << (text.empty() || text.ends_with('\n') ? "" : "\n");
        const bool closed = closeSaying(dtm);
        return closed && !text.empty();
    });
}

// The gauge subcommand: the bar gauge alone, set, dragged and printed.
int runGaugeJob(const frame::GaugeJob& job) {
    std::cout << kVersionLine << "\n";
    return frame::GaugeView(job).run(std::cout, std::cerr) == frame::GaugeView::Outcome::Shown ? 0 : kJobFailed;
}

// The filebar subcommand: the file bar on its stand-in host, driven by the steps and printed.
int runFileBarJob(const HostJob& job, const frame::FileBarJob& fileBar) {
    return runHosted(job, [&](HostSession& dtm) {
        const bool done = frame::FileBarView(dtm, fileBar).run();
        if (const std::string stillOpen = dtm.whyStillOpen(); !stillOpen.empty())
            std::cerr << "pandev-frame: " << stillOpen << '\n';
        return done;
    });
}

// Takes the page steps ("--KIND ARG" of a known kind, "--KIND" of a kind without argument) out of
// the arguments after "page" or "filebar", in their order, and leaves the rest to the command line
// parser. False, with the reason, for a step without its argument or with an argument of another
// shape.
bool takePageSteps(std::vector<std::string>& args, size_t subcommand, std::vector<frame::PageStep>& steps,
                   std::string& error) {
    if (subcommand >= args.size() ||
        (args[subcommand] != "page" && args[subcommand] != "filebar" && args[subcommand] != "screen"))
        return true;
    std::vector<std::string> rest(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(subcommand));
    for (size_t i = subcommand; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!word.starts_with("--") || !frame::PageStep::findKind(std::string_view(word).substr(2))) {
            rest.push_back(word);
            continue;
        }
        const auto kind = std::string_view(word).substr(2);
        const bool takesArgument = frame::PageStep::findKind(kind)->shape != frame::PageStep::Shape::None;
        if (takesArgument && i + 1 >= args.size()) {
            error = word + " needs an argument";
            return false;
        }
        auto step = frame::PageStep::parse(kind, takesArgument ? std::string_view(args[++i]) : std::string_view(), error);
        if (!step)
            return false;
        steps.push_back(std::move(*step));
    }
    args = std::move(rest);
    return true;
}

// Where the subcommand stands: the main options ("--trace", "--profile FILE", "--project DIR",
// "--add-file FILE") may come before it.
size_t subcommandAt(const std::vector<std::string>& args) {
    size_t i = 0;
    while (i < args.size() && args[i].starts_with("-"))
        i += args[i] == "--profile" || args[i] == "--project" || args[i] == "--add-file" ? 2 : 1;
    return i;
}

// The screen subcommand: one application of a screen file built, driven and printed.
int runScreenJob(const frame::ScreenJob& job) {
    std::cout << kVersionLine << "\n";
    frame::registerProgramClasses();
    switch (frame::ScreenViewer(job, std::cout, std::cerr).run()) {
    case frame::ScreenViewer::Outcome::Shown: return 0;
    case frame::ScreenViewer::Outcome::UnknownControl: return kUsageError;
    case frame::ScreenViewer::Outcome::Failed: break;
    }
    return 1;
}

// The layout subcommand: the designer's layout pane and manager, driven by the steps and printed.
int runLayoutJob(const std::vector<std::string>& steps) {
    std::cout << kVersionLine << "\n";
    frame::registerProgramClasses();
    return frame::LayoutRunner(steps, std::cout).run();
}

// The upload subcommand: the data set read from the device, with the job's fault.
int runUploadJob(const HostJob& job) {
    return runHosted(job, [&job](HostSession& dtm) {
        dtm.open();
        bool done = dtm.upload();
        // Asked from where the first one's end was heard, before anything else runs.
        if (job.uploadAgain)
            done = dtm.upload() && done;
        done = dtm.printDataSet() && done;
        return closeSaying(dtm) && done;
    });
}

// Opens a new DTM instance in a fresh project folder (or the instance stored in the kept one
// named), prints its DTM information and its function list, and releases it; fails when either
// cannot be read.
int runInfoJob(const HostJob& job) {
    std::cout << kVersionLine << "\n";
    std::ostringstream notices;
    os::MessageLoop::current().setUnhandledErrorHandler(os::MessageLoop::writeToDebugger);
    bool printed = false;
    bool installed = false;
    const auto failure = com::trap([&] {
        frame::registerProgramClasses();
        installed = installFramework();
        const ProjectFolder project = ProjectFolder::forRun(job.project);
        auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), frame::UserInformation{}, notices);
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        auto dtm = std::dynamic_pointer_cast<PandevDtm::Main>(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag));
        std::cout << "--- DTM information ---\n";
        printed = frame::DtmReport::printInformation(std::cout, dtm->GetInformation(""));
        std::cout << "--- Functions ---\n";
        printed = frame::DtmReport::printFunctions(std::cout, dtm->GetFunctions("")) && printed;
        dtm.reset();
        fdtFrame->CloseDtm(kSystemTag, false);
    });
    if (failure) {
        std::cerr << "pandev-frame: " << failure->description() << '\n';
        return kJobFailed;
    }
    return printed && installed ? 0 : kJobFailed;
}

// What the device job is asked to do.
struct DeviceJob {
    std::string profile;
    std::string wireDelay = "0";
    std::vector<std::string> commands;
};

// The longest exchange the wait for an answer allows for: two frames of most preambles and data.
constexpr std::size_t kLongestExchangeBytes = 1200;
constexpr int64_t kAnswerMarginMs = 1000;

const char* nameOf(frame::ParentChannel::Request kind) {
    using Request = frame::ParentChannel::Request;
    switch (kind) {
    case Request::Connect: return "connect";
    case Request::Disconnect: return "disconnect";
    case Request::Transaction: return "transaction";
    case Request::Abort: return "abort";
    }
    return "?";
}

// Every request and answer of the channel, in order: what it was, the wire bytes, the document.
void printRecord(const frame::ParentChannel::RecordList& record) {
    for (const auto& entry : record) {
        std::cout << "--- " << nameOf(entry.kind) << (entry.isAnswer ? " answer" : " request");
        if (!entry.invokeId.empty())
            std::cout << " [" << entry.invokeId << "]";
        if (!entry.accepted)
            std::cout << " refused";
        std::cout << " ---\n";
        if (!entry.wire.empty())
            std::cout << "wire: " << frame::HartEncoding::hexText(entry.wire, " ") << '\n';
        std::string text = entry.text;
        std::erase(text, '\r');
        std::cout << text << (text.ends_with('\n') ? "" : "\n");
    }
}

// Connects to the simulated device through the parent channel, sends each command, disconnects,
// and prints every request and answer; fails when an answer did not come.
int runDeviceJob(const DeviceJob& job) {
    std::cout << kVersionLine << "\n";
    os::MessageLoop::current().setUnhandledErrorHandler(os::MessageLoop::writeToDebugger);
    std::vector<frame::DeviceSession::Command> commands;
    for (const std::string& text : job.commands)
        commands.push_back(*frame::DeviceSession::Command::parse(text));
    const frame::WireDelay wireDelay = *frame::WireDelay::parse(job.wireDelay);
    std::shared_ptr<frame::ParentChannel> channel;
    std::vector<std::string> failures;
    bool done = false;
    const auto failure = com::trap([&] {
        const frame::SimulatedHartProfile profile =
            job.profile.empty() ? frame::SimulatedHartProfile{} : frame::SimulatedHartProfileFile::load(job.profile);
        channel = std::make_shared<frame::ParentChannel>(
            std::make_shared<frame::SimulatedHartDevice>(profile),
            frame::ParentChannel::Options{wireDelay, frame::ParentChannel::kDefaultReplyTimeoutMs, true});
        auto session = std::make_shared<frame::DeviceSession>(
            channel, wireDelay.of(kLongestExchangeBytes) + frame::ParentChannel::kDefaultReplyTimeoutMs + kAnswerMarginMs);
        done = session->run({profile.pollingAddress, profile.tag, profile.requestPreambles}, commands);
        failures = session->failures();
    });
    if (channel)
        printRecord(channel->record());
    if (failure) {
        std::cerr << "pandev-frame: " << failure->description() << '\n';
        return kJobFailed;
    }
    for (const std::string& line : failures)
        std::cerr << "pandev-frame: " << line << '\n';
    return done ? 0 : kJobFailed;
}

// Whether everything written to standard output reached it; says why not on stderr, with the
// cause of the first failed write.
// A number option read as the DTM reads a number a user types: digits with a point, a minus and
// an exponent, in the option's range (a whole number where the option counts); never a hex
// prefix, a NaN, a plus or blanks, which no other option takes either. The text is handed on in
// the one form the option's own parse reads alike.
CLI::Validator typedNumber(double least, double largest, bool whole) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto number = controls::TypedNumber(text);
            if (!number || text.starts_with('+') || text != com::Trim(text))
                return "a number: " + text;
            if (whole && std::floor(*number) != *number)
                return "a whole number: " + text;
            if (!(*number >= least && *number <= largest))
                return "a number from " + com::CStr(com::Variant(least)) + " to " + com::CStr(com::Variant(largest)) +
                       ": " + text;
            std::ostringstream plain;
            plain.precision(17);
            plain << *number + 0.0;
            text = plain.str();
            return {};
        },
        whole ? "INT" : "NUMBER");
}

bool outputWritten(frame::StandardOutput& output) {
    if (output.flushed())
        return true;
    const int error = output.error();
    std::cerr << "pandev-frame: cannot write the output: " << (error ? std::strerror(error) : "write failed") << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe then fails the write with a message instead of ending the program unseen.
    std::signal(SIGPIPE, SIG_IGN);
    frame::StandardOutput output;
    output.install();
    // Ctrl-C or a kill ends the run without leaving its project folder behind.
    const frame::Interruption interruption([&output] {
        output.flushed();
        frame::Interruption::endOfRun(std::cerr);
    });

    CLI::App app{"The stand-in FDT frame. Without arguments it runs the main job: it hosts one HART DTM in a\n"
                 "fresh project folder in front of the simulated HART 7 device, uploads the device's data set\n"
                 "and prints it, changes MESSAGE, compares, downloads, compares again, and saves and releases\n"
                 "the DTM, printing what the frame is told at each step. Exit code 0 when the upload, the\n"
                 "download and the last compare succeeded.",
                 "pandev-frame"};
    app.set_version_flag("--version", kVersionLine);
    app.failure_message(CLI::FailureMessage::help);
    app.require_subcommand(0, 1);
    // The main options may follow a subcommand too ("upload --fault busy --trace").
    app.fallthrough();
    HostJob hostJob;
    app.add_flag("--trace", hostJob.trace, "Print the DTM's trace of each step too");
    app.add_option("--profile", hostJob.profile,
                   "Profile file of the simulated device for the main job and upload (the built-in device\n"
                   "without it; data/Profiles/FieldDevice7.xml is a HART 7 field device)")
        ->check(CLI::ExistingFile);
    app.add_option("--project", hostJob.project,
                   "The project folder, kept after the run (made, mode 0700, when missing): a later run with\n"
                   "the same folder opens the DTM instance this one stored (a fresh folder of the run without it)")
        ->check(CLI::Validator([](std::string& text) { return text.empty() ? "a folder: (empty)" : ""; }, "DIR"));

    app.add_option("--get-parameters", hostJob.getParameters,
                   "The main job writes the DTM's GetParameters document into FILE after its upload, and\n"
                   "prints the requests the device received in its download")
        ->type_name("FILE");
    app.add_option("--set-parameters", hostJob.setParameters,
                   "The main job hands the DTM the parameter document of FILE by SetParameters in place of its\n"
                   "change of MESSAGE, and prints the requests the device received in its download")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--export", hostJob.exportFile,
                   "The main job writes the DTM's export of its data set into FILE after its upload, and prints\n"
                   "the requests the device received in its download")
        ->type_name("FILE");
    app.add_option("--import", hostJob.importFile,
                   "The main job hands the DTM the export of FILE by Import in place of its change of MESSAGE,\n"
                   "and prints the requests the device received in its download")
        ->type_name("FILE")
        ->check(CLI::ExistingFile)
        ->excludes("--set-parameters");
    app.add_option("--write-request", hostJob.writeRequest,
                   "The main job hands the DTM a write request of the frame's single data access with the item\n"
                   "ID=TYPE:VALUE (repeatable: the items of one request), its value declared of the data type\n"
                   "TYPE (byte, float, double, int, unsigned, ascii, packedAscii, ... or nil for none; ID=VALUE\n"
                   "declares none), in place of its change of MESSAGE, and prints the answer and the requests\n"
                   "the device received")
        ->type_name("ID=TYPE:VALUE")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string why;
                return frame::WriteItem::parse(text, why) ? std::string() : why;
            },
            "ID=TYPE:VALUE"))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->excludes("--set-parameters")
        ->excludes("--import");
    app.add_option("--changed-parameters", hostJob.changedParameters,
                   "The main job hands the DTM the parameter document of FILE as another client's change of its\n"
                   "data set (OnParameterChanged) before its own change, and prints the requests the device\n"
                   "received in its download")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--add-file", hostJob.addFiles,
                   "A file for the DTM's device type files in the fresh project folder (a definitions file of\n"
                   "the device's own commands, for instance); may be repeated")
        ->type_name("FILE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::ExistingFile);
    app.add_flag("--no-upload", hostJob.noUpload,
                 "The main job without its upload: a DTM that never met its device; prints the requests the\n"
                 "device received in its download");

    std::string faultName;
    CLI::App* upload = app.add_subcommand(
        "upload", "Uploads the data set from the simulated device as the main job does, and prints it; with\n"
                  "--fault the device (or its channel) fails at command 13. Exit code 1 when the upload failed.");
    upload->add_option("--fault", faultName, "busy, timeout, error or abort")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(frame::FaultScenario::kNames),
                                                       std::end(frame::FaultScenario::kNames))));
    upload->add_flag("--again", hostJob.uploadAgain, "A second upload, asked as soon as the first has ended");
    const CLI::Validator wireDelayCheck(
        [](std::string& text) {
            return frame::WireDelay::parse(text) ? std::string()
                                                 : "a number of ms from 0 to " +
                                                       std::to_string(frame::WireDelay::kMostMs) + " or \"hart\": " + text;
        },
        "MS|hart");
    std::string uploadWireDelay;
    upload->add_option("--wire-delay", uploadWireDelay, "Milliseconds of every answer (0 to 10000), or \"hart\" for HART timing")
        ->check(wireDelayCheck);

    CLI::App* info = app.add_subcommand(
        "info", "Opens a new DTM instance in a fresh project folder and prints its DTM information (the DTM\n"
                "and the device types it serves) and its function list, then releases it.");

    DeviceJob deviceJob;
    CLI::App* device = app.add_subcommand(
        "device", "Connects to the simulated HART device through the parent channel, sends each command,\n"
                  "disconnects, and prints every request and answer document. Exit code 0 when every answer came.");
    device->add_option("--profile", deviceJob.profile, "Profile file of the simulated device (the built-in device without it)")
        ->check(CLI::ExistingFile);
    device
        ->add_option("--wire-delay", deviceJob.wireDelay,
                     "Milliseconds of every answer (0 to 10000), or \"hart\" for HART timing")
        ->check(wireDelayCheck);
    device
        ->add_option("COMMAND[:HEXDATA]", deviceJob.commands, "HART command number (0 to 255) and request data in hex")
        ->check(CLI::Validator(
            [](std::string& text) {
                return frame::DeviceSession::Command::parse(text)
                           ? std::string()
                           : "no command (a number up to 255, at most " +
                                 std::to_string(frame::DeviceSession::Command::kMostDataBytes) +
                                 " bytes of data): " + text;
            },
            "COMMAND[:HEXDATA]"));

    frame::PageJob pageJob;
    CLI::App* page = app.add_subcommand(
        "page", "Opens the page of a DTM function in front of the simulated device (after a quiet upload),\n"
                "runs the steps in their order, prints the page's controls and what the frame was told, and\n"
                "closes the page and the DTM. Exit code 0 when the page opened and released, 2 when a step\n"
                "names a control the page lacks.");
    page->add_option("FUNCTION_ID", pageJob.functionId, "The DTM function of the page (101 identification, 110 about, ...)")
        ->required();
    page->add_option("--profile", hostJob.profile, "Profile file of the simulated device (the built-in device without it)")
        ->check(CLI::ExistingFile);
    page->add_option("--user-level", hostJob.userLevel, "1 observer, 2 operator, 3 maintenance, 4 planning engineer")
        ->transform(typedNumber(1, 4, true));
    page->add_option("--add-file", hostJob.addFiles, "A file for the DTM's device type files in the fresh project folder\n"
                                                      "(a status-text file, for instance); may be repeated")
        ->check(CLI::ExistingFile)
        ->allow_extra_args(false);
    page->add_option("--screen", hostJob.screenFile, "A screen description file, put into the project folder under the first name\n"
                                                      "the designed-screen page looks for with the device type")
        ->check(CLI::ExistingFile);
    std::string pageSize;
    page->add_option("--size", pageSize, "Width and height of the page in twips")
        ->check(CLI::Validator(
            [](std::string& text) { return frame::PageStep::parseSize(text) ? std::string() : "WxH in twips: " + text; },
            "WxH"));
    page->add_flag("--geometry", pageJob.geometry, "Print each control's place and size too");
    page->add_flag("--data-set-changes", pageJob.dataSet, "After the page closed, print the data set and what changed in it since\n"
                                                  "before the page opened");
    page->add_option("--ramp", pageJob.ramp, "Once the page is open, the simulated PV rises by STEP before each command 3\n"
                                             "answer, wrapping around at the range, so the values move")
        ->transform(typedNumber(-1.0e6, 1.0e6, false));
    page->footer("Steps:\n" + frame::PageStep::usage());

    long documentedFunction = 0;
    CLI::App* documentation = app.add_subcommand(
        "documentation", "Asks the DTM for the documentation of a function (GetDocumentation) after the quiet upload\n"
                         "the page subcommand makes, and prints it as the frame receives it. Exit code 0 when the DTM\n"
                         "gave a document and closed.");
    documentation->add_option("FUNCTION", documentedFunction, "The DTM function (102, 103, 104, 105, 106, 110, 150)")
        ->required()
        ->transform(typedNumber(1, 65535, true));
    documentation->add_option("--profile", hostJob.profile, "Profile file of the simulated device (the built-in device without it)")
        ->check(CLI::ExistingFile);

    frame::FileBarJob fileBarJob;
    CLI::App* filebar = app.add_subcommand(
        "filebar", "Places the editors' file bar on a stand-in editor after the main job's set-up (quietly):\n"
                   "the bar takes the DTM's device type, language and project folder and looks for its file.\n"
                   "Runs the steps in their order (--load PATH, --import PATH, --save, --press CAPTION,\n"
                   "--answer), printing the bar's events and each file written; then prints the bar, its\n"
                   "status panels and the folder's files. The host saves the text it loaded last, or an\n"
                   "empty document. Exit code 0 when every step ran and the DTM closed.");
    filebar->add_option("KIND", fileBarJob.kind, "The editor's kind of file")
        ->required()
        ->check(CLI::IsMember(std::vector<std::string>{"cmd", "app", "dgn"}));
    filebar->add_option("--major", fileBarJob.major, "The major version the host gives (none: the bar takes 1)")
        ->transform(typedNumber(1, 255, true));
    filebar->add_option("--profile", hostJob.profile, "Profile file of the simulated device (the built-in device without it)")
        ->check(CLI::ExistingFile);
    filebar->footer("Steps:\n" + frame::PageStep::usage());
    frame::ScreenJob screenJob;
    CLI::App* screenCommand = app.add_subcommand(
        "screen", "Builds one application of a screen file on the screen control in run mode, as the\n"
                  "designed-screen page builds it (no messages, no button commands), runs the steps and prints\n"
                  "the controls, the content size (absoluteWidth x absoluteHeight) and the screen's events. A\n"
                  "failed call is printed. Exit code 0 when the file loaded, 2 when a step names a control the\n"
                  "screen lacks.");
    screenCommand->add_option("FILE", screenJob.file, "The screen file")->required()->check(CLI::ExistingFile);
    screenCommand->add_option("--application", screenJob.application, "The application's name (the first without it)");
    std::string screenSize;
    screenCommand->add_option("--size", screenSize, "Width and height of the screen in twips (9000x6000 without it)")
        ->check(CLI::Validator(
            [](std::string& text) { return frame::PageStep::parseSize(text) ? std::string() : "WxH in twips: " + text; },
            "WxH"));
    screenCommand->add_flag("--geometry", screenJob.geometry, "Print each control's place and size too");
    screenCommand->add_flag("--edit", screenJob.edit,
                            "Edit mode, as the screen designer hosts the screen: presses select and drag controls,\n"
                            "and the steps --select, --key, --drag NAME@X,Y, --ole-drop and --resize apply");
    screenCommand->add_option("--list", screenJob.lists, "VARIABLE=a,b,c: the boxes of the variable choose from this list")
        ->allow_extra_args(false);
    screenCommand->add_option("--calendar", screenJob.calendars, "VARIABLE: the boxes of the variable choose a date")
        ->allow_extra_args(false);
    screenCommand->footer("Steps:\n" + frame::PageStep::usage());
    CLI::App* layout = app.add_subcommand(
        "layout", "The screen designer's layout pane (8000 x 6000) with its layout manager on a stand-in\n"
                  "designer page (no explorer tree): runs the steps in their order and prints the pane's\n"
                  "controls with their geometry, the current screen, each collection's keys, and what the pane\n"
                  "relayed to the page. Exit code 0 when every step ran, 1 when one failed, 2 for an unknown step.");
    std::vector<std::string> layoutSteps;
    layout->footer("Steps:\n" + frame::LayoutRunner::usage());
    frame::GaugeJob gaugeJob;
    CLI::App* gauge = app.add_subcommand(
        "gauge", "Shows the bar gauge alone: a new gauge of the size, its properties set in their order, then\n"
                 "each drag with the left button; prints the properties, what the gauge drew and its events.\n"
                 "Exit code 0 when every setting was taken.");
    std::string gaugeSize;
    gauge->add_option("--size", gaugeSize, "Width and height of the gauge in pixels (320x77 without it)")
        ->check(CLI::Validator(
            [](std::string& text) {
                const auto size = frame::PageStep::parseSize(text);
                return size && size->first <= frame::GaugeView::kMostPixels && size->second <= frame::GaugeView::kMostPixels
                           ? std::string()
                           : "WxH in pixels, each up to " + std::to_string(frame::GaugeView::kMostPixels) + ": " + text;
            },
            "WxH"));
    gauge->add_option("--set", gaugeJob.sets, "A property by name, NAME(i)=VALUE for a warning zone's; may be repeated")
        ->check(CLI::Validator(
            [](std::string& text) { return frame::GaugeView::validSet(text) ? std::string() : "NAME=VALUE: " + text; },
            "NAME=VALUE"))
        ->allow_extra_args(false);
    std::vector<std::string> gaugeDrags;
    gauge->add_option("--drag", gaugeDrags, "A drag with the left button from one point to another, in pixels; may be repeated")
        ->check(CLI::Validator(
            [](std::string& text) { return frame::GaugeDrag::parse(text) ? std::string() : "X1,Y1>X2,Y2: " + text; },
            "X1,Y1>X2,Y2"))
        ->allow_extra_args(false);

    int code = 0;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        std::string stepError;
        std::vector<frame::PageStep> steps;
        const size_t at = subcommandAt(args);
        const std::string subcommand = at < args.size() ? args[at] : "";
        if (subcommand == "layout") {
            // The layout steps are the runner's own; only help goes to the parser.
            for (auto it = args.begin() + static_cast<std::ptrdiff_t>(at) + 1; it != args.end();)
                it = (*it == "-h" || *it == "--help") ? it + 1 : (layoutSteps.push_back(*it), args.erase(it));
        }
        if (!takePageSteps(args, at, steps, stepError))
            throw CLI::ValidationError(subcommand, stepError);
        (subcommand == "filebar" ? fileBarJob.steps : subcommand == "screen" ? screenJob.steps : pageJob.steps) =
            std::move(steps);
        std::reverse(args.begin(), args.end());
        app.parse(args);
        if (!faultName.empty())
            hostJob.fault = frame::FaultScenario::parse(faultName);
        if (!uploadWireDelay.empty())
            hostJob.wireDelay = *frame::WireDelay::parse(uploadWireDelay);
        if (!pageSize.empty())
            pageJob.size = frame::PageStep::parseSize(pageSize);
        if (!screenSize.empty())
            screenJob.size = frame::PageStep::parseSize(screenSize);
        if (!gaugeSize.empty())
            gaugeJob.size = frame::PageStep::parseSize(gaugeSize);
        for (const auto& drag : gaugeDrags)
            gaugeJob.drags.push_back(*frame::GaugeDrag::parse(drag));
        const std::string unreadable = unreadableStepFile(*filebar ? fileBarJob.steps : pageJob.steps);
        if (!unreadable.empty())
            std::cerr << "pandev-frame: " << unreadable << '\n';
        code = !unreadable.empty() ? kUsageError
               : *screenCommand    ? runScreenJob(screenJob)
               : *layout      ? runLayoutJob(layoutSteps)
               : *gauge       ? runGaugeJob(gaugeJob)
               : *filebar     ? runFileBarJob(hostJob, fileBarJob)
               : *page        ? runPageJob(hostJob, pageJob)
               : *documentation ? runDocumentationJob(hostJob, documentedFunction)
               : *device ? runDeviceJob(deviceJob)
               : *info   ? runInfoJob(hostJob)
               : *upload ? runUploadJob(hostJob)
                         : runMainJob(hostJob);
    } catch (const CLI::ParseError& e) {
        code = app.exit(e) == 0 ? 0 : kUsageError;
    }
    if (interruption.exitCode() != 0) {
        std::cerr << frame::Interruption::wordsOfRun() << '\n';
        return interruption.exitCode();
    }
    return outputWritten(output) ? code : kOutputFailed;
}
