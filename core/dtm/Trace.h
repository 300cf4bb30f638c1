#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace PandevDtm {

// Trace levels; the service entry "Service" lists their numbers separated by ";".
enum class ServiceType : int32_t {
    noSupport = 0,
    debugSupport = 1,
    adminSupport = 2,
    comSupport = 3,
    performanceSupport = 4,
    commandEdSupport = 6,
    layoutEdSupport = 7,
    diagnosisEdSupport = 8,
    allSupport = 9,
};

// Writes the text to the trace file (time stamped, indented by the nesting depth) and to the
// debugger output when the level is enabled. A text with "-->" opens a level of nesting, a
// text with "<--" closes one.
void Trace(std::string_view text, int32_t level);
inline void Trace(std::string_view text, ServiceType level) { Trace(text, static_cast<int32_t>(level)); }

// Sends the text to the debugger output always and to the trace file (unindented) when level 9
// is enabled.
void TraceAlways(std::string_view text);
// The same for the pieces written one after another as one text; they are joined only when
// the line goes somewhere.
void TraceAlways(std::initializer_list<std::string_view> pieces);

// Sends prefix, ": ", a TAB and the text to the debugger output; every CR LF inside the text
// starts a new line with the same lead.
void DebugOutput(std::string_view prefix, std::string_view text);

// The trace file a "TraceFile" service entry names: the name in the user's trace folder
// (os/TraceFiles.h). Empty for an empty entry, and for one that is refused (a name with a folder
// part, or no trace folder of the user's own), which one debugger line says once.
std::string TraceFilePath(std::string_view entry);

// Takes the trace settings of this thread from the "Service" text and the trace file path.
// The settings count as read only when the whole Service text could be parsed.
void ParseServiceSettings(std::string_view serviceText, std::string_view traceFilePath);

// Whether the level is enabled on this thread (reads the settings first when they are unread).
bool IsServiceEnabled(int32_t level);
inline bool IsServiceEnabled(ServiceType level) { return IsServiceEnabled(static_cast<int32_t>(level)); }

// Appends the line and CR LF to the file (created for the user alone when missing, never
// through a link); an empty path writes nothing. Failures are ignored: the line is lost.
void AppendLineToFile(std::string_view path, std::string_view line);

namespace testing {
// Forgets this thread's trace settings and nesting depth, as on a fresh thread.
void ResetTraceState();
} // namespace testing

} // namespace PandevDtm
