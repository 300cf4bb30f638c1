#include "Upraise/UpraiseUtility.h"

#include "com/Error.h"
#include "os/ElevatedRunner.h"
#include "os/Environment.h"
#include "os/Installer.h"
#include "os/Paths.h"
#include "os/Registry.h"
#include "os/SystemElevatedRunner.h"
#include "os/testing/RecordingFileSystemObject.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace {

using Outcome = os::ElevatedResult::Outcome;

constexpr const char* kKestrin =
    "UpraiseUtility::Kestrin:/C icacls \"%PROGRAMDATA%\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries \" /grant "
    "PlantwiseUser:(OI)(CI)(F)";
constexpr const char* kProfibus =
    "UpraiseUtility::Profibus:/C icacls \"%PROGRAMDATA%\\ZEB\\Tavra\\PROFIBUS Kitwright\\ServiceEntries \" /grant "
    "PlantwiseUser:(OI)(CI)(F)";
constexpr const char* kPandev =
    "UpraiseUtility::Pandev:/C icacls \"%PROGRAMDATA%\\ZEB\\Tavra\\VarnelDTM \" /grant PlantwiseUser:(OI)(CI)(F)";

// Keeps every request and answers as told (a grant that ends with exit code 0 unless told else).
class RecordingRunner : public os::ElevatedRunner {
public:
    struct Request {
        std::string program;
        std::vector<std::string> arguments;
    };
    os::ElevatedResult runElevated(const std::string& program, const std::vector<std::string>& arguments) override {
        requests.push_back({program, arguments});
        return answer ? answer(program, arguments) : os::ElevatedResult{Outcome::Ended, 0, {}};
    }
    // The folder each request grants: the last argument.
    std::vector<std::string> folders() const {
        std::vector<std::string> result;
        for (const Request& r : requests)
            result.push_back(r.arguments.back());
        return result;
    }

    std::vector<Request> requests;
    std::function<os::ElevatedResult(const std::string&, const std::vector<std::string>&)> answer;
};

// Folders that exist only as texts, for install folders such as "C:\Prod\" that must not be made
// on this machine.
class PretendFolders : public os::FileSystemObject {
public:
    bool FolderExists(std::string_view path) override { return folders.count(std::string(path)) > 0; }
    bool FileExists(std::string_view) override { return false; }
    void CreateFolder(std::string_view path) override {
        created.emplace_back(path);
        folders.emplace(path);
    }
    void CopyFile(std::string_view, std::string_view, bool) override { com::raise(com::err::NotImplemented); }
    void MoveFile(std::string_view, std::string_view) override { com::raise(com::err::NotImplemented); }
    void DeleteFile(std::string_view, bool) override { com::raise(com::err::NotImplemented); }
    bool anyFileMatches(std::string_view) override { return false; }
    bool IsReadOnly(std::string_view) override { return false; }
    void SetReadOnly(std::string_view, bool) override { com::raise(com::err::NotImplemented); }

    std::set<std::string> folders;
    std::vector<std::string> created;
};

class UpraiseTest : public ::testing::Test {
protected:
    UpraiseTest() { os::setEnv("ProgramData", data); }

    static void installProduct(const std::string& location) {
        os::Registry().writeString(
            os::Registry::Root::LocalMachine,
            os::Installer::InstallPropertiesKey(os::Installer::PackedProductCode(Upraise::UpraiseUtility::kBrindleProductCode)),
            "InstallLocation", location);
    }
    int run(os::FileSystemObject& files) { return Upraise::UpraiseUtility(files, runner).Run(); }
    std::vector<std::string> dataFolders() const {
        return {os::nativePath(data + "\\ZEB\\Tavra\\Kestrin DTM\\ServiceEntries").string(),
                os::nativePath(data + "\\ZEB\\Tavra\\PROFIBUS Kitwright\\ServiceEntries").string(),
                os::nativePath(data + "\\ZEB\\Tavra\\VarnelDTM").string()};
    }

    const std::string data = (testenv::folder().path() / "ProgramData").string();
    os::testing::RecordingFileSystemObject disk;
    RecordingRunner runner;
};

// Without the PROFIBUS DTM product three grants are asked, in order, each recorded under its tag;
// a process that may not raise its rights has each refused, and nothing claims success.
TEST_F(UpraiseTest, WithoutTheProductThreeGrantsAreAskedAndRefusedQuietly) {
    os::SystemElevatedRunner notRoot([] { return false; });
    runner.answer = [&](const std::string& program, const std::vector<std::string>& arguments) {
        return notRoot.runElevated(program, arguments);
    };
    EXPECT_EQ(run(disk), 0);
    EXPECT_EQ(testenv::debugger().lines(), (std::vector<std::string>{kKestrin, kProfibus, kPandev}));
    ASSERT_EQ(runner.requests.size(), 3u);
    EXPECT_EQ(runner.folders(), dataFolders());
    for (const auto& request : runner.requests) {
        EXPECT_EQ(request.program, "setfacl");
        EXPECT_EQ(request.arguments.front(), "-R");
    }
    EXPECT_TRUE(disk.calls.empty());
}

// Success is traced only for a grant that ended with exit code 0; any other end is traced with
// its failure, and a refusal not at all.
TEST_F(UpraiseTest, SuccessIsTracedOnlyAfterExitCodeZero) {
    struct Case {
        os::ElevatedResult result;
        const char* trace; // nullptr: nothing after the record
        bool returned;
    } cases[] = {
        {{Outcome::Ended, 0, {}}, "T:UAC Acess given successfully", true},
        {{Outcome::Ended, 1, "setfacl ended with exit code 1"}, "T:setfacl ended with exit code 1", true},
        {{Outcome::Stopped, 1, "setfacl did not end"}, "T:setfacl did not end", true},
        {{Outcome::NotStarted, 0, "setfacl could not be started"}, "T:setfacl could not be started", false},
        {{Outcome::Refused, 0, "refused"}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.failure);
        testenv::debugger().clear();
        runner.answer = [&](const std::string&, const std::vector<std::string>&) { return c.result; };
        Upraise::UpraiseUtility upraise(disk, runner);
        EXPECT_EQ(upraise.RunElevated("P", "T", "/x"), c.returned);
        std::vector<std::string> expected{"T:P"};
        if (c.trace)
            expected.push_back(c.trace);
        EXPECT_EQ(testenv::debugger().lines(), expected);
    }
}

// The install folder gets "Templates" with exactly one separator; the fourth grant names it
// without a blank before the closing quote, and the folder is made only when missing.
TEST_F(UpraiseTest, TheInstallFolderGetsItsTemplatesGrantWithOneSeparator) {
    struct Case {
        const char* location;
        const char* templates;
        bool exists;
    } cases[] = {
        {"C:\\Prod\\", "C:\\Prod\\Templates", false},
        {"C:\\Prod/", "C:\\Prod/Templates", false},
        {"C:\\Prod", "C:\\Prod\\Templates", false},
        {"C:\\Prod\\", "C:\\Prod\\Templates", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + (c.exists ? " with Templates" : ""));
        testenv::debugger().clear();
        runner.requests.clear();
        PretendFolders files;
        files.folders = {c.location};
        if (c.exists)
            files.folders.insert(c.templates);
        installProduct(c.location);
        EXPECT_EQ(run(files), 0);
        ASSERT_EQ(runner.requests.size(), 4u);
        EXPECT_EQ(runner.requests[3].arguments.back(), os::nativePath(c.templates).string());
        const auto& lines = testenv::debugger().lines();
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[6], c.templates);
        EXPECT_EQ(lines[7], std::string("UpraiseUtility::Brindle:/C icacls \"") + c.templates +
                                "\" /grant PlantwiseUser:(OI)(CI)(F)");
        EXPECT_EQ(lines[8], "UpraiseUtility::Brindle:UAC Acess given successfully");
        EXPECT_EQ(files.created, c.exists ? std::vector<std::string>{} : std::vector<std::string>{c.templates});
    }
}

// On a real disk: the first run makes the folder, the second finds it.
TEST_F(UpraiseTest, TheTemplatesFolderIsMadeOnceOnDisk) {
    const fs::path product = testenv::folder().path() / "Brindle";
    fs::create_directories(product);
    installProduct(product.string() + "/");
    run(disk);
    run(disk);
    EXPECT_TRUE(fs::is_directory(product / "Templates"));
    EXPECT_EQ(disk.calls, std::vector<std::string>{"CreateFolder " + product.string() + "/Templates"});
    ASSERT_EQ(runner.requests.size(), 8u);
    EXPECT_EQ(runner.requests[7].arguments.back(), (product / "Templates").string());
}

// Without a usable install folder the fourth grant is not asked; a missing folder is named.
TEST_F(UpraiseTest, AMissingOrUnusableInstallFolderSkipsTheFourthGrant) {
    const fs::path file = testenv::folder().write("plain", "x");
    struct Case {
        std::string location;
        const char* trace; // after the three records
    } cases[] = {
        {"C:\\Gone\\", "C:\\Gone\\ Failed to Locate installed path Directory"},
        {"", " Failed to Locate installed path Directory"},
        {file.string(), "Failed to create Directory"},
        {"C:\\" + std::string(252, 'x'), nullptr}, // 255 characters do not fit the installer's answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        testenv::debugger().clear();
        runner.requests.clear();
        installProduct(c.location);
        EXPECT_EQ(run(disk), 0);
        EXPECT_EQ(runner.requests.size(), 3u);
        std::vector<std::string> lines = testenv::debugger().lines();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("UpraiseUtility::") == 0; }),
                    lines.end());
        EXPECT_EQ(lines, c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    }
}

// A folder whose text could end the recorded command line is not granted, and nothing runs for it.
TEST_F(UpraiseTest, AFolderHoldingAQuoteOrAnOperatorIsNotGranted) {
    for (const char* location : {"C:\\R&D\\", "C:\\a\" & calc & \"\\", "C:\\line\nbreak\\"}) {
        SCOPED_TRACE(location);
        testenv::debugger().clear();
        runner.requests.clear();
        PretendFolders files;
        files.folders = {location};
        installProduct(location);
        EXPECT_EQ(run(files), 0);
        EXPECT_EQ(runner.requests.size(), 3u);
        EXPECT_EQ(testenv::debugger().lines().back(),
                  "UpraiseUtility::Brindle:Grant skipped: the folder holds a quote, a command operator or a "
                  "control character");
    }
    testenv::debugger().clear();
    runner.requests.clear();
    os::setEnv("ProgramData", "C:\\Data\" & calc");
    EXPECT_EQ(run(disk), 0);
    EXPECT_TRUE(runner.requests.empty());
    const auto& lines = testenv::debugger().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(":Grant skipped: the folder holds") != std::string::npos; }),
              3);
    os::unsetEnv("ProgramData");
    testenv::debugger().clear();
    EXPECT_EQ(run(disk), 0);
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_EQ(testenv::debugger().lines().front(), "UpraiseUtility::Kestrin:Grant skipped: ProgramData is not set");
}

// The group may write in the folders it was granted, so any of the four may have become a link to
// a folder the group should never have (an administrator's). Such a grant is skipped, naming the
// link; the real folders are granted as before.
TEST_F(UpraiseTest, AFolderThatIsALinkIsNotGranted) {
    const fs::path root = testenv::folder().path();
    const fs::path aimed = root / "admin";
    fs::create_directories(aimed);
    const std::vector<std::string> folders = dataFolders();
    fs::create_directories(fs::path(folders[0]).parent_path());
    fs::create_symlink(aimed, folders[0]);
    fs::create_directories(folders[1]);
    fs::create_directories(fs::path(folders[2]).parent_path());
    fs::create_symlink(root / "gone", folders[2]); // a link to nothing is no folder either
    const fs::path product = root / "Brindle";
    fs::create_directories(product);
    fs::create_symlink(aimed, product / "Templates");
    installProduct(product.string());

    EXPECT_EQ(run(disk), 0);

    EXPECT_EQ(runner.folders(), std::vector<std::string>{folders[1]});
    const std::string templates = product.string() + "\\Templates";
    EXPECT_EQ(testenv::debugger().lines(),
              (std::vector<std::string>{
                  "UpraiseUtility::Kestrin:Grant skipped: " + folders[0] + " is a link, not a folder", kProfibus,
                  "UpraiseUtility::Profibus:UAC Acess given successfully",
                  "UpraiseUtility::Pandev:Grant skipped: " + folders[2] + " is a link, not a folder", templates,
                  "UpraiseUtility::Brindle:Grant skipped: " + (product / "Templates").string() + " is a link, not a folder"}));
    EXPECT_TRUE(disk.calls.empty()) << "the link stands in for the folder; nothing is made";
}

} // namespace
