#include "os/Environment.h"

#include "com/Error.h"

#include <atomic>
#include <cstdlib>

namespace os {

namespace {

std::atomic<std::uint64_t> g_generation{0};

std::string checkedName(std::string_view name) {
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        com::raise(com::err::InvalidProcedureCall, "Environment", "Invalid environment variable name");
    return std::string(name);
}

} // namespace

std::optional<std::string> getEnv(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void setEnv(std::string_view name, std::string_view value) {
    const std::string key = checkedName(name);
    if (value.find('\0') != std::string_view::npos)
        com::raise(com::err::InvalidProcedureCall, "Environment", "Invalid environment variable value");
    ::setenv(key.c_str(), std::string(value).c_str(), 1);
    g_generation.fetch_add(1, std::memory_order_release);
}

void unsetEnv(std::string_view name) {
    ::unsetenv(checkedName(name).c_str());
    g_generation.fetch_add(1, std::memory_order_release);
}

std::uint64_t environmentGeneration() { return g_generation.load(std::memory_order_acquire); }

} // namespace os
