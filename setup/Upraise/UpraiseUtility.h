#pragma once
// The folder-rights program: after an installation it opens four per-machine folders to the
// product's user group, with full control inherited by everything below them: the service-entries
// folders of this product and of the PROFIBUS Kitwright product, the remote-I/O DTM's folder, and
// a "Templates" folder in the PROFIBUS DTM product's install folder, made when missing. Each
// grant asks the elevated runner on its own and reports only to the debugger output.
//
// Each folder is resolved here and handed to the runner as one argument; the command line the
// grant once was stays as its record on the debugger output.

#include <string>
#include <string_view>

namespace os {
class ElevatedRunner;
class FileSystemObject;
} // namespace os

namespace Upraise {

class UpraiseUtility {
public:
    static constexpr const char* kGroup = "PlantwiseUser";
    // The PROFIBUS DTM product, whose install folder receives the "Templates" folder.
    static constexpr const char* kBrindleProductCode = "{4E7B2C91-5A3F-4D08-B6C2-9F1E0A7D3B54}";
    static constexpr const char* kInstallLocation = "InstallLocation";
    static constexpr const char* kTemplates = "Templates";
    static constexpr const char* kSuccess = ":UAC Acess given successfully";

    // Both are the caller's and outlive the program.
    UpraiseUtility(os::FileSystemObject& files, os::ElevatedRunner& runner);

    // The main sequence: every grant whatever became of the one before. The exit code is 0.
    int Run();

    // Grants full control of the folder to the group, recording the parameters text under the
    // tag first; false when the grant was skipped (a folder that is a link among them), refused
    // or could not be started.
    bool RunElevated(std::string_view parameters, std::string_view tag, std::string_view folder);
    // The product's install folder with the folder name appended, made when missing; false (and
    // an empty path) when the product or its folder is missing or the folder cannot be made.
    bool PrepareProductFolder(std::string_view productCode, std::string_view propertyName,
                              std::string_view folderName, std::string& path);
    // A file or folder of that name exists.
    bool PathExists(std::string_view path);
    static bool EndsWith(std::string_view text, std::string_view suffix);

private:
    os::FileSystemObject& m_files;
    os::ElevatedRunner& m_runner;
};

} // namespace Upraise
