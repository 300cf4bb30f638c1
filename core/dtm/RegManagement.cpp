#include "core/dtm/RegManagement.h"

#include "PDServEntries/CXMLLoad.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "core/dtm/ServiceEntriesCache.h"
#include "os/Environment.h"
#include "os/Registry.h"

#include <memory>

namespace PandevDtm {

namespace {

constexpr std::string_view kServiceEntriesTail = "\\Kestrin DTM\\ServiceEntries\\ServiceEntries.xml";
// The registry read goes through a buffer of 512 bytes, one of them for the terminating NUL.
constexpr size_t kRegistryBufferSize = 512;

using EntriesList = std::shared_ptr<PDServEntries::CXML_ServiceEntriesList>;

} // namespace

std::string ServiceEntriesFilePath() {
    std::string path = os::getEnv("ServiceEntriesPath").value_or(std::string());
    path += kServiceEntriesTail;
    return path;
}

std::string GetServiceEntry(std::string_view key, std::string_view defaultValue) {
    return ServiceEntriesCache::instance().lookup(ServiceEntriesFilePath()).valueOf(key, defaultValue);
}

bool SetServiceEntry(std::string_view key, std::string_view value) {
    bool written = false;
    com::resumeNext([&] {
        auto loader = std::make_shared<PDServEntries::CXMLLoad>();
        const std::string path = ServiceEntriesFilePath();
        EntriesList list;
        if (!loader->Load(path, list) || !list) {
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
