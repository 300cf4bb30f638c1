/*
 * Exercises the file helpers of os on a real file system: the tests build files, folders, pipes
 * and links in a TempFolder, call a helper and read the outcome back from disk. Failures are
 * compared by their com::Error number, through errorNumber or com::trap, since callers tell a
 * missing file (53) from a missing folder (76) by it. Later tests cover sharing: KeptFile holds a
 * file against writers, and writeSharedFile asks for approval while it holds the file itself. Pipe
 * tests matter for time as well as result, because a plain open of a pipe without a writer blocks.
 * The language names at the end need no files.
 */
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/SharedFiles.h"
#include "os/LanguageNames.h"

#include "com/Error.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives 0 when the step raises nothing, so an expected number also proves that the step failed.
// Only com::Error is turned into a number; another exception type passes through and fails the
// test.
long errorNumber(const std::function<void()>& step) {
    try {
        step();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(Files, ExistenceTellsFilesFromFolders) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("a.txt", "x");
    EXPECT_TRUE(os::fileExists(file));
    EXPECT_FALSE(os::folderExists(file));
    EXPECT_TRUE(os::folderExists(tmp.path()));
    EXPECT_FALSE(os::fileExists(tmp.path()));
    EXPECT_FALSE(os::fileExists(tmp.path() / "none"));
    EXPECT_FALSE(os::folderExists(tmp.path() / "none"));
}

TEST(Files, CreateFolderChainMakesEveryMissingLevel) {
    os::test::TempFolder tmp;
    // None of these four levels exists yet, so one call has to make the parents before the last
    // folder.
    const fs::path deep = tmp.path() / "ZEB" / "Tavra" / "Kestrin DTM" / "ServiceEntries";
    os::createFolderChain(deep);
    EXPECT_TRUE(os::folderExists(deep));
    os::createFolderChain(deep); // again: nothing to do
    const fs::path file = tmp.write("plain", "x");
    // "plain" is a regular file, so no folder can be made below it; the failure counts as a bad
    // path, 76.
    EXPECT_EQ(errorNumber([&] { os::createFolderChain(file / "below"); }), 76);
}

TEST(Files, FilesOfFolderListsOnlyFilesInNameOrderWithoutCase) {
    os::test::TempFolder tmp;
    // Written as b, A, c, so the order in which the files were made cannot pass for the sorted
    // one. "Sub/inner.xml" adds a folder and a nested file, and neither may show up in the list.
    tmp.write("b.xml", "");
    tmp.write("A.xml", "");
    tmp.write("c.XML", "");
    tmp.write("Sub/inner.xml", "");
    std::vector<std::string> names;
    for (const fs::path& p : os::filesOfFolder(tmp.path()))
        names.push_back(p.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.xml", "b.xml", "c.XML"}));
    // A missing folder is an error and not an empty list, so a caller can tell it from a folder
    // without files.
    EXPECT_EQ(errorNumber([&] { os::filesOfFolder(tmp.path() / "none"); }), 76);
}

TEST(Files, CopyWithAndWithoutOverwrite) {
    os::test::TempFolder tmp;
    const fs::path from = tmp.write("from.xml", "new");
    const fs::path to = tmp.write("to.xml", "old");
    const fs::path folder = tmp.path() / "into";
    os::createFolderChain(folder);

    // Without overwrite an existing target gives 58, and reading it back shows that the refusal
    // came before any change to it.
    EXPECT_EQ(errorNumber([&] { os::copyFile(from, to, false); }), 58);
    EXPECT_EQ(os::readFile(to), "old");
    os::copyFile(from, to, true);
    EXPECT_EQ(os::readFile(to), "new");
    os::copyFile(from, folder, false); // a folder receives the file under its own name
    EXPECT_EQ(os::readFile(folder / "from.xml"), "new");

    // The number says which side was missing: 53 for the source file, 76 for the folder of the
    // target, which a copy does not create.
    EXPECT_EQ(errorNumber([&] { os::copyFile(tmp.path() / "none", to, true); }), 53);
    EXPECT_EQ(errorNumber([&] { os::copyFile(from, tmp.path() / "none" / "x.xml", true); }), 76);
    // Onto itself: refused, and the file keeps its content.
    EXPECT_EQ(errorNumber([&] { os::copyFile(from, tmp.path() / "." / "from.xml", true); }), 70);
    // The "." in the target made the two paths differ as text while naming one file, so comparing
    // the strings would not have caught it. Opening the target for writing first would have
    // emptied the source.
    EXPECT_EQ(os::readFile(from), "new");
}

// A file this process may not read: one without permissions, or, for a user whom permissions do
// not stop (root), a kernel setting that only takes writes; nothing when neither is at hand.
std::optional<fs::path> unreadableFile(const os::test::TempFolder& tmp) {
    const fs::path locked = tmp.write("locked.xml", "<A/>");
    // Taking the permission bits away does not stop root, so the loop below tries a real open
    // instead of relying on the mode.
    fs::permissions(locked, fs::perms::none);
    // The check for a regular file has to come first: a path that does not exist also fails to
    // open and would wrongly count as unreadable.
    for (const fs::path& path : {locked, fs::path("/proc/sys/vm/drop_caches")})
        if (fs::is_regular_file(path) && !std::ifstream(path))
            return path;
    return std::nullopt;
}

TEST(Files, OnlyARegularFileIsReadAndAPipeIsRefusedWithoutWaiting) {
    os::test::TempFolder tmp;
    tmp.write("a.xml", "<a/>");
    const fs::path pipe = tmp.path() / "pipe";
    // An assertion, because without the pipe its path would simply be missing, and the pipe case
    // below would get its 53 for the wrong reason.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The system has different reasons for these failures, such as a path component that is no
    // folder in the last case, but readFile reports each of them as 53.
    const struct {
        const char* name;
        fs::path path;
    } kCases[] = {
        {"missing", tmp.path() / "none.xml"},
        {"a folder", tmp.path()},
        {"a pipe no one writes", pipe},
        {"below a file", tmp.path() / "a.xml" / "b.xml"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumber([&] { os::readFile(c.path); }), 53);
    }
    os::FileStamp stamp;
    // This form of readFile also fills in the stamp. It must equal the one fileStamp takes by
    // name, as nothing changed the file in between.
    EXPECT_EQ(os::readFile(tmp.path() / "a.xml", stamp), "<a/>");
    EXPECT_EQ(std::optional<os::FileStamp>(stamp), os::fileStamp(tmp.path() / "a.xml")) << "the stamp of what was read";
    EXPECT_FALSE(os::fileStamp(tmp.path())) << "a folder has no stamp";
    EXPECT_FALSE(os::fileStamp(pipe)) << "nor has a pipe";
}

TEST(Files, AFileThatCannotBeReadIsNamedWithItsReason) {
    os::test::TempFolder tmp;
    const auto unreadable = unreadableFile(tmp);
    // Skips the whole test, since the "unreadable" row and the copy below both need such a file.
    if (!unreadable)
        GTEST_SKIP() << "no file here that this user cannot read";
    const fs::path to = tmp.path() / "copy.xml";
    // requireReadable tells more than readFile does: a folder is 75 with its own text here, while
    // readFile gives 53 for it. Each description ends with the path, so the user sees which file
    // was meant.
    const struct {
        const char* name;
        fs::path path;
        long number;
        std::string description;
    } kCases[] = {
        {"missing", tmp.path() / "none.xml", 53, "File not found: " + (tmp.path() / "none.xml").string()},
        {"a folder", tmp.path(), 75, "Is a directory: " + tmp.path().string()},
        {"unreadable", *unreadable, 70, "Permission denied: " + unreadable->string()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto error = com::trap([&] { os::requireReadable(c.path); });
        // The error is dereferenced next, so the test has to stop here if nothing was raised.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), c.number);
        EXPECT_EQ(error->description(), c.description);
    }
    // A copy from it names the source the caller gave, not the copy it would have made.
    const auto copied = com::trap([&] { os::copyFile(*unreadable, to, true); });
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->description(), "Permission denied: " + unreadable->string());
    // The source failed, so not even an empty target may be left behind.
    EXPECT_FALSE(fs::exists(to));
    os::requireReadable(tmp.write("plain.xml", "<A/>"));
}

// A file to load is looked at through its one open: a pipe swapped in at its name, or a link
// another user may have placed, is no file to read, refused at once instead of waited on.
TEST(Files, AFileToLoadThatIsAPipeOrAnothersLinkIsNotFoundWithoutWaiting) {
    os::test::TempFolder tmp;
    const fs::path shared = tmp.path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    // A readable file, so following the link would succeed; a refusal below can only come from the
    // link itself and the folder it lies in.
    const fs::path target = tmp.write("target.xml", "<A/>");
    const fs::path pipe = shared / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const fs::path link = shared / "link.xml";
    fs::create_symlink(target, link);
    // The test's own bound in real time: an open that waits on the pipe would never come back.
    ::alarm(20);
    // Both must look exactly like a missing file, in number and in text, and KeptFile has to
    // refuse them already in its constructor.
    for (const fs::path& path : {pipe, link}) {
        SCOPED_TRACE(path.filename().string());
        const auto required = com::trap([&] { os::requireReadable(path); });
        ASSERT_TRUE(required);
        EXPECT_EQ(required->number(), com::err::FileNotFound);
        EXPECT_EQ(required->description(), "File not found: " + path.string());
        EXPECT_EQ(errorNumber([&] { os::KeptFile kept(path); }), com::err::FileNotFound);
    }
    ::alarm(0);
    // A link of the user's own folder is the user's: followed.
    const fs::path own = tmp.path() / "own.xml";
    // Same target as the refused link, but placed outside the folder that was opened to all users:
    // the place of the link decides, not what it points to.
    fs::create_symlink(target, own);
    os::requireReadable(own);
    EXPECT_EQ(os::KeptFile(own).readAll(), "<A/>");
}

TEST(Files, ReadWriteAppendAndDeleteWholeFiles) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.path() / "data.bin";
    // The length is given because the text holds a zero byte: without it the string would end
    // after "a". The zero, the CR LF pair and 0xFF would each reveal a text conversion on the way
    // to disk or back.
    const std::string bytes("a\0b\r\n\xFF", 6);
    os::writeFile(file, bytes);
    EXPECT_EQ(os::readFile(file), bytes);
    // Five bytes over six: if the old content were not cut off, its last byte would still follow
    // "short".
    os::writeFile(file, "short");
    EXPECT_EQ(os::readFile(file), "short");
    os::writeFile(file, "");
    EXPECT_EQ(os::readFile(file), "");

    const fs::path log = tmp.path() / "trace.txt";
    // The first append creates the file. appendLine ends its text with CR LF, so the empty line
    // adds just those two bytes, while appendText adds only what it is given, and nothing for an
    // empty text.
    os::appendLine(log, "first");
    os::appendLine(log, "");
    os::appendLine(log, "third");
    os::appendText(log, "\r\nno line end");
    os::appendText(log, "");
    EXPECT_EQ(os::readFile(log), "first\r\n\r\nthird\r\n\r\nno line end");

    os::deleteFile(log);
    EXPECT_FALSE(os::fileExists(log));
    // Deleting a file that is already gone is reported, not passed over in silence.
    EXPECT_EQ(errorNumber([&] { os::deleteFile(log); }), 53);
    EXPECT_EQ(errorNumber([&] { os::readFile(log); }), 53);
    EXPECT_EQ(errorNumber([&] { os::writeFile(tmp.path() / "none" / "x", "x"); }), 76);
    // On Linux this device opens normally and fails on writing for lack of space, so the error
    // shows up only if the result of the write itself is checked.
    EXPECT_EQ(errorNumber([&] { os::writeFile("/dev/full", "x"); }), 75) << "a device with no room left";
    EXPECT_EQ(errorNumber([&] { os::appendLine(tmp.path() / "none" / "x", "x"); }), 76);
    EXPECT_EQ(errorNumber([&] { os::appendText(tmp.path() / "none" / "x", "x"); }), 76);
}

TEST(Files, LastModifiedIsTheLocalTimeOfTheLastChange) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("a.txt", "x");
    // std::tm counts years from 1900 and months from 0, so tm_mon 2 is March. With tm_isdst at -1,
    // mktime works out daylight saving itself.
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    // The file clock may count from another epoch than the system clock, hence the conversion. As
    // mktime read the fields as local time, the same digits must come back in whatever time zone
    // the test runs.
    fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
    EXPECT_EQ(os::lastModified(file).toIso8601(), "2021-03-04T05:06:07");
    EXPECT_EQ(errorNumber([&] { os::lastModified(tmp.path() / "none"); }), 53);
}

} // namespace

namespace {

TEST(Files, AKeptFileRefusesWritersUntilItIsClosed) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("kept.xml", "old");
    {
        // The file is held for as long as this object lives, so the block around it sets how long
        // writers are refused.
        const os::KeptFile kept(file);
        EXPECT_EQ(errorNumber([&] { os::writeSharedFile(file, "new"); }), com::err::PermissionDenied);
        EXPECT_EQ(os::readFile(file), "old") << "a refused writer truncates nothing";
        const os::KeptFile second(file);
        EXPECT_EQ(second.readAll(), "old") << "readers share the file";
    }
    // Both keepers are gone with the block, and the same write that was refused above now goes
    // through.
    os::writeSharedFile(file, "new");
    EXPECT_EQ(os::readFile(file), "new");
    EXPECT_EQ(errorNumber([&] { os::KeptFile missing(tmp.path() / "none.xml"); }), com::err::FileNotFound);
}

// Every road that reads a file whole refuses one beyond the bound by the size the open file
// gives, before reading: a sparse file of 64 GB costs no disk and would take all memory to read
// (the test process survives it only when nothing allocates its size). A file at the bound is read.
// The approval of a shared write is asked with the file's exclusive lock held: no other writer
// gets in between the check and the write. What the name holds when asked is what is weighed; a
// file that takes a free name while it is weighed is weighed in its turn, never written over
// unasked; a refusal leaves the file as it was.
TEST(Files, ASharedWriteIsApprovedWithTheFileLockedAndNeverOverAFileItWasNotAskedAbout) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("held.xml", "old");
    // A null result means that no file may exist under the name afterwards.
    struct Case {
        const char* what;
        bool exists;
        bool approve;
        const char* result;
    };
    const Case cases[] = {
        {"an existing file, approved", true, true, "ours"},
        {"an existing file, refused", true, false, "old"},
        {"a free name, approved", false, true, "ours"},
        {"a free name, refused", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the name up anew for each row, because an approved row leaves "ours" behind.
        // Removing a file that is not there is no error.
        if (c.exists)
            os::writeFile(file, "old");
        else
            fs::remove(file);
        std::vector<std::optional<os::FileIdentity>> asked;
        // The approval gets the identity of the file now at the name, or nothing when the name is
        // free. The call returns an identity only if the write was approved.
        const auto written = os::writeSharedFile(file, "ours", [&](const std::optional<os::FileIdentity>& now) {
            asked.push_back(now);
            // Only an existing file can be locked while the question is open, so the attempts by a
            // second writer and a keeper are made for that case alone.
            if (now) {
                EXPECT_EQ(errorNumber([&] { os::writeSharedFile(file, "theirs"); }), com::err::PermissionDenied)
                    << "another writer waits for the approval";
                EXPECT_EQ(errorNumber([&] { os::KeptFile keeper(file); }), com::err::PermissionDenied);
            }
            return c.approve;
        });
        // One question per write when nothing interferes; it is an assertion because asked[0] is
        // read next.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].has_value(), c.exists);
        EXPECT_EQ(written.has_value(), c.approve);
        if (c.result) {
            EXPECT_EQ(os::readFile(file), c.result);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        if (written) {
            EXPECT_EQ(written, os::fileIdentity(file)) << "the identity of the file as written";
        }
    }

    // Another program takes the free name while the approval is weighed: its file is weighed next.
    fs::remove(file);
    std::vector<bool> asked;
    // The first question comes for a free name: the callback puts "theirs" there and approves. The
    // approval no longer fits what the name holds, so a second question follows, now with a file,
    // and is refused. That gives false, true in asked and no identity in written.
    const auto written = os::writeSharedFile(file, "ours", [&](const std::optional<os::FileIdentity>& now) {
        asked.push_back(now.has_value());
        if (!now)
            os::writeFile(file, "theirs");
        return !now;
    });
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_FALSE(written);
    EXPECT_EQ(os::readFile(file), "theirs") << "the file that appeared is not written over unasked";
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "no temporary is left";
}

TEST(Files, AFileBeyondTheBoundIsRefusedBeforeItIsReadByEveryReadingRoad) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("big.xml", "");
    const fs::path copy = tmp.path() / "copy.xml";
    // The lambdas capture the paths by reference and run later, so one table serves both sizes set
    // in the loop below.
    const struct {
        const char* name;
        std::function<void()> read;
    } roads[] = {
        {"readFile", [&] { os::readFile(file); }},
        {"readFile with its stamp", [&] { os::FileStamp stamp; os::readFile(file, stamp); }},
        {"copyFile", [&] { os::copyFile(file, copy, true); }},
        {"KeptFile", [&] { os::KeptFile(file).readAll(); }},
    };
    const std::string refusal =
        "The file '" + file.string() + "' is larger than 64 MB, the most a document may be.";
    // One byte over the bound is the smallest size refused; the other is 64 times 2^30 bytes. The
    // shift needs the wide type, as the value does not fit a 32-bit int.
    for (const std::uintmax_t size : {os::kMostFileBytes + 1, std::uintmax_t{64} << 30}) {
        fs::resize_file(file, size);
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", " + std::to_string(size) + " bytes");
            // Only com::Error is caught, so running out of memory would fail the test instead of
            // passing for a refusal.
            std::optional<com::Error> failure;
            try {
                road.read();
            } catch (const com::Error& e) {
                failure = e;
            }
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->number(), com::err::PathFileAccessError);
            EXPECT_EQ(failure->description(), refusal);
        }
    }
    EXPECT_FALSE(fs::exists(copy));
    // Cut back to exactly the bound, which still counts as allowed: the limit is inclusive for
    // readFile and KeptFile alike.
    fs::resize_file(file, os::kMostFileBytes);
    EXPECT_EQ(os::readFile(file).size(), os::kMostFileBytes);
    EXPECT_EQ(os::KeptFile(file).readAll().size(), os::kMostFileBytes);
}

TEST(Files, AReadOnlyFileRefusesWritersAndMovesKeepTheirTarget) {
    os::test::TempFolder tmp;
    const fs::path file = tmp.write("a.xml", "a");
    // A read-only file answers a writer with PathFileAccessError, unlike a file held by a
    // KeptFile, which answers with PermissionDenied.
    os::setReadOnlyFile(file, true);
    EXPECT_TRUE(os::isReadOnlyFile(file));
    EXPECT_EQ(errorNumber([&] { os::writeSharedFile(file, "b"); }), com::err::PathFileAccessError);
    os::setReadOnlyFile(file, false);
    EXPECT_FALSE(os::isReadOnlyFile(file));
    os::writeSharedFile(tmp.path() / "new.xml", "n");
    EXPECT_EQ(os::readFile(tmp.path() / "new.xml"), "n");

    // moveFile does not replace an existing target. The source stays where it was, which the next
    // move depends on.
    EXPECT_EQ(errorNumber([&] { os::moveFile(file, tmp.path() / "new.xml"); }), com::err::FileAlreadyExists);
    os::moveFile(file, tmp.path() / "a.old");
    EXPECT_FALSE(os::fileExists(file));
    EXPECT_EQ(os::readFile(tmp.path() / "a.old"), "a");
    EXPECT_EQ(errorNumber([&] { os::moveFile(file, tmp.path() / "b.old"); }), com::err::FileNotFound);
}

TEST(Files, NativeLanguageNamesGoByThePrimaryLanguage) {
    // The low ten bits of a language identifier hold the primary language: 1033 is 1024 + 9 and so
    // gives the same name as 9. 1023 has all ten bits set and no name, which yields an empty text
    // instead of an error.
    EXPECT_EQ(os::nativeLanguageName(9), "English");
    EXPECT_EQ(os::nativeLanguageName(1033), "English");
    EXPECT_EQ(os::nativeLanguageName(1031), "Deutsch");
    EXPECT_EQ(os::nativeLanguageName(1036), "fran\u00E7ais");
    EXPECT_EQ(os::nativeLanguageName(1023), "");
}

} // namespace
