#pragma once

#include <string>
#include <string_view>

namespace os {

// Texts that must never reach a trace file or the debugger output in the clear (a device's join
// key, for one). Whoever learns such a text registers it; the writers mask it on the way out.
class SecretTexts {
public:
    // Registers a secret; an empty text is ignored, a known one is kept once.
    static void add(std::string_view secret);
    // The text with every occurrence of every secret, compared without regard to ASCII case,
    // replaced by as many "*".
    static std::string mask(std::string_view text);
    // Whether any secret is registered: without one a writer need not copy a line to mask it.
    static bool any();
    // Forgets every secret: for the test environment, which starts every test as a new process.
    static void clear();
};

} // namespace os
