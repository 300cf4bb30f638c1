#pragma once
// The post-install program: prepares the per-machine folder of the service-entries file, copies
// the files the installation put into the program folder's "xml" folder there, names the folder
// above the product's data folder in the machine environment variable ServiceEntriesPath, and
// deletes the shipped template. A step that fails ends the work at that point with one debugger
// line naming the step and the reason (the file and the cause), and the program then ends with
// exit code 1, so an installation does not report success without its configuration; the
// configuration it found stays in place. Stopped at any point, it leaves the data folder with a
// ServiceEntries.xml, the old one or the new, and the next run clears what it left behind.
//
// The product's user group may write the data folder (see Upraise): nothing there is followed
// through a link. A link in place of a file is replaced by the copy, never written through.

#include <string>
#include <string_view>

namespace os {
class FileSystemObject;
} // namespace os

namespace AfterSetup {

class PostInstall {
public:
    static constexpr const char* kVariable = "ServiceEntriesPath";

    // The file system is the caller's and outlives the program.
    explicit PostInstall(os::FileSystemObject& files);

    // The main routine; the exit code.
    int Run();
    // False after the first failed step.
    bool CopyConfiguration();
    // Raises com::Error when the machine environment cannot be written.
    void SetMachineEnvironment(std::string_view name, std::string_view value);

private:
    // Runs one step; a failure is written to the debugger and ends the work.
    template <class Step>
    bool step(std::string_view name, Step&& run);
    // Copies the sources into the data folder, replacing the old file (when one is named): all of
    // them, or on failure none. Clears first what a run stopped between its steps left there.
    bool copyConfiguration(const std::string& oldFile, const std::string& sources, const std::string& dataFolder);
    void clearLeftovers(const std::string& oldFile, const std::string& dataFolder);

    os::FileSystemObject& m_files;
};

} // namespace AfterSetup
