#include "os/FileReplacement.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/SharedFiles.h"
#include "os/WriteFaults.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Step = os::WriteFaults::Step;

// Every entry of the folder, hidden ones included: a temporary left behind shows here.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Old content large enough that a new text of many blocks is written in several writes.
std::string bytesOf(char fill, std::size_t size) {
    std::string bytes(size, fill);
    bytes.back() = '\n';
    return bytes;
}

struct Fault {
    const char* where;
    std::function<void()> arm;
    const char* cause; // errno's text
    long fileNumber;   // what writeFile and copyFile raise
    long sharedNumber; // what writeSharedFile raises
};

const Fault kFaults[] = {
    {"the first byte", [] { os::WriteFaults::failAt(Step::Write, 1, ENOSPC); }, "No space left on device", 75,
     os::kDiskFull},
    {"the middle (a size limit)", [] { os::WriteFaults::limitFileSize(100 * 1024); }, "File too large", 75,
     os::kDeviceError},
    {"the third block", [] { os::WriteFaults::failAt(Step::Write, 3, EIO); }, "Input/output error", 75,
     os::kDeviceError},
    {"the flush", [] { os::WriteFaults::failAt(Step::Flush, 1, EIO); }, "Input/output error", 75, os::kDeviceError},
    {"the rename", [] { os::WriteFaults::failAt(Step::Rename, 1, EXDEV); }, "Invalid cross-device link", 75,
     os::kDeviceError},
    {"the temporary (a write-protected folder)", [] { os::WriteFaults::failAt(Step::Create, 1, EACCES); },
     "Permission denied", 70, 75},
};

// The writers of whole files, with what each says about a failure: the file's writers name the
// path, the shared writer leaves that to its caller and tells the causes apart by number.
struct Writer {
    const char* name;
    std::function<void(const fs::path&, std::string_view)> write;
    bool shared;
};

const Writer kWriters[] = {
    {"writeFile", [](const fs::path& p, std::string_view b) { os::writeFile(p, b); }, false},
    {"writeSharedFile", [](const fs::path& p, std::string_view b) { os::writeSharedFile(p, b); }, true},
    {"copyFile",
     [](const fs::path& p, std::string_view) { os::copyFile(p.parent_path().parent_path() / "source.bin", p, true); },
     false},
};

TEST(FileReplacement, AFailedWriteKeepsTheOldFileByteForByteAndLeavesNoTemporary) {
    const std::string oldBytes = bytesOf('o', 70 * 1024);
    const std::string newBytes = bytesOf('n', 300 * 1024);
    int index = 0;
    for (const Writer& writer : kWriters) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(writer.name) + " failing at " + fault.where);
            const fs::path folder = testenv::folder().path() / std::to_string(++index) / "files";
            fs::create_directories(folder);
            const fs::path file = folder / "17_12_2_1031_dgn.xml";
            os::writeFile(file, oldBytes);
            fs::permissions(file, fs::perms(0640));
            if (std::string(writer.name) == "copyFile")
                os::writeFile(folder.parent_path() / "source.bin", newBytes); // before the fault is armed
            fault.arm();

            const auto failure = com::trap([&] { writer.write(file, newBytes); });
            os::WriteFaults::clear();

            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), writer.shared ? fault.sharedNumber : fault.fileNumber);
            EXPECT_EQ(failure->description(),
                      writer.shared ? std::string(fault.cause) : std::string(fault.cause) + ": " + file.string());
            EXPECT_TRUE(os::readFile(file) == oldBytes) << "the old file is whole";
            EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{file.filename().string()}) << "no temporary left";
        }
    }
}

TEST(FileReplacement, AWriteReplacesTheFileWholeAndKeepsItsPermissions) {
    const fs::path folder = testenv::folder().path() / "plain";
    fs::create_directories(folder);
    const fs::path file = folder / "data.xml";
    const fs::path link = folder / "link.xml";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string content;
        fs::perms permissions;
    };
    const Case cases[] = {
        {"a new file", [&] { os::writeFile(file, "first"); }, "first", fs::perms(0644)},
        {"over a file of its own mode",
         [&] {
             fs::permissions(file, fs::perms(0600));
             os::writeFile(file, std::string(200 * 1024, 'x'));
         },
         std::string(200 * 1024, 'x'), fs::perms(0600)},
        {"through a link: the file it names changes", [&] {
             fs::create_symlink(file.filename(), link);
             os::writeFile(link, "linked");
         },
         "linked", fs::perms(0600)},
        {"an empty content", [&] { os::writeSharedFile(file, ""); }, "", fs::perms(0600)},
    };
    const mode_t previous = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        EXPECT_EQ(os::readFile(file), c.content);
        EXPECT_EQ(fs::status(file).permissions(), c.permissions);
    }
    ::umask(previous);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.xml", "link.xml"}));
}

// A kept file holds its lock across the new road: the writer that honours it is refused before
// anything is made, and a kept file of the new content is taken again after a write.
TEST(FileReplacement, AKeptFileStillRefusesTheSharedWriterAndIsTakenAgainAfterAWrite) {
    const fs::path folder = testenv::folder().path() / "kept";
    fs::create_directories(folder);
    const fs::path file = folder / "a_dgn.xml";
    os::writeFile(file, "old");
    {
        const os::KeptFile kept(file);
        const auto refused = com::trap([&] { os::writeSharedFile(file, "new"); });
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->number(), com::err::PermissionDenied);
        EXPECT_EQ(os::readFile(file), "old");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"a_dgn.xml"});
    }
    os::writeSharedFile(file, "new");
    const os::KeptFile again(file);
    EXPECT_EQ(again.readAll(), "new");
    EXPECT_EQ(com::trap([&] { os::writeSharedFile(file, "newer"); })->number(), com::err::PermissionDenied);
}

} // namespace
