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
#include <string>

namespace {

constexpr const char* kSystemTag = "HART-1";

void registerClasses() {
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
}

// Prints the debugger lines of the last step and forgets them.
void printTrace(os::Debugger::Capture& capture, const char* step) {
    std::cout << "--- DTM trace: " << step << " ---\n";
    for (const auto& line : capture.lines())
        std::cout << line << '\n';
    capture.clear();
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
    try {
        registerClasses();
        ProjectFolder project;
        frame::UserInformation user;
        user.userName = "pandev";
        user.projectName = "Pandev";
        auto fdtFrame = std::make_shared<frame::FdtFrame>(project.path(), user, std::cout);

        os::Debugger::Capture trace;
        fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag);
        printTrace(trace, "create, Environment, InitNew, Config");

        // The DTM has no data set to store yet, so it is released without saving.
        const bool closed = fdtFrame->CloseDtm(kSystemTag, false);
        printTrace(trace, "release");
        if (!closed) {
            std::cerr << "pandev-frame: the DTM refused its release\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pandev-frame: " << e.what() << '\n';
        return 1;
    }
}
