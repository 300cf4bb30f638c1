#include "core/dtm/ServiceEntriesCache.h"

#include "PDServEntries/CXMLLoad.h"
#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"

#include <chrono>

namespace PandevDtm {

namespace {

constexpr int64_t kLookAgainAfterMs = 1000;
// A file written this shortly before it was read may have been written again within the same
// tick of the file system's clock, leaving the same identity: such a read is repeated at the
// next look, until the file has stood still that long.
constexpr int64_t kSettledAfterNs = 2'000'000'000;

// Whether the identity tells every later write apart. The file system stamps writes with the
// system's real time, so that is the time compared here.
bool settled(const std::optional<os::FileIdentity>& identity) {
    if (!identity)
        return true;
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return now - identity->written >= kSettledAfterNs;
}

bool sameClock(const std::weak_ptr<os::Clock>& known, const std::shared_ptr<os::Clock>& clock) {
    return !known.owner_before(clock) && !clock.owner_before(known);
}

void reportNotRead(const std::string& file, std::string_view reason) {
    os::Debugger::outputOnce("Service-entries file '" + file + "' not read: " + std::string(reason));
}

// The file's entries; NotLoaded (reported) when the loader finds no valid document there.
ServiceEntriesCache::Contents load(const std::string& path, const std::string& file) {
    ServiceEntriesCache::Contents found;
    auto loader = std::make_shared<PDServEntries::CXMLLoad>();
    std::shared_ptr<PDServEntries::CXML_ServiceEntriesList> list;
    if (!loader->Load(path, list) || !list) {
        reportNotRead(file, loader->errorString());
        return found;
    }
    if (const std::string refusal = ServiceEntriesCache::refusalOf(*list); !refusal.empty()) {
        reportNotRead(file, refusal);
        return found;
    }
    found.outcome = ServiceEntriesCache::Outcome::Loaded;
    for (const auto& entry : *list->CommonEntries())
        if (entry)
            found.entries.push_back({entry->Key(), entry->Value()});
    return found;
}

} // namespace

std::string ServiceEntriesCache::refusalOf(PDServEntries::CXML_ServiceEntriesList& list) {
    const auto& common = list.CommonEntries();
    const auto& product = list.ProductEntries();
    const size_t count = static_cast<size_t>((common ? common->Count() : 0) + (product ? product->Count() : 0));
    if (count <= kMostEntries)
        return {};
    return "it holds more than " + std::to_string(kMostEntries) + " entries.";
}

std::string ServiceEntriesCache::Contents::valueOf(std::string_view key, std::string_view defaultValue) const {
    if (outcome == Outcome::LoaderFailed)
        return {};
    for (const Entry& entry : entries)
        if (entry.key == key)
            return entry.value;
    return std::string(defaultValue);
}

ServiceEntriesCache& ServiceEntriesCache::instance() {
    static ServiceEntriesCache cache;
    return cache;
}

const ServiceEntriesCache::Contents& ServiceEntriesCache::lookup(const std::string& path) {
    const auto& clock = os::MessageLoop::current().clock();
    const int64_t now = clock->nowMs();
    const bool another = this->another(path, clock);
    if (!another && !due(now))
        return m_contents;
    m_lookedAtMs = now;
    std::optional<os::FileIdentity> identity;
    com::trap([&] { identity = os::fileIdentity(os::nativePath(path)); });
    if (!another && m_settled && identity == m_identity)
        return m_contents;
    read(path);
    m_read = true;
    m_path = path;
    m_clock = clock;
    m_settled = settled(identity);
    m_identity = std::move(identity);
    return m_contents;
}

bool ServiceEntriesCache::another(const std::string& path, const std::shared_ptr<os::Clock>& clock) const {
    // Times of another clock (a test's manual clock, put in or taken out) say nothing here.
    return !m_read || path != m_path || !sameClock(m_clock, clock);
}

bool ServiceEntriesCache::due(int64_t nowMs) const {
    return nowMs < m_lookedAtMs || nowMs - m_lookedAtMs >= kLookAgainAfterMs;
}

void ServiceEntriesCache::read(const std::string& path) {
    Contents found;
    std::string file = path;
    const auto failure = com::trap([&] {
        file = os::nativePath(path).string();
        if (os::fileExists(file))
            found = load(path, file);
        else
            reportNotRead(file, os::folderExists(file) ? "it is a folder." : "there is no such file.");
    });
    if (failure) {
        found = Contents{};
        found.outcome = Outcome::LoaderFailed;
        reportNotRead(file, failure->description());
    }
    // The same contents keep their generation, so what callers derived from them stays valid;
    // the first read always starts a new one.
    found.generation = m_contents.generation;
    if (!m_read || found.outcome != m_contents.outcome || found.entries != m_contents.entries)
        ++found.generation;
    m_contents = std::move(found);
}

} // namespace PandevDtm
