// Every reader of an input file, given a sparse file of 64 GB: each refuses it by its name and
// the bound, as its caller hears of a file it cannot read, without reading it (the file takes no
// disk, and reading it would take all memory: the test process survives only when nothing
// allocates its size).
#include "PandevCommand/CXMLLoad.h"
#include "ScreenPlan/CXMLLoad.h"
#include "core/dtm/RegManagement.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/InstanceStore.h"
#include "plinth/PropertyBag.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/Registry.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The text a caller gets from a reader; empty when the reader raised nothing and said nothing.
std::string raisedBy(const std::function<void()>& read) {
    if (const auto failure = com::trap(read))
        return failure->description();
    return {};
}

template<class Loader>
std::string loaderError(const fs::path& file) {
    Loader loader;
    std::shared_ptr<typename Loader::Root> root;
    return loader.Load(file.string(), root) ? std::string() : loader.errorString();
}

TEST(HugeInputFiles, EveryReaderRefusesTheFileByItsNameAndTheBound) {
    const fs::path folder = testenv::folder().path();
    const fs::path entries = folder / "entries";
    os::setEnv("ServiceEntriesPath", entries.string());
    const frame::InstanceStore store(folder / "project");
    const struct {
        const char* reader;
        fs::path file;
        std::function<std::string(const fs::path&)> read;
        std::string lead; // what the reader says before the refusal
    } cases[] = {
        {"device profile", folder / "profile.xml",
         [](const fs::path& file) { return raisedBy([&] { frame::SimulatedHartProfileFile::load(file); }); },
         "Cannot read the device profile " + (folder / "profile.xml").string() + ": "},
        {"screen file", folder / "screen_app.xml", loaderError<ScreenPlan::CXMLLoad>, ""},
        {"command definitions", folder / "device_cmd.xml", loaderError<PandevCommand::CXMLLoad>, ""},
        {"service entries", entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml",
         [](const fs::path&) {
             EXPECT_EQ(PandevDtm::GetServiceEntry("AlwaysDisconnect", "default"), "default");
             const auto& lines = testenv::debugger().lines();
             return lines.empty() ? std::string() : lines.back();
         },
         "Service-entries file '" + (entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml").string() +
             "' not read: "},
        {"registry", testenv::registryFolder() / "registry.txt",
         [](const fs::path&) {
             os::Registry registry;
             EXPECT_FALSE(registry.writeString(os::Registry::Root::CurrentUser, "SOFTWARE", "v", "1"));
             return registry.failure();
         },
         "Registry file not read: "},
        {"stored data set", store.fileOf("HART-1"),
         [&store](const fs::path&) { return raisedBy([&] { store.load("HART-1"); }); },
         "Cannot read " + store.fileOf("HART-1").string() + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        fs::create_directories(c.file.parent_path());
        os::writeFile(c.file, "");
        fs::resize_file(c.file, std::uintmax_t{64} << 30);
        const std::string refusal = "The file '" + c.file.string() + "' is larger than 64 MB, the most a document may be.";
        EXPECT_EQ(c.read(c.file), c.lead + refusal);
        fs::remove(c.file);
    }
}

} // namespace
