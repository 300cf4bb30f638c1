/*
 * Exercises the file system object against real files: wildcard matching, folder creation, copying
 * and deletion. The wildcard cases call the static matcher directly. The other tests arrange files
 * below the test environment's folder, call the object with backslash paths in varying case, then
 * check the disk through std::filesystem or the folder helper, so the object's own lookup is not
 * the only witness. Expected failures are turned into error numbers and compared with the com::err
 * constants.
 */
#include "os/DiskFileSystemObject.h"

#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

long errorNumber(const std::function<void()>& step) {
    // An empty result from the trap means the step raised nothing and is reported as 0, so a step
    // that unexpectedly succeeds fails the comparison with the expected error.
    auto error = com::trap(step);
    return error ? error->number() : 0;
}

// Clears the write bit for owner, group and others alike and leaves the other permissions as they
// were.
void makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Paths as the setup programs compose them: the temporary folder, then "\" parts in any case.
class FileSystemObjectTest : public ::testing::Test {
protected:
    // Plain concatenation adds no separator, so the part must begin with a backslash; file() is
    // the opposite, since a leading slash there would make the path absolute and drop the folder.
    std::string text(std::string_view windowsPart) const { return testenv::folder().path().string() + std::string(windowsPart); }
    fs::path file(const fs::path& relative) const { return testenv::folder().path() / relative; }

    os::DiskFileSystemObject fso;
};

// Two rows need care: "\xC3\xA4" is two UTF-8 bytes but one character, so a single "?" must cover
// it. For "abcabd" against "*abd", the star first tries nothing, fails at "c" against "d", and
// must grow to "abc" before the rest fits.
TEST(FileSystemObjectWildcard, MatchesAsWindowsNamesDo) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"ServiceEntries.xml", "ServiceEntries*.xml", true},  {"ServiceEntriesOld.xml", "ServiceEntries*.xml", true},
        {"serviceentries.XML", "ServiceEntries*.xml", true},  {"ServiceEntries.xml.bak", "ServiceEntries*.xml", false},
        {"Service.xml", "ServiceEntries*.xml", false},        {"a.xml", "?.xml", true},
        {"ab.xml", "?.xml", false},                           {"\xC3\xA4.xml", "?.xml", true},
        {"x", "*", true},                                     {"abcabd", "*abd", true},
        {"abc", "a*b*c*d", false},                            {"ServiceEntries.xml", "ServiceEntries.xml", true},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, as all cases share one assertion.
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(os::DiskFileSystemObject::matchesWildcard(c.name, c.pattern), c.matches);
    }
}

TEST_F(FileSystemObjectTest, CreateFolderMakesOneLevelOnly) {
    fso.CreateFolder(text("\\ZEB"));
    EXPECT_TRUE(fso.FolderExists(text("\\zeb")));
    EXPECT_EQ(errorNumber([&] { fso.CreateFolder(text("\\ZEB")); }), com::err::FileAlreadyExists);
    // Fails because the parent ZEB\Tavra does not exist yet; only the last level may be new.
    EXPECT_EQ(errorNumber([&] { fso.CreateFolder(text("\\ZEB\\Tavra\\Kestrin DTM")); }), com::err::PathNotFound);
    fso.CreateFolder(text("\\zeb\\Tavra"));
    // Looks with the exact spelling "ZEB", so creating a second folder "zeb" on a case-sensitive
    // disk would be caught.
    EXPECT_TRUE(fs::is_directory(file("ZEB/Tavra")));
    EXPECT_FALSE(fso.FileExists(text("\\ZEB\\Tavra")));
    EXPECT_FALSE(fso.FolderExists(""));
    EXPECT_FALSE(fso.FileExists(""));
}

TEST_F(FileSystemObjectTest, CopyWithAWildcardCopiesEveryMatchIntoTheFolder) {
    testenv::folder().write("xml/ServiceEntries.xml", "new");
    testenv::folder().write("xml/ServiceEntriesOld.xml", "old");
    testenv::folder().write("xml/Other.xml", "other");
    // This older copy must be overwritten by "old", because the call passes true for overwriting.
    testenv::folder().write("data/ServiceEntriesOld.xml", "kept?");
    fso.CopyFile(text("\\XML\\ServiceEntries*.xml"), text("\\Data\\"), true);
    EXPECT_EQ(testenv::folder().read(file("data/ServiceEntries.xml")), "new");
    EXPECT_EQ(testenv::folder().read(file("data/ServiceEntriesOld.xml")), "old");
    EXPECT_FALSE(fs::exists(file("data/Other.xml")));
    EXPECT_TRUE(fso.anyFileMatches(text("\\xml\\ServiceEntries*.xml")));
    EXPECT_FALSE(fso.anyFileMatches(text("\\xml\\Nothing*.xml")));
    // A missing folder counts as no match here, not as an error.
    EXPECT_FALSE(fso.anyFileMatches(text("\\missing\\ServiceEntries*.xml")));
}

TEST_F(FileSystemObjectTest, CopyFailsAsTheScriptingRuntimeDoes) {
    testenv::folder().write("xml/ServiceEntries.xml", "new");
    const fs::path target = testenv::folder().write("data/ServiceEntries.xml", "old");
    EXPECT_EQ(errorNumber([&] { fso.CopyFile(text("\\xml\\None*.xml"), text("\\data\\"), true); }),
              com::err::FileNotFound);
    EXPECT_EQ(errorNumber([&] { fso.CopyFile(text("\\xml\\ServiceEntries*.xml"), text("\\nowhere\\"), true); }),
              com::err::PathNotFound);
    EXPECT_EQ(errorNumber([&] { fso.CopyFile(text("\\xml\\ServiceEntries*.xml"), text("\\data\\"), false); }),
              com::err::FileAlreadyExists);
    // Done only after the overwrite=false check, so that refusal comes from the flag and this one
    // from the file's permissions.
    makeReadOnly(target);
    EXPECT_EQ(errorNumber([&] { fso.CopyFile(text("\\xml\\ServiceEntries*.xml"), text("\\data\\"), true); }),
              com::err::PermissionDenied);
    EXPECT_EQ(testenv::folder().read(target), "old");
}

TEST_F(FileSystemObjectTest, ForcedDeletionRemovesReadOnlyMatchesToo) {
    const fs::path marker = testenv::folder().write("data/ServiceEntries.xml", "a");
    testenv::folder().write("data/ServiceEntriesOld.xml", "b");
    testenv::folder().write("data/Keep.xml", "c");
    makeReadOnly(marker);
    EXPECT_EQ(errorNumber([&] { fso.DeleteFile(text("\\data\\ServiceEntries*.xml"), false); }),
              com::err::PermissionDenied);
    // Only the read-only file is checked; whether the writable match survives the failed call is
    // left open.
    EXPECT_TRUE(fs::exists(marker));
    fso.DeleteFile(text("\\DATA\\ServiceEntries*.xml"), true);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(file("data/ServiceEntriesOld.xml")));
    EXPECT_TRUE(fs::exists(file("data/Keep.xml")));
    // Keep.xml does not fit the pattern, so nothing matches any more, and that is an error even
    // when forced.
    EXPECT_EQ(errorNumber([&] { fso.DeleteFile(text("\\data\\ServiceEntries*.xml"), true); }), com::err::FileNotFound);
    fso.DeleteFile(text("\\data\\keep.xml"), true);
    EXPECT_TRUE(fso.FolderExists(text("\\data")));
    EXPECT_FALSE(fso.FileExists(text("\\data\\Keep.xml")));
}

} // namespace
