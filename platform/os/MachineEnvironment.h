#pragma once
// The machine-wide environment: values under the local machine's session-manager key of the
// registry stand-in, where the system keeps the variables every new process gets. Running
// programs learn of a change from a setting-change broadcast, which on Linux is one debugger line.

#include <optional>
#include <string>
#include <string_view>

namespace os {

class MachineEnvironment {
public:
    // The current control set: a fixed set such as ControlSet001 is not the one in use everywhere.
    static constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    static constexpr const char* kBroadcastLine = "WM_SETTINGCHANGE Environment";

    static std::optional<std::string> read(std::string_view name);
    // Stored expandable (REG_EXPAND_SZ), the key created when missing; false when the registry
    // could not be written.
    static bool write(std::string_view name, std::string_view value);
    // WM_SETTINGCHANGE with "Environment" to every top-level window.
    static void broadcastChange();
};

} // namespace os
