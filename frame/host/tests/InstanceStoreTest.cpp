#include "frame/host/InstanceStore.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/WriteFaults.h"
#include "plinth/PropertyBag.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgId = "InstanceStoreTest.Dtm";
constexpr const char* kTag = "TT-101";

plinth::PropertyBag bagOf(const std::string& dataSet) {
    plinth::PropertyBag bag;
    bag.WriteProperty("DtmDataSet", dataSet);
    return bag;
}

} // namespace

// One store saves an instance, something happens to its folder or files behind it, and the
// same store saves again: the new file is written whole, or the old one stays whole and the
// failure is raised.
TEST(InstanceStoreTest, ASaveWritesTheWholeFileOrKeepsTheOldOneWhole) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& project, const fs::path& file)> behind;
        std::optional<long> error; // nothing when the second save succeeds
        bool keepsTheOldFile = false;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, std::nullopt},
        {"the file was removed", [](const fs::path&, const fs::path& file) { fs::remove(file); }, std::nullopt},
        {"the project folder was removed", [](const fs::path& project, const fs::path&) { fs::remove_all(project); },
         std::nullopt},
        {"the folders above it were removed",
         [](const fs::path& project, const fs::path&) { fs::remove_all(project.parent_path()); }, std::nullopt},
        {"the rename over the old file is refused",
         [](const fs::path&, const fs::path&) { os::WriteFaults::failAt(os::WriteFaults::Step::Rename, 1, EXDEV); },
         com::err::PathFileAccessError, true},
        {"the disk fills half-way",
         [](const fs::path&, const fs::path&) { os::WriteFaults::limitFileSize(40); }, com::err::PathFileAccessError,
         true},
        {"a file holds the project folder's name",
         [](const fs::path& project, const fs::path&) {
             fs::remove_all(project);
             os::writeFile(project, "not a folder");
         },
         com::err::PathNotFound},
    };
    const auto first = bagOf("<DataSet value=\"1\"/>");
    const auto second = bagOf("<DataSet value=\"2\"/>");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = testenv::folder().path() / std::to_string(++index) / "plant" / "project";
        const frame::InstanceStore store(project);
        const fs::path file = store.fileOf(kTag);
        store.save(kTag, kProgId, first);
        c.behind(project, file);

        const auto failure = com::trap([&] { store.save(kTag, kProgId, second); });
        EXPECT_EQ(failure ? std::optional<long>(failure->number()) : std::nullopt, c.error);
        os::WriteFaults::clear();
        if (c.keepsTheOldFile) {
            EXPECT_EQ(os::readFile(file), frame::InstanceStore::instanceText(kTag, kProgId, first));
            EXPECT_EQ(os::filesOfFolder(project), std::vector<fs::path>{file}) << "no temporary is left";
        }
        if (c.error)
            continue;
        EXPECT_EQ(os::readFile(file), frame::InstanceStore::instanceText(kTag, kProgId, second));
        EXPECT_FALSE(os::fileExists(file.string() + ".new"));
    }
}

// Two programs open one instance: each has its own store on the project folder. What the other
// stored after this store read the file is never overwritten: a save with a data set of its own is
// refused naming the file, one with nothing new keeps the other's file without a word.
TEST(InstanceStoreTest, ASaveNeverOverwritesWhatAnotherProgramStoredSinceTheRead) {
    struct Case {
        const char* what;
        bool storedBefore;                              // the file is there when this store reads it
        std::function<void(const frame::InstanceStore& other)> other; // between the read and the save
        bool changed;                                   // this store saves a data set of its own
        bool refused;
        const char* held; // the data set the file holds afterwards
    };
    const auto otherSaves = [](const frame::InstanceStore& other) {
        other.load(kTag);
        other.save(kTag, kProgId, bagOf("<DataSet by=\"other\"/>"));
    };
    const Case cases[] = {
        {"nobody else saved", true, [](const frame::InstanceStore&) {}, true, false, "mine"},
        {"the other saved", true, otherSaves, true, true, "other"},
        {"the other saved, nothing new here", true, otherSaves, false, false, "other"},
        {"the other made the file this store found absent", false, otherSaves, true, true, "other"},
        {"the other removed the file", true, [&](const frame::InstanceStore& other) { fs::remove(other.fileOf(kTag)); },
         true, false, "mine"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = testenv::folder().path() / ("run" + std::to_string(++index));
        const frame::InstanceStore first(project);
        if (c.storedBefore)
            first.save(kTag, kProgId, bagOf("<DataSet by=\"first\"/>"));
        const frame::InstanceStore mine(project);
        const frame::InstanceStore other(project);
        const auto read = mine.load(kTag);
        c.other(other);
        const auto bag = c.changed ? bagOf("<DataSet by=\"mine\"/>") : read.value_or(plinth::PropertyBag());
        const auto failure = com::trap([&] { mine.save(kTag, kProgId, bag); });
        EXPECT_EQ(failure.has_value(), c.refused);
        if (failure) {
            EXPECT_NE(failure->description().find(mine.fileOf(kTag).string()), std::string::npos) << failure->description();
            // What was not kept is named: a property that is no data set by its name, one never read as a whole.
            const std::string unkept = c.storedBefore ? " Not kept: DtmDataSet." : " Not kept: the whole DtmDataSet.";
            EXPECT_TRUE(failure->description().ends_with(unkept)) << failure->description();
        }
        const auto held = frame::InstanceStore(project).load(kTag);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->ReadProperty("DtmDataSet"), "<DataSet by=\"" + std::string(c.held) + "\"/>");
        // Read again, the other's file is this store's to change.
        mine.load(kTag);
        EXPECT_FALSE(com::trap([&] { mine.save(kTag, kProgId, bagOf("<DataSet by=\"again\"/>")); }));
    }
}
