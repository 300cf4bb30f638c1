#include "os/FileReplacement.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/InterruptionCheck.h"
#include "os/KeptFile.h"
#include "os/MessageLoop.h"
#include "os/ReplacedFiles.h"
#include "os/SharedFiles.h"
#include "os/StaleTemporaries.h"
#include "os/WriteFaults.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    fs::permissions(folder, fs::perms(0755)); // the user's own: a link in it is written through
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

// Another program's save holds the old file's lock for its write, flush and rename: a save that
// meets it waits for it on the thread's clock, running no call of the loop but the program's check
// for a signal between tries, and writes once it is let go; a holder that keeps it past the bound
// refuses the save, the old file untouched.
TEST(FileReplacement, AHeldFileIsWaitedForOnTheClockUntilLetGoOrTheBound) {
    const struct {
        const char* name;
        std::optional<int64_t> letGoAfterMs; // nothing: never
    } cases[] = {{"let go after a second", 1000}, {"never let go", std::nullopt}};
    auto& loop = testenv::loop();
    const fs::path folder = testenv::folder().path() / "held";
    fs::create_directories(folder);
    const fs::path file = folder / "a_dgn.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os::writeFile(file, "old");
        auto holder = std::make_optional<os::KeptFile>(file);
        const int64_t start = loop.clock()->nowMs();
        int checks = 0;
        // The check between tries stands for the program's; here it also lets the holder go.
        os::InterruptionCheck::install([&] {
            ++checks;
            if (c.letGoAfterMs && holder && loop.clock()->nowMs() - start >= *c.letGoAfterMs)
                holder.reset();
        });
        bool ranMeanwhile = false;
        const os::PostId queued = loop.post(500, [&ranMeanwhile] { ranMeanwhile = true; });
        const auto failure = os::replaceFile(file, "new", {.refuseHeld = true, .regularOnly = true});
        const int64_t waited = loop.clock()->nowMs() - start;
        os::InterruptionCheck::install({});
        loop.cancel(queued);
        holder.reset();
        EXPECT_FALSE(ranMeanwhile) << "the wait ran a queued call in the middle of the write";
        EXPECT_GT(checks, 0);
        if (c.letGoAfterMs) {
            EXPECT_FALSE(failure) << failure.message();
            EXPECT_GE(waited, *c.letGoAfterMs);
            EXPECT_LT(waited, *c.letGoAfterMs + 100);
            EXPECT_EQ(os::readFile(file), "new");
        } else {
            EXPECT_EQ(failure, std::errc::operation_would_block);
            EXPECT_GE(waited, os::kHeldWaitMilliseconds);
            EXPECT_LT(waited, os::kHeldWaitMilliseconds + 100);
            EXPECT_EQ(os::readFile(file), "old");
        }
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"a_dgn.xml"});
    }
}

// A link is written through only where no one but the user may change the folder. Anywhere else
// it may be another user's, aimed at a file of this user (or of an administrator running a
// setup program): every writer then replaces the link itself and the file it names stays as it was.
TEST(FileReplacement, ALinkIsWrittenThroughOnlyInAFolderNoOneElseMayChange) {
    struct Folder {
        const char* name;
        fs::perms mode;
        bool anotherOwner;
        bool followed;
    };
    std::vector<Folder> folders = {
        {"the user's own folder", fs::perms(0755), false, true},
        {"a folder the group may write", fs::perms(0775), false, false},
        {"a folder everyone may write (sticky)", fs::perms(01777), false, false},
    };
    if (::geteuid() == 0) // only an administrator can give a folder away and still write in it
        folders.push_back({"another user's folder", fs::perms(0755), true, false});
    struct Writer {
        const char* name;
        std::function<void(const fs::path&)> write;
    };
    const fs::path source = testenv::folder().write("source.xml", "shipped");
    fs::permissions(source, fs::perms(0644));
    const Writer writers[] = {
        {"writeFile", [](const fs::path& link) { os::writeFile(link, "shipped"); }},
        {"copyFile", [&](const fs::path& link) { os::copyFile(source, link, true); }},
        {"a prepared replacement",
         [](const fs::path& link) {
             os::PreparedReplacement replacement;
             ASSERT_FALSE(replacement.prepare(link, "shipped"));
             ASSERT_FALSE(replacement.commit());
         }},
    };
    const mode_t previous = ::umask(022);
    int index = 0;
    for (const Folder& folder : folders) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + " into " + folder.name);
            const fs::path base = testenv::folder().path() / ("links" + std::to_string(++index));
            const fs::path shared = base / "ServiceEntries";
            fs::create_directories(shared);
            const fs::path victim = testenv::folder().write(fs::relative(base / "private" / "precious.txt",
                                                                         testenv::folder().path()),
                                                            "precious");
            fs::permissions(victim, fs::perms(0600));
            const fs::path link = shared / "ServiceEntries-A.xml";
            fs::create_symlink(victim, link);
            fs::permissions(shared, folder.mode);
            if (folder.anotherOwner) {
                ASSERT_EQ(::lchown(shared.c_str(), 65534, 65534), 0);
            }

            writer.write(link);

            if (folder.followed) {
                EXPECT_EQ(os::readFile(victim), "shipped");
                EXPECT_TRUE(fs::is_symlink(link));
            } else {
                EXPECT_EQ(os::readFile(victim), "precious") << "the file the link named is untouched";
                EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
                EXPECT_FALSE(fs::is_symlink(link)) << "the link itself was replaced";
                EXPECT_EQ(os::readFile(link), "shipped");
                EXPECT_EQ(fs::status(link).permissions(), fs::perms(0644));
            }
            EXPECT_EQ(entriesOf(shared), std::vector<std::string>{"ServiceEntries-A.xml"});
        }
    }
    ::umask(previous);
}

// The folders on the way to a written file follow the rule of the file's own link: a link among
// them is followed only where no one but the user could have placed it; a link another user may
// have placed (in a folder everyone may write, or in another user's folder) refuses the write and
// the folder making alike, and nothing is made or written where it points.
TEST(FileReplacement, AFolderOnTheWayThatAnotherUserMayHaveLinkedIsNotFollowed) {
    struct Case {
        const char* what;
        fs::perms mode;   // of the folder that holds the link
        bool anotherOwner; // that folder, or the link in it, is another user's
        bool followed;
    };
    std::vector<Case> cases = {
        {"the user's link in the user's own folder", fs::perms(0700), false, true},
        {"a link in a folder the group may write", fs::perms(0770), false, false},
    };
    if (::geteuid() == 0) { // only an administrator can give a folder or a link away
        cases.push_back({"another user's link in a folder everyone may write (sticky)", fs::perms(01777), true, false});
        cases.push_back({"a link in another user's folder", fs::perms(0755), true, false});
    }
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = testenv::folder().path() / ("way" + std::to_string(++index));
        const fs::path chosen = base / "chosen";
        const fs::path shared = base / "shared";
        fs::create_directories(chosen / "DTM");
        fs::create_directories(shared);
        const fs::path project = shared / "project";
        fs::create_symlink(chosen, project);
        fs::permissions(shared, c.mode);
        if (c.anotherOwner) {
            ASSERT_EQ(::lchown(project.c_str(), 65534, 65534), 0);
            if (c.mode == fs::perms(0755)) {
                ASSERT_EQ(::lchown(shared.c_str(), 65534, 65534), 0);
            }
        }

        const auto written = os::replaceFile(project / "HART-1.dtm.xml", "data set");
        const auto made = com::trap([&] { os::createFolderChain(project / "DTM" / "HART"); });
        if (c.followed) {
            EXPECT_FALSE(written) << written.message();
            EXPECT_FALSE(made);
            EXPECT_EQ(os::readFile(chosen / "HART-1.dtm.xml"), "data set");
            EXPECT_TRUE(fs::is_directory(chosen / "DTM" / "HART"));
        } else {
            EXPECT_EQ(written, os::linkOnTheWay());
            ASSERT_TRUE(made);
            EXPECT_EQ(made->description(),
                      project.string() + " is a link that another user may have placed; it was not followed");
            EXPECT_EQ(entriesOf(chosen), std::vector<std::string>{"DTM"}) << "nothing written, no temporary left";
            EXPECT_EQ(entriesOf(chosen / "DTM"), std::vector<std::string>{}) << "no folder made there";
        }
        fs::permissions(shared, fs::perms(0700));
    }
}

// A writer killed in the middle of its write leaves its temporary behind; that one already has the
// mode the file will have, so a private file's content is never readable by others on the way.
// The kill here is the one a file-size limit sends to a writer that crosses it.
TEST(FileReplacement, TheTemporaryHasTheFinalModeBeforeItsFirstByte) {
    struct Case {
        const char* name;
        std::optional<fs::perms> oldMode;
        std::optional<fs::perms> given;
        fs::perms expected;
    };
    const Case cases[] = {
        {"over a private file", fs::perms(0600), std::nullopt, fs::perms(0600)},
        {"over a file the group may read", fs::perms(0640), std::nullopt, fs::perms(0640)},
        {"with a mode given", fs::perms(0644), fs::perms(0600), fs::perms(0600)},
        {"a new file (the mask's mode)", std::nullopt, std::nullopt, fs::perms(0644)},
    };
    const std::string secret = "Password=" + std::string(200 * 1024, 's');
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = testenv::folder().path() / ("killed" + std::to_string(++index));
        fs::create_directories(folder);
        const fs::path file = folder / "registry.txt";
        if (c.oldMode) {
            os::writeFile(file, "old");
            fs::permissions(file, *c.oldMode);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::umask(022);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit size{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::signal(SIGXFSZ, SIG_DFL);
            os::PreparedReplacement replacement;
            if (c.given)
                replacement.prepare(file, secret, {.permissions = *c.given});
            else
                replacement.prepare(file, secret);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was killed in its write";
        const std::vector<std::string> names = entriesOf(folder);
        const std::string stem = ".registry.txt." + std::to_string(child) + ".";
        const auto left = std::find_if(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(stem); });
        ASSERT_NE(left, names.end()) << "the killed writer's temporary";
        const fs::path temporary = folder / *left;
        EXPECT_EQ(fs::status(temporary).permissions(), c.expected);
        EXPECT_EQ(fs::file_size(temporary), 4096u) << "killed with the first bytes written";
    }
}

// A name repeated n times.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A file may have any name up to 255 bytes. Its temporary adds a dot, the process id, a number and
// ".tmp": it shortens the name it repeats, never the file's, and stays a name the clearing of
// temporaries knows, so the one a killed writer left goes at the next clearing.
TEST(FileReplacement, AFileOfTheLongestLegalNameIsWrittenAndItsLeftTemporaryKnown) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"244 characters", std::string(244, 'n')},
        {"255 characters", std::string(255, 'n')},
        {"255 bytes of three-byte characters", repeated("\xE2\x82\xAC", 85)},
        {"254 bytes of two-byte characters", repeated("\xC3\xA9", 127)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = testenv::folder().path() / ("long" + std::to_string(++index));
        fs::create_directories(folder);
        const fs::path file = folder / c.name;
        ASSERT_FALSE(os::replaceFile(file, "first")) << "the file of a legal name is written";
        EXPECT_EQ(os::readFile(file), "first");

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit size{4, 4};
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::signal(SIGXFSZ, SIG_DFL);
            (void)os::replaceFile(file, "second and longer");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was killed in its write";
        std::vector<std::string> names = entriesOf(folder);
        ASSERT_EQ(names.size(), 2u);
        const std::string left = names[0] == c.name ? names[1] : names[0];
        EXPECT_LE(left.size(), 255u);
        EXPECT_EQ(os::StaleTemporaries::writerOf(left).value_or(0), child) << left;
        // The cut name is a whole-character beginning of the file's name.
        const std::string kept = left.substr(1, left.rfind('.', left.rfind('.', left.rfind('.') - 1) - 1) - 1);
        EXPECT_TRUE(c.name.starts_with(kept)) << left;
        EXPECT_TRUE(kept.size() == c.name.size() || (static_cast<unsigned char>(c.name[kept.size()]) & 0xC0) != 0x80)
            << "cut inside a character: " << left;

        os::StaleTemporaries::clear(folder);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{c.name});
        EXPECT_EQ(os::readFile(file), "first");
    }
}

// A device or a pipe takes bytes as they come and could not wait for a commit: where files change
// together it is refused at prepare, before anything reached it. Written alone, it is written.
TEST(FileReplacement, APreparedReplacementRefusesATargetThatIsNoRegularFile) {
    const fs::path folder = testenv::folder().path() / "special";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    const fs::path pipe = folder / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const fs::path device = folder / "device.xml";
    fs::create_symlink("/dev/null", device);
    for (const fs::path& target : {pipe, device}) {
        SCOPED_TRACE(target.filename().string());
        os::PreparedReplacement replacement;
        EXPECT_EQ(replacement.prepare(target, "bytes"), std::errc::not_supported);
        EXPECT_EQ(replacement.commit(), std::errc::invalid_argument) << "nothing to commit";
    }
    char buffer[16];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "nothing reached the pipe";
    os::writeFile(pipe, "alone");
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    ::close(reader);
    os::writeFile(device, "alone");
    EXPECT_TRUE(fs::is_symlink(device));
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"device.xml", "pipe.xml"}));
}

// Only the run's own files are kept: those of the folders it watches and the files it names. A
// process that writes in folder after folder for days keeps none of them, however many it wrote.
TEST(FileReplacement, OnlyTheWatchedFoldersAndFilesAreNoted) {
    const fs::path base = testenv::folder().path();
    const fs::path project = base / "project";
    fs::create_directories(project);
    for (int i = 0; i < 200; ++i) {
        fs::create_directories(base / ("run" + std::to_string(i)));
        EXPECT_FALSE(os::replaceFile(base / ("run" + std::to_string(i)) / "HART-1.dtm.xml", "1"));
    }
    EXPECT_TRUE(os::ReplacedFiles::all().empty());

    os::ReplacedFiles::watch(project);
    os::ReplacedFiles::watch(base / "export.xml");
    // The project's file twice, the named file, and three others: one beside the named file, one
    // of another run's folder, one whose name begins as the project's.
    const fs::path written[] = {project / "HART-1.dtm.xml", base / "export.xml", base / "export.xml.old",
                                base / "run0" / "HART-1.dtm.xml", project / "HART-1.dtm.xml", base / "projectX.xml"};
    for (const auto& file : written)
        EXPECT_FALSE(os::replaceFile(file, "2")) << file;
    EXPECT_EQ(os::ReplacedFiles::all(), (std::vector<fs::path>{project / "HART-1.dtm.xml", base / "export.xml"}));
}

} // namespace

// A save writes back only the regular file it read: whatever else holds the name (a link to a
// file of the user's own folder, a link to nothing, a pipe with a reader, a folder, a device) is
// refused by name before anything is made, and nothing is followed or written into.
TEST(FileReplacement, AWriteOfARegularFileAloneRefusesWhatElseHoldsTheName) {
    const fs::path folder = testenv::folder().path() / "names";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    const fs::path outside = testenv::folder().path() / "outside.xml";
    os::writeFile(outside, "outside");
    const fs::path pipe = folder / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink(outside, folder / "link.xml");
    fs::create_symlink(folder / "none.xml", folder / "dangling.xml");
    fs::create_directory(folder / "folder.xml");
    fs::create_symlink("/dev/null", folder / "device.xml");
    const struct {
        const char* name;
        const char* what;
    } cases[] = {
        {"link.xml", "a symbolic link"},       {"dangling.xml", "a symbolic link to nothing"},
        {"pipe.xml", "a named pipe"},          {"folder.xml", "a folder"},
        {"device.xml", "a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / c.name;
        EXPECT_EQ(os::whatIsAt(target), c.what);
        EXPECT_EQ(os::replaceFile(target, "mine", {.regularOnly = true}), os::notARegularFile());
        os::PreparedReplacement replacement;
        EXPECT_EQ(replacement.prepare(target, "mine", {.refuseHeld = true, .regularOnly = true}), os::notARegularFile());
        const auto shared = com::trap([&] { os::writeSharedFile(target, "mine"); });
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->number(), os::kNotARegularFile);
        EXPECT_EQ(shared->description(), std::string("Not a regular file: ") + c.what +
                                             " was at the name, which a save never follows nor writes into.");
        EXPECT_EQ(os::whatIsAt(target), c.what) << "the name holds what it held";
    }
    char buffer[16];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "nothing reached the pipe";
    ::close(reader);
    EXPECT_EQ(os::readFile(outside), "outside") << "no link was followed";
    EXPECT_FALSE(fs::exists(folder / "none.xml"));
    EXPECT_EQ(entriesOf(folder),
              (std::vector<std::string>{"dangling.xml", "device.xml", "folder.xml", "link.xml", "pipe.xml"}));
    EXPECT_EQ(os::whatIsAt(folder / "free.xml"), "nothing");
    EXPECT_FALSE(os::replaceFile(folder / "free.xml", "mine", {.regularOnly = true})) << "a free name is taken";
    EXPECT_EQ(os::whatIsAt(folder / "free.xml"), "a regular file");
}

// The refusal names what the write found as it refused: a regular file swapped in at the name
// before anyone reads the message changes nothing of it.
TEST(FileReplacement, ARefusalNamesWhatItFoundWhateverTheNameHoldsLater) {
    const fs::path folder = testenv::folder().path() / "swapped";
    fs::create_directories(folder);
    const fs::path target = folder / "data.xml";
    fs::create_symlink(folder / "elsewhere.xml", target);
    const std::error_code refusal = os::replaceFile(target, "mine", {.regularOnly = true});
    ASSERT_EQ(refusal, os::notARegularFile());
    fs::remove(target);
    os::writeFile(target, "another program's");
    EXPECT_EQ(os::whatIsAt(target), "a regular file");
    EXPECT_EQ(refusal.message(),
              "Not a regular file: a symbolic link to nothing was at the name, which a save never follows nor writes "
              "into");
    EXPECT_EQ(os::foundBy(refusal), "a symbolic link to nothing");
    EXPECT_EQ(os::readFile(target), "another program's");
}

// What landed in a watched folder is noted, once per file, by the name the write was given; a
// write that failed or a replacement never committed is not. A folder's files are those inside
// it, not those of a folder whose name merely begins alike.
TEST(FileReplacement, EveryReplacedFileIsNotedOnceAndNoWriteThatDidNotLand) {
    const fs::path project = testenv::folder().path() / "project";
    const fs::path alike = testenv::folder().path() / "project2";
    fs::create_directories(project / "DTM");
    fs::create_directories(alike);
    os::ReplacedFiles::watch(project / "");
    os::ReplacedFiles::watch(alike);
    EXPECT_FALSE(os::replaceFile(project / "DTM" / "x.xml", "1"));
    EXPECT_FALSE(os::replaceFile(project / "HART-1.dtm.xml", "1"));
    EXPECT_FALSE(os::replaceFile(project / "DTM" / ".." / "DTM" / "x.xml", "2"));
    EXPECT_FALSE(os::replaceFile(alike / "y.xml", "1"));
    os::WriteFaults::failAt(Step::Rename, 1, ENOSPC);
    EXPECT_TRUE(os::replaceFile(project / "failed.xml", "1"));
    os::WriteFaults::clear();
    {
        os::PreparedReplacement uncommitted;
        EXPECT_FALSE(uncommitted.prepare(project / "prepared.xml", "1"));
    }
    EXPECT_EQ(os::ReplacedFiles::inside(project),
              (std::vector<fs::path>{project / "DTM" / "x.xml", project / "HART-1.dtm.xml"}));
    EXPECT_EQ(os::ReplacedFiles::inside(project / ""), os::ReplacedFiles::inside(project));
    EXPECT_EQ(os::ReplacedFiles::inside(alike), std::vector<fs::path>{alike / "y.xml"});
}
