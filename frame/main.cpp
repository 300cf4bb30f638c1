// pandev-frame: the stand-in FDT frame as a program. Its job for now: host one HART DTM in a
// fresh project folder (create it, hand it its environment and a new data set), print the
// DTM's trace of that, and release it in FDT order.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "frame/FdtFrame.h"
#include "os/Debugger.h"
#include "os/Paths.h"
#include "plinth/Registration.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kSystemTag = "HART-1";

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

} // namespace

int main() {
    std::cout << "pandev-frame 5.2.1.0\n" << "program folder: " << os::programFolder() << "\n";
    std::ostringstream notices;
    os::Debugger::Capture trace;
    try {
        registerClasses();
        ProjectFolder project;
        frame::UserInformation user;
        user.userName = "pandev";
        user.projectName = "Pandev";
        auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), user, notices);

        fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag);
        printStep(trace, notices, "create, Environment, InitNew, Config");

        // The DTM has no data set to store yet, so it is released without saving.
        const bool closed = fdtFrame->CloseDtm(kSystemTag, false);
        printStep(trace, notices, "release");
        if (!closed) {
            std::cerr << "pandev-frame: the DTM refused its release\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        printStep(trace, notices, "failed step");
        std::cerr << "pandev-frame: " << e.what() << '\n';
        return 1;
    }
}
