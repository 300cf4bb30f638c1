#include "frame/host/InstanceStore.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/KeptFile.h"
#include "os/WriteFaults.h"
#include "plinth/PropertyBag.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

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
            // Only values a user gave are named as not kept, never a property: this bag holds none.
            EXPECT_TRUE(failure->description().ends_with("it was not overwritten.")) << failure->description();
        }
        const auto held = frame::InstanceStore(project).load(kTag);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->ReadProperty("DtmDataSet"), "<DataSet by=\"" + std::string(c.held) + "\"/>");
        // Read again, the other's file is this store's to change.
        mine.load(kTag);
        EXPECT_FALSE(com::trap([&] { mine.save(kTag, kProgId, bagOf("<DataSet by=\"again\"/>")); }));
    }
}

// A store that read its instance saves a changed data set, and something stands in its way: the
// save is refused whatever stands there, and the refusal names the file, says the cause in the
// system's words and what of the data set it did not keep. A link, a pipe or a folder at the name
// is never followed or written into; the file as it was stays.
TEST(InstanceStoreTest, ARefusedSaveSaysItsCauseAndWhatItDidNotKeep) {
    struct Case {
        const char* what;
        // Puts the obstacle in place; what it hands back lives until the save is over.
        std::function<std::shared_ptr<void>(const fs::path& file, const fs::path& outside)> obstacle;
        const char* cause;
        bool fileStays; // the file holds what the store read
    };
    const auto fault = [](os::WriteFaults::Step step, int error) {
        return [=](const fs::path&, const fs::path&) {
            os::WriteFaults::failAt(step, 1, error);
            return std::shared_ptr<void>();
        };
    };
    const auto replacedBy = [](std::function<void(const fs::path&, const fs::path&)> make) {
        return [=](const fs::path& file, const fs::path& outside) {
            fs::rename(file, outside);
            make(file, outside);
            return std::shared_ptr<void>();
        };
    };
    const Case cases[] = {
        {"another program holds the file",
         [](const fs::path& file, const fs::path&) { return std::shared_ptr<void>(std::make_shared<os::KeptFile>(file)); },
         "The file %1 is held by another program; it was not overwritten.", true},
        {"a full disk", fault(os::WriteFaults::Step::Write, ENOSPC),
         "The file %1 could not be written: No space left on device.", true},
        {"a read-only file system", fault(os::WriteFaults::Step::Create, EROFS),
         "The file %1 could not be written: Read-only file system.", true},
        {"a link to a file outside the project",
         replacedBy([](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); }),
         "%1 is a symbolic link, not a regular file; nothing was written there.", false},
        {"a link to nothing",
         replacedBy([](const fs::path& file, const fs::path&) { fs::create_symlink(file.string() + ".none", file); }),
         "%1 is a symbolic link to nothing, not a regular file; nothing was written there.", false},
        {"a named pipe", replacedBy([](const fs::path& file, const fs::path&) { ::mkfifo(file.c_str(), 0600); }),
         "%1 is a named pipe, not a regular file; nothing was written there.", false},
        {"a folder", replacedBy([](const fs::path& file, const fs::path&) { fs::create_directory(file); }),
         "%1 is a folder, not a regular file; nothing was written there.", false},
    };
    const auto read = bagOf("<DtmDataSet><Variable name=\"MESSAGE\" value=\"read\"/></DtmDataSet>");
    const auto changed = bagOf("<DtmDataSet><Variable name=\"MESSAGE\" value=\"mine\"/></DtmDataSet>");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = testenv::folder().path() / ("cause" + std::to_string(++index));
        const fs::path outside = testenv::folder().path() / ("outside" + std::to_string(index) + ".xml");
        frame::InstanceStore(project).save(kTag, kProgId, read);
        const frame::InstanceStore store(project);
        const fs::path file = store.fileOf(kTag);
        ASSERT_TRUE(store.load(kTag));
        const std::string before = os::readFile(file);
        {
            const auto obstacle = c.obstacle(file, outside);
            const auto failure = com::trap([&] { store.save(kTag, kProgId, changed); });
            os::WriteFaults::clear();
            ASSERT_TRUE(failure);
            std::string cause = c.cause;
            cause.replace(cause.find("%1"), 2, file.string());
            EXPECT_EQ(failure->description(), cause);
        }
        if (c.fileStays) {
            EXPECT_EQ(os::readFile(file), before);
        } else {
            EXPECT_EQ(os::readFile(outside), before) << "nothing was written through the name";
        }
        for (const auto& entry : fs::directory_iterator(project))
            EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "a temporary is left";
    }
}

// A save of the text the file holds, as this store read it, has nothing to write: a full disk
// refuses no save that would change nothing.
TEST(InstanceStoreTest, ASaveOfWhatTheFileHoldsWritesNothing) {
    const fs::path project = testenv::folder().path() / "unchanged";
    const auto bag = bagOf("<DataSet value=\"1\"/>");
    frame::InstanceStore(project).save(kTag, kProgId, bag);
    const frame::InstanceStore store(project);
    const auto read = store.load(kTag);
    ASSERT_TRUE(read);
    os::WriteFaults::failAt(os::WriteFaults::Step::Create, 1, ENOSPC);
    EXPECT_FALSE(com::trap([&] { store.save(kTag, kProgId, *read); }));
    EXPECT_EQ(os::WriteFaults::next(os::WriteFaults::Step::Create), ENOSPC) << "no temporary was made";
}

namespace {

// A data set as the DTM stores it, of text values "NAME", "value" in this order.
std::string dataSetOf(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                       "<DataSet><DtmParameter><Variables name='Persistent'>";
    for (const auto& [name, value] : values)
        text += "<fdt:DtmVariable fdt:name='" + name +
                "'><fdt:Value><fdt:Variant fdt:dataType='ascii'><fdt:StringData fdt:string='" + value +
                "'/></fdt:Variant></fdt:Value></fdt:DtmVariable>";
    return text + "</Variables></DtmParameter></DataSet></FDT>";
}

// One instance's data set: the device's running clock and count of changes with their record of
// origins, a message the record gives as read (as it does of one read, and of one entered and
// written to the device, which the device's answer gave back), and a comment only a user gives.
struct Instance {
    const char* clock = "00:00:00.100";
    const char* counter = "10";
    const char* comment = "as read";
    const char* counterType = "4"; // the record's entry of the counter, as it was read
    const char* message = "AS READ";
    const char* messageEntry = "r|10|24|MESSAGE";
    // Entries of values the data set does not store (process values a read gave), as a DTM that
    // read them records them.
    const char* unstoredEntries = "";

    plinth::PropertyBag bag() const {
        const std::string record = std::string("o1;r|7|3|CURRENT_TIME_OF_DAY;r|") + counterType +
                                   "|4|CONFIG_CHANGE_COUNTER;" + messageEntry + unstoredEntries;
        return bagOf(dataSetOf({{"CURRENT_TIME_OF_DAY", clock},
                                {"CONFIG_CHANGE_COUNTER", counter},
                                {"MESSAGE", message},
                                {"ZEB_COMMENT", comment},
                                {"ZEB_VALUE_ORIGINS", record}}));
    }
};

const frame::DataSetChanges::DeviceGiven kReadHere{"MESSAGE"};

const frame::DataSetChanges::DeviceGiven kDeviceGiven{"CURRENT_TIME_OF_DAY", "CONFIG_CHANGE_COUNTER"};

// A project folder of the name below the test's folder, holding the instance as first stored.
fs::path storedProject(const std::string& name) {
    const fs::path project = testenv::folder().path() / name;
    frame::InstanceStore(project).save(kTag, kProgId, Instance{}.bag());
    return project;
}

} // namespace

// Two programs open one instance and both store it. What the device gives at every read (the
// running clock, the count of changes, their record) is nobody's work: a data set that holds
// nothing else is not written over the other's file and refuses nothing; the other's new clock
// needs no keeping; a refusal names only the comment a user gave, never the clock or the record.
// A value this run read and left as read is no work of its either; one it wrote to the device is,
// though the device's answer made its record say read, and so is the other program's.
TEST(InstanceStoreTest, WhatTheDeviceGivesAtEveryReadIsNoWorkToKeepOrToRefuse) {
    struct Case {
        const char* what;
        std::optional<Instance> other; // what the other program stored after this one read
        Instance mine;
        const char* refusal; // the refusal's end; nothing when none
        const char* held;    // whose comment the file holds after it: "mine", "other" or "as read"
        const char* clock;   // and whose clock
        const char* message = "AS READ"; // and whose message
        frame::DataSetChanges::DeviceGiven readHere{};
    };
    const Instance otherClock{.clock = "00:00:00.200", .counter = "11", .comment = "as read", .counterType = "7"};
    const Instance otherComment{.clock = "00:00:00.200", .counter = "10", .comment = "other", .counterType = "4"};
    const Instance myClock{.clock = "00:00:00.300", .counter = "12", .comment = "as read", .counterType = "5"};
    const Instance myComment{.clock = "00:00:00.300", .counter = "10", .comment = "mine", .counterType = "4"};
    const Instance otherMessage{
        .clock = "00:00:00.200", .counter = "11", .comment = "as read", .counterType = "4", .message = "OTHER'S"};
    const Instance myMessage{
        .clock = "00:00:00.300", .counter = "12", .comment = "as read", .counterType = "4", .message = "MINE"};
    const Case cases[] = {
        {"nobody else stored; the clock ran here", std::nullopt, myClock, nullptr, "as read", "00:00:00.300"},
        {"the other's clock ran too", otherClock, myClock, nullptr, "as read", "00:00:00.200"},
        {"the other entered a comment; the clock ran here", otherComment, myClock, nullptr, "other", "00:00:00.200"},
        {"the other's clock ran; a comment entered here", otherClock, myComment, nullptr, "mine", "00:00:00.300"},
        {"both entered a comment", otherComment, myComment,
         "it was not overwritten. Not kept: ZEB_COMMENT = \"mine\".", "other", "00:00:00.200"},
        {"the other's clock ran; a message read here", otherClock, myMessage, nullptr, "as read", "00:00:00.200",
         "AS READ", kReadHere},
        {"the other's clock ran; a message written to the device here", otherClock, myMessage, nullptr, "as read",
         "00:00:00.300", "MINE"},
        {"the other wrote a message to its device; a comment entered here", otherMessage, myComment,
         "it was not overwritten. Not kept: ZEB_COMMENT = \"mine\".", "as read", "00:00:00.200", "OTHER'S"},
        {"the other wrote a message to its device; one read here", otherMessage, myMessage, nullptr, "as read",
         "00:00:00.200", "OTHER'S", kReadHere},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = storedProject("device" + std::to_string(++index));
        const frame::InstanceStore store(project);
        const frame::InstanceStore other(project);
        ASSERT_TRUE(store.load(kTag));
        if (c.other) {
            ASSERT_TRUE(other.load(kTag));
            other.save(kTag, kProgId, c.other->bag(), kDeviceGiven);
        }
        std::string notStored = "unset";
        const auto failure =
            com::trap([&] { notStored = store.save(kTag, kProgId, c.mine.bag(), kDeviceGiven, c.readHere); });
        EXPECT_EQ(failure.has_value(), c.refusal != nullptr);
        if (failure && c.refusal) {
            EXPECT_TRUE(failure->description().ends_with(c.refusal)) << failure->description();
        } else {
            EXPECT_EQ(notStored, "") << "nothing to tell";
        }
        const auto held = frame::InstanceStore(project).load(kTag);
        ASSERT_TRUE(held);
        const std::string dataSet = held->ReadProperty("DtmDataSet");
        EXPECT_NE(dataSet.find("fdt:name='ZEB_COMMENT'><fdt:Value><fdt:Variant fdt:dataType='ascii'><fdt:StringData "
                               "fdt:string='" + std::string(c.held) + "'"),
                  std::string::npos)
            << dataSet;
        EXPECT_NE(dataSet.find(std::string("fdt:string='") + c.clock + "'"), std::string::npos) << dataSet;
        EXPECT_NE(dataSet.find(std::string("fdt:string='") + c.message + "'"), std::string::npos) << dataSet;
    }
}

// One run read the device (its record names the process values it read, which the data set does
// not store) and saved; another opened the file, which drops those entries, and saved a message
// entered there. The first, told the message, saves its comment: its record's entries of values
// no data set holds are nobody's change, so the save holds the other's work and lands, again and
// again.
TEST(InstanceStoreTest, ARecordsEntriesOfValuesTheDataSetDoesNotHoldAreNoChange) {
    const fs::path project = storedProject("unstored");
    const frame::InstanceStore store(project);
    const frame::InstanceStore other(project);
    const char* processValues = ";r|4|4|PV;r|4|4|PV_CURR;r|9|1|EXT_FIELD_DEV_STATUS";
    ASSERT_TRUE(store.load(kTag));
    store.save(kTag, kProgId, Instance{.unstoredEntries = processValues}.bag(), kDeviceGiven);
    ASSERT_TRUE(other.load(kTag));
    other.save(kTag, kProgId, Instance{.message = "OTHERS", .messageEntry = "e|10|24|MESSAGE"}.bag(), kDeviceGiven);

    const Instance mine{.comment = "mine", .message = "OTHERS", .messageEntry = "e|10|24|MESSAGE",
                        .unstoredEntries = processValues};
    EXPECT_FALSE(com::trap([&] { store.save(kTag, kProgId, mine.bag(), kDeviceGiven); }));
    const auto held = frame::InstanceStore(project).load(kTag);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->ReadProperty("DtmDataSet"), mine.bag().ReadProperty("DtmDataSet"));

    ASSERT_TRUE(other.load(kTag));
    other.save(kTag, kProgId, Instance{.comment = "mine", .message = "OTHERS AGAIN", .messageEntry = "e|10|24|MESSAGE"}.bag(),
               kDeviceGiven);
    const Instance later{.comment = "mine again", .message = "OTHERS AGAIN", .messageEntry = "e|10|24|MESSAGE",
                         .unstoredEntries = processValues};
    EXPECT_FALSE(com::trap([&] { store.save(kTag, kProgId, later.bag(), kDeviceGiven); }));
    EXPECT_EQ(frame::InstanceStore(project).load(kTag)->ReadProperty("DtmDataSet"),
              later.bag().ReadProperty("DtmDataSet"));
}

// A project on media that cannot be written (read-only, full): a data set that holds only what
// the device gives at every read refuses nothing; the store answers why it was not stored, for
// the user to hear once, and the file stays. A comment entered there is refused, named alone.
TEST(InstanceStoreTest, AProjectThatCannotBeWrittenRefusesNoSaveOfTheDevicesValuesAlone) {
    struct Case {
        const char* what;
        os::WriteFaults::Step step;
        int error;
        const char* cause;
    };
    const Case cases[] = {
        {"a read-only file system", os::WriteFaults::Step::Create, EROFS,
         "The file %1 could not be written: Read-only file system."},
        {"a full disk", os::WriteFaults::Step::Write, ENOSPC,
         "The file %1 could not be written: No space left on device."},
    };
    const Instance myClock{.clock = "00:00:00.300", .counter = "12", .comment = "as read", .counterType = "5"};
    const Instance myComment{.clock = "00:00:00.300", .counter = "10", .comment = "mine", .counterType = "4"};
    const Instance myMessage{.clock = "00:00:00.300", .counter = "10", .counterType = "4", .message = "MINE"};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = storedProject("media" + std::to_string(++index));
        const frame::InstanceStore store(project);
        const fs::path file = store.fileOf(kTag);
        ASSERT_TRUE(store.load(kTag));
        const std::string before = os::readFile(file);
        std::string cause = c.cause;
        cause.replace(cause.find("%1"), 2, file.string());

        os::WriteFaults::failEvery(c.step, c.error);
        std::string notStored;
        EXPECT_FALSE(com::trap([&] { notStored = store.save(kTag, kProgId, myClock.bag(), kDeviceGiven); }));
        EXPECT_EQ(notStored, cause);
        EXPECT_FALSE(com::trap([&] { notStored = store.save(kTag, kProgId, myMessage.bag(), kDeviceGiven, {"MESSAGE"}); }));
        EXPECT_EQ(notStored, cause) << "a message read here";
        const auto failure = com::trap([&] { store.save(kTag, kProgId, myComment.bag(), kDeviceGiven); });
        const auto written = com::trap([&] { store.save(kTag, kProgId, myMessage.bag(), kDeviceGiven); });
        os::WriteFaults::clear();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), cause + " Not kept: ZEB_COMMENT = \"mine\".");
        ASSERT_TRUE(written) << "a message written to the device here is work";
        EXPECT_EQ(written->description(), cause + " Not kept: MESSAGE = \"MINE\".");
        EXPECT_EQ(os::readFile(file), before);
    }
}

// A run held inside its save (the file's lock kept) while this one saves: this one waits out the
// bound and is refused, naming the work it did not keep, as the file holds it now. A save that
// would keep nothing new is no refusal: two runs that store the same data set into a project that
// held none, and a save that meets a held file already holding its work.
TEST(InstanceStoreTest, ARefusalAlwaysNamesWhatWasNotKeptAndASaveOfNothingNewIsNone) {
    const fs::path project = storedProject("refusals");
    const frame::InstanceStore store(project);
    ASSERT_TRUE(store.load(kTag));
    const Instance mine{.comment = "mine"};
    {
        const os::KeptFile held(store.fileOf(kTag));
        const auto failure = com::trap([&] { store.save(kTag, kProgId, mine.bag(), kDeviceGiven); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), "The file " + store.fileOf(kTag).string() +
                                              " is held by another program; it was not overwritten. Not kept: "
                                              "ZEB_COMMENT = \"mine\".");
    }
    const frame::InstanceStore other(project);
    ASSERT_TRUE(other.load(kTag));
    other.save(kTag, kProgId, mine.bag(), kDeviceGiven);
    {
        const os::KeptFile held(store.fileOf(kTag));
        std::string notStored = "unset";
        EXPECT_FALSE(com::trap([&] { notStored = store.save(kTag, kProgId, mine.bag(), kDeviceGiven); }));
        EXPECT_EQ(notStored, "") << "the file holds the comment";
    }

    const fs::path fresh = testenv::folder().path() / "fresh";
    const frame::InstanceStore first(fresh);
    const frame::InstanceStore second(fresh);
    EXPECT_FALSE(first.load(kTag));
    EXPECT_FALSE(second.load(kTag));
    first.save(kTag, kProgId, mine.bag(), kDeviceGiven);
    std::string notStored = "unset";
    EXPECT_FALSE(com::trap([&] { notStored = second.save(kTag, kProgId, mine.bag(), kDeviceGiven); }));
    EXPECT_EQ(notStored, "");
    EXPECT_EQ(frame::InstanceStore(fresh).load(kTag)->ReadProperty("DtmDataSet"), mine.bag().ReadProperty("DtmDataSet"));
}

// A run that read the message from its device and left it so, and saves a comment over a file
// where another run entered a message meanwhile: the message read here is no work of this run's,
// but the other's entry is that run's, and is not written over.
TEST(InstanceStoreTest, AValueReadHereNeverUndoesAnotherRunsEntryOfIt) {
    const fs::path project = storedProject("readhere");
    const frame::InstanceStore slow(project);
    ASSERT_TRUE(slow.load(kTag));
    const frame::InstanceStore other(project);
    ASSERT_TRUE(other.load(kTag));
    const Instance entered{.message = "OTHERS", .messageEntry = "e|10|24|MESSAGE"};
    other.save(kTag, kProgId, entered.bag(), kDeviceGiven);

    const auto failure =
        com::trap([&] { slow.save(kTag, kProgId, Instance{.comment = "mine"}.bag(), kDeviceGiven, kReadHere); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->description().ends_with("it was not overwritten. Not kept: ZEB_COMMENT = \"mine\"."))
        << failure->description();
    EXPECT_EQ(frame::InstanceStore(project).load(kTag)->ReadProperty("DtmDataSet"),
              entered.bag().ReadProperty("DtmDataSet"));
}

// With the DTM's word on what its user gave in this run and it still holds, that alone is work,
// whether the store read a file or none exists yet: a new data set's own defaults, the DTM's marks
// and a value the device gave over an entry refuse nothing on media that cannot be written, and a
// refusal names the work alone.
TEST(InstanceStoreTest, TheDtmsWordOnItsWorkDecidesWhatARefusalNames) {
    const plinth::PropertyBag defaults = bagOf(dataSetOf({{"POLL_ADDR", "0"},
                                                          {"ZEB_DTM_REVISION", "5.2.1.0"},
                                                          {"ZEB_COMMENT", "No comment"},
                                                          {"MESSAGE", "SIMULATED HART DEVICE"},
                                                          {"ZEB_VALUE_ORIGINS", "o1;r|10|24|MESSAGE;"}}));
    const plinth::PropertyBag commented = bagOf(dataSetOf({{"POLL_ADDR", "0"},
                                                           {"ZEB_DTM_REVISION", "5.2.1.0"},
                                                           {"ZEB_COMMENT", "mine"},
                                                           {"MESSAGE", "SIMULATED HART DEVICE"},
                                                           {"ZEB_VALUE_ORIGINS", "o1;r|10|24|MESSAGE;"}}));
    const auto told = [](const frame::DataSetChanges::DeviceGiven& work) {
        return [work] { return frame::InstanceStore::DeviceValues{kDeviceGiven, {}, work}; };
    };
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a file read" : "no file yet");
        const fs::path project = testenv::folder().path() / (stored ? "read" : "none");
        if (stored)
            frame::InstanceStore(project).save(kTag, kProgId, Instance{}.bag());
        else
            fs::create_directories(project);
        const frame::InstanceStore store(project);
        EXPECT_EQ(store.load(kTag).has_value(), stored);
        const fs::path file = store.fileOf(kTag);
        const std::string cause = "The file " + file.string() + " could not be written: No space left on device.";

        os::WriteFaults::failEvery(os::WriteFaults::Step::Write, ENOSPC);
        std::string notStored;
        EXPECT_FALSE(com::trap([&] { notStored = store.save(kTag, kProgId, defaults, told({})); }));
        EXPECT_EQ(notStored, cause) << "nothing of the user's";
        // A value the DTM does not name is no work, however it differs from the file.
        EXPECT_FALSE(com::trap([&] { notStored = store.save(kTag, kProgId, commented, told({})); }));
        EXPECT_EQ(notStored, cause) << "the comment is no work the DTM names";
        const auto failure = com::trap([&] { store.save(kTag, kProgId, commented, told({"ZEB_COMMENT"})); });
        os::WriteFaults::clear();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), cause + " Not kept: ZEB_COMMENT = \"mine\".");
        EXPECT_EQ(fs::exists(file), stored);
    }
}

