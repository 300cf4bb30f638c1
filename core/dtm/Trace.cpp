#include "core/dtm/Trace.h"

#include "core/dtm/RegManagement.h"
#include "core/dtm/ServiceEntriesCache.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "os/Debugger.h"
#include "os/Paths.h"
#include "os/TimeOfDay.h"
#include "os/TraceFiles.h"

#include <algorithm>
#include <array>
#include <span>

namespace PandevDtm {

namespace {

constexpr int32_t kAllLevels = 1023;
constexpr int32_t kAlwaysLevelBit = 1 << 9;
constexpr std::string_view kDebugPrefix = "QZ";
constexpr std::string_view kDebugLead = ": \t";
// A trace line of more pieces is joined first; none of the DTM's has as many.
constexpr size_t kMostPiecesUnjoined = 8;

// A piece with a CR may start a line break ("\r\n") that DebugOutput splits the line at.
bool holdsReturn(std::string_view piece) { return piece.find('\r') != std::string_view::npos; }

// The settings of one thread; the DTM runs on one apartment thread, so no locking.
struct TraceState {
    std::string traceFile;
    int32_t traceMask = 0;
    bool settingsRead = false;
    int traceDepth = 0;
    // The generation of the service entries that unread settings were last parsed from: the
    // same entries parse to the same settings, so a trace line need not parse them again.
    uint64_t parsedGeneration = 0;
};

thread_local TraceState state;

void readSettings() {
    const auto& entries = ServiceEntriesCache::instance().lookup(ServiceEntriesFilePath());
    if (entries.generation == state.parsedGeneration) {
        return;
    }
    // A missing or empty "TraceFile" entry means no trace file: reading it with the version
    // default would scatter files named "5.2.1.0" into whatever folder the process runs in.
    ParseServiceSettings(entries.valueOf("Service", DtmVersionText), TraceFilePath(entries.valueOf("TraceFile", "")));
    state.parsedGeneration = entries.generation;
}

void readSettingsForTrace() {
    if (!state.settingsRead) {
        readSettings();
        state.traceDepth = 0;
    }
}

bool levelEnabled(int32_t level) { return level >= 0 && level < 31 && (state.traceMask & (int32_t{1} << level)) != 0; }

// One piece of the Service text as a whole number; nullopt when it is none.
std::optional<int32_t> pieceNumber(std::string_view piece) {
    int32_t number = 0;
    if (com::trap([&] { number = com::CLng(com::Variant(com::Trim(piece))); }))
        return std::nullopt;
    return number;
}

void writeFileLine(std::string_view text) {
    std::string line = os::timeOfDayText();
    line += ": ";
    line += text;
    AppendLineToFile(state.traceFile, line);
}

} // namespace

void ParseServiceSettings(std::string_view serviceText, std::string_view traceFilePath) {
    state.traceFile = std::string(traceFilePath);
    state.traceMask = 0;
    state.settingsRead = false;
    state.parsedGeneration = 0;
    // An empty text has no pieces at all and so parses to the end.
    size_t start = 0;
    while (!serviceText.empty() && start <= serviceText.size()) {
        size_t end = serviceText.find(';', start);
        if (end == std::string_view::npos) {
            end = serviceText.size();
        }
        const auto number = pieceNumber(serviceText.substr(start, end - start));
        if (!number || *number > 30) {
            return; // unreadable: keep the bits so far and read the entries again next time
        }
        if (*number == 9) {
            state.traceMask = kAllLevels;
            break;
        }
        if (*number == 0) {
            state.traceMask = 0;
            break;
        }
        if (*number > 0) {
            state.traceMask |= int32_t{1} << *number;
        }
        start = end + 1;
    }
    state.settingsRead = true;
}

bool IsServiceEnabled(int32_t level) {
    if (!state.settingsRead) {
        readSettings();
    }
    return levelEnabled(level);
}

void Trace(std::string_view text, int32_t level) {
    readSettingsForTrace();
    if (!levelEnabled(level)) {
        return;
    }
    if (text.find("-->") != std::string_view::npos) {
        state.traceDepth += 2;
    }
    const auto depth = static_cast<size_t>(state.traceDepth);
    if (text.find("<--") != std::string_view::npos) {
        state.traceDepth = std::max(0, state.traceDepth - 2);
    }
    if (state.traceFile.empty() && !os::Debugger::listening()) {
        return;
    }
    std::string indented(depth, ' ');
    indented += text;
    if (!state.traceFile.empty()) {
        writeFileLine(indented);
    }
    DebugOutput(kDebugPrefix, indented);
}

void TraceAlways(std::string_view text) { TraceAlways({text}); }

void TraceAlways(std::initializer_list<std::string_view> pieces) {
    readSettingsForTrace();
    const bool toFile = (state.traceMask & kAlwaysLevelBit) != 0 && !state.traceFile.empty();
    if (!toFile && !os::Debugger::listening()) {
        return;
    }
    // Most lines go to the debugger alone, in one piece: they are handed over unjoined.
    if (!toFile && pieces.size() <= kMostPiecesUnjoined && std::none_of(pieces.begin(), pieces.end(), holdsReturn)) {
        std::array<std::string_view, kMostPiecesUnjoined + 2> line{kDebugPrefix, kDebugLead};
        std::copy(pieces.begin(), pieces.end(), line.begin() + 2);
        os::Debugger::output(std::span<const std::string_view>(line.data(), pieces.size() + 2));
        return;
    }
    std::string text;
    size_t length = 0;
    for (const auto piece : pieces) {
        length += piece.size();
    }
    text.reserve(length);
    for (const auto piece : pieces) {
        text += piece;
    }
    if (toFile) {
        writeFileLine(text);
    }
    DebugOutput(kDebugPrefix, text);
}

void DebugOutput(std::string_view prefix, std::string_view text) {
    if (!os::Debugger::listening()) {
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        os::Debugger::output(
            {prefix, kDebugLead, text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)});
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 2;
    }
}

std::string TraceFilePath(std::string_view entry) {
    if (entry.empty()) {
        return {};
    }
    std::string path;
    if (auto refused = com::trap([&] { path = os::TraceFiles::file(entry).string(); })) {
        // Said once: the entries are read again at every start and refresh of a DTM.
        os::Debugger::outputOnce(com::concat({kDebugPrefix, ": \tNo trace file: ", refused->description()}));
        return {};
    }
    return path;
}

void AppendLineToFile(std::string_view path, std::string_view line) {
    if (path.empty()) {
        return;
    }
    std::string text(line);
    text += "\r\n";
    // A trace line that cannot be written is lost; tracing never fails its caller.
    com::resumeNext([&] { os::TraceFiles::append(os::nativePath(path), text); });
}

namespace testing {
void ResetTraceState() { state = TraceState{}; }
} // namespace testing

} // namespace PandevDtm
