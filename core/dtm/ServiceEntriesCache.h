#pragma once

#include "os/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Clock;
}

namespace PDServEntries {
class CXML_ServiceEntriesList;
}

namespace PandevDtm {

// The one remembered read of the service-entries file that serves every service-entry lookup
// of the process (the trace settings, GetServiceEntry). A lookup looks at the file's identity
// (inode, size and time of writing) again only when a second has passed on the message loop's
// clock since the last look, and reads the file again only when that identity changed since the
// read (a file replaced under its name or written in place), when the file was written just
// before the read (a second write in the same tick of the file system's clock would leave the
// identity as it was), or when the path or the clock is another. So a service engineer's edit
// shows within a second, a trace line makes no file-system call, and a file that stays as it is
// is read once, however long its read takes. A file that is missing, unreadable or no valid
// document writes one debugger line naming the file and the reason, once per process, and reads
// as no file. Everything runs on the DTM's one thread, so nothing is locked.
class ServiceEntriesCache {
public:
    enum class Outcome {
        Loaded,       // the entries below are the file's
        NotLoaded,    // missing, unreadable or no valid document: every key reads as its default
        LoaderFailed, // the loader raised: every key reads as empty text
    };
    struct Entry {
        std::string key;
        std::string value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    struct Contents {
        Outcome outcome = Outcome::NotLoaded;
        std::vector<Entry> entries; // the root's CommonEntries in document order
        // Changes whenever a read finds other contents, so a caller can keep what it derived.
        uint64_t generation = 0;

        // The value of the first entry whose key equals the key exactly (case included); the
        // default when the file did not load or has no such entry; empty text when the loader failed.
        std::string valueOf(std::string_view key, std::string_view defaultValue) const;
    };

    static ServiceEntriesCache& instance();

    // Far more entries than any configuration holds (a few dozen): a file with more is refused as
    // one that is no valid document, so no file makes every lookup and write cost without bound.
    static constexpr size_t kMostEntries = 10000;
    // Why a loaded list is refused ("it holds more than 10000 entries"); empty when it is not.
    static std::string refusalOf(PDServEntries::CXML_ServiceEntriesList& list);

    // The contents of the file at the path (as the DTM composes it), read again when due.
    const Contents& lookup(const std::string& path);
    // The next lookup reads the file: after the DTM wrote it itself.
    void forget() { m_read = false; }

private:
    bool another(const std::string& path, const std::shared_ptr<os::Clock>& clock) const;
    bool due(int64_t nowMs) const;
    void read(const std::string& path);

    bool m_read = false;
    std::string m_path;
    std::weak_ptr<os::Clock> m_clock;
    int64_t m_lookedAtMs = 0;
    // The file's identity before the last read; nothing when there was no file to examine.
    std::optional<os::FileIdentity> m_identity;
    // False while the file was too freshly written for its identity to show a write in the same tick.
    bool m_settled = false;
    Contents m_contents;
};

} // namespace PandevDtm
