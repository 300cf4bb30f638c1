#include "core/dtm/RegManagement.h"

#include "PDServEntries/CXMLLoad.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "core/dtm/ServiceEntriesCache.h"
#include "os/ChangeLock.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/Paths.h"
#include "os/Registry.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace PandevDtm {

namespace {

constexpr std::string_view kServiceEntriesTail = "\\Kestrin DTM\\ServiceEntries\\ServiceEntries.xml";
// The registry read goes through a buffer of 512 bytes, one of them for the terminating NUL.
constexpr size_t kRegistryBufferSize = 512;

using EntriesList = std::shared_ptr<PDServEntries::CXML_ServiceEntriesList>;

// Every user of the group the setup grants the folder to changes the file: the lock file is made
// readable, which is all a lock needs, and holds nothing.
constexpr mode_t kLockMode = 0644;
constexpr std::string_view kLockSuffix = ".lock";

bool entryExists(const std::filesystem::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0;
}

} // namespace

const std::string& ServiceEntriesFilePath() {
    // Composed again only after the environment changed: every trace line asks for it.
    thread_local std::string path;
    thread_local std::optional<uint64_t> composedAt;
    const uint64_t generation = os::environmentGeneration();
    if (composedAt != generation) {
        path = os::getEnv("ServiceEntriesPath").value_or(std::string());
        path += kServiceEntriesTail;
        composedAt = generation;
    }
    return path;
}

std::string GetServiceEntry(std::string_view key, std::string_view defaultValue) {
    return ServiceEntriesCache::instance().lookup(ServiceEntriesFilePath()).valueOf(key, defaultValue);
}

bool SetServiceEntry(std::string_view key, std::string_view value) {
    bool written = false;
    com::resumeNext([&] {
        const std::string path = ServiceEntriesFilePath();
        const std::filesystem::path file = os::nativePath(path);
        // No file, nothing to change: not even the lock file is made.
        if (!entryExists(file)) {
            return;
        }
        // Held from the read to the write, as the registry's changes hold theirs: another DTM's
        // change made meanwhile is read, not overwritten.
        std::filesystem::path lockFile = file;
        lockFile += kLockSuffix;
        const os::ChangeLock lock(lockFile, kLockMode);
        if (!lock.held()) {
            os::Debugger::output("Service entry " + std::string(key) + " not written: the lock " + lockFile.string() +
                                 " could not be taken: " + lock.cause());
            return;
        }
        auto loader = std::make_shared<PDServEntries::CXMLLoad>();
        EntriesList list;
        if (!loader->Load(path, list) || !list) {
            return;
        }
        if (const std::string refusal = ServiceEntriesCache::refusalOf(*list); !refusal.empty()) {
            os::Debugger::output("Service entry " + std::string(key) + " not written: the service-entries file " +
                                 file.string() + " is refused: " + refusal);
            return;
        }
        for (const auto& entry : *list->CommonEntries()) {
            if (entry && entry->Key() == key) {
                entry->Value(std::string(value));
            }
        }
        // The loader holds the document it read, so this rewrites it in place and keeps
        // everything else in the file. The next lookup reads what was written.
        ServiceEntriesCache::instance().forget();
        written = loader->Generate(path, list);
    });
    return written;
}

bool ReadRegistryValue(std::string_view subKey, std::string_view valueName, std::string& value) {
    bool read = false;
    const auto failure = com::trap([&] {
        const os::Registry registry;
        const auto stored = registry.value(os::Registry::Root::LocalMachine, subKey, valueName);
        // The size counts in the 8-bit form the value was read in, with its terminating NUL.
        if (!stored || (stored->kind != os::Registry::Kind::DWord &&
                        com::utf8ToAnsi(stored->text).size() >= kRegistryBufferSize)) {
            return;
        }
        if (stored->kind == os::Registry::Kind::String) {
            value = stored->text.substr(0, stored->text.find('\0'));
        } else if (stored->kind == os::Registry::Kind::DWord) {
            value = std::to_string(stored->number);
        }
        // Any other kind leaves the value as the caller passed it.
        read = true;
    });
    if (failure || !read) {
        value.clear();
    }
    return read;
}

} // namespace PandevDtm
