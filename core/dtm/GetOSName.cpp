/*
 * Asks the system through uname for its machine and release names and turns the machine name into
 * the architecture naming the rest of the DTM compares with. Is64BitOS builds on
 * ProcessorArchitecture and caches per thread; an empty text stands for a failed query throughout.
 */
#include "core/dtm/GetOSName.h"

#include <sys/utsname.h>

#include <optional>

namespace PandevDtm {

namespace {

std::optional<utsname> machineName() {
    utsname name{};
    if (uname(&name) != 0) {
        return std::nullopt;
    }
    return name;
}

// Accepts "i386" through "i686"; the second character is not checked.
bool isIntel32(std::string_view machine) {
    return machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86";
}

} // namespace

bool IsProcessorArchitecture64Bit(std::string_view architecture) {
    // The 32-bit ARM name is no 64-bit system either, though older rules knew only "x86".
    return !architecture.empty() && architecture != "x86" && architecture != "ARM";
}

std::string ProcessorArchitecture() {
    const auto name = machineName();
    if (!name) {
        return {};
    }
    const std::string_view machine = name->machine;
    if (machine == "x86_64" || machine == "amd64") {
        return "AMD64";
    }
    if (machine == "aarch64" || machine == "arm64") {
        return "ARM64";
    }
    if (isIntel32(machine)) {
        return "x86";
    }
    // "arm64" has to be matched before this prefix test, or it would come out as the 32-bit "ARM";
    // "armv7l" does end here.
    if (machine.starts_with("arm")) {
        return "ARM";
    }
    return std::string(machine);
}

bool Is64BitOS() {
    thread_local std::optional<bool> answer;
    if (!answer) {
        const std::string architecture = ProcessorArchitecture();
        // Leaves the cache unset, so a failed query is not remembered.
        if (architecture.empty()) {
            return false;
        }
        answer = IsProcessorArchitecture64Bit(architecture);
    }
    return *answer;
}

std::string OSName() {
    const auto name = machineName();
    if (!name) {
        return {};
    }
    std::string text = name->sysname;
    text += ' ';
    text += name->release;
    return text;
}

} // namespace PandevDtm
