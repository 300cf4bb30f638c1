#pragma once
// The application event log stand-in: entries that outlive the program, for an administrator
// to read. They are appended to the file "eventlog.txt" in the registry's folder (Registry), one
// line per entry, "<local date and time> TAB <kind> TAB <source> TAB <text>"; each further line
// of the text follows on a line of its own that starts with a TAB, so entries stay apart.
// Registered secrets are masked (os/SecretTexts.h). Writing never fails its caller: an entry
// that cannot be written is lost.

#include <filesystem>
#include <string_view>

namespace os {

class EventLog {
public:
    enum class Kind { Error, Warning, Information };

    static void write(Kind kind, std::string_view source, std::string_view text);
    static void error(std::string_view source, std::string_view text) { write(Kind::Error, source, text); }

    // Where the entries go as the environment names it now; empty when the registry has no folder.
    static std::filesystem::path file();
};

} // namespace os
