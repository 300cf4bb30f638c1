#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// The process environment. A variable set to an empty text is present (an empty optional
// means it is not set at all).
std::optional<std::string> getEnv(std::string_view name);
// Raises 5 for a name that the environment cannot hold (empty or containing "=").
void setEnv(std::string_view name, std::string_view value);
void unsetEnv(std::string_view name);
// Counts the changes made through setEnv and unsetEnv. The process changes its environment only
// through them, so a reader may keep what it read until this number moves.
std::uint64_t environmentGeneration();

} // namespace os
