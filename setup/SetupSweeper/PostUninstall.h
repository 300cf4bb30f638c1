#pragma once
// The post-uninstall program: deletes the service-entries files from the per-machine data folder
// that the post-install program filled. The folders and the machine environment variable
// ServiceEntriesPath stay. A registry key that does not open is shown in a message box; a
// deletion that fails is written to the debugger output, and either ends it with exit code 1.

#include <string_view>

namespace os {
class FileSystemObject;
} // namespace os

namespace SetupSweeper {

class PostUninstall {
public:
    static constexpr const char* kTitle = "SetupSweeper";
    static constexpr const char* kOpenFailed = "Error opening key.";
    static constexpr const char* kCloseFailed = "Error closing key.";

    // The file system is the caller's and outlives the program.
    explicit PostUninstall(os::FileSystemObject& files);

    // The main routine; the exit code.
    int Run();
    // False when a deletion failed.
    bool DeleteServiceEntries();

private:
    os::FileSystemObject& m_files;
};

} // namespace SetupSweeper
