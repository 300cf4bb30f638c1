#include "os/EventLog.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "os/Files.h"
#include "os/Registry.h"

#include <string>

namespace os {

namespace {

const char* nameOf(EventLog::Kind kind) {
    switch (kind) {
    case EventLog::Kind::Error: return "Error";
    case EventLog::Kind::Warning: return "Warning";
    case EventLog::Kind::Information: return "Information";
    }
    return "Error";
}

// The text's lines (split at CR LF, CR or LF) after the lead, each further one behind a TAB.
std::string entryOf(std::string lead, std::string_view text) {
    std::string entry = std::move(lead);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            entry += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        entry += "\r\n\t";
    }
    return entry;
}

} // namespace

std::filesystem::path EventLog::file() {
    const auto folder = Registry::defaultFolder();
    return folder.empty() ? std::filesystem::path() : folder / "eventlog.txt";
}

void EventLog::write(Kind kind, std::string_view source, std::string_view text) {
    const std::string lead = com::formatDate(com::Date::now(), "yyyy-MM-dd HH:mm:ss") + "\t" + nameOf(kind) + "\t" +
                             std::string(source) + "\t";
    const auto path = file();
    // Without a registry folder (Registry::kNoFolder) the entry has nowhere to go.
    if (path.empty())
        return;
    com::resumeNext([&] {
        createFolderChain(path.parent_path());
        appendLine(path, entryOf(lead, text));
    });
}

} // namespace os
