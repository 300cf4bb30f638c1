#pragma once
// Test support shared by every test program: temporary folders and environment variables set
// for a part of a test (the test environment puts every variable back when the test ends).

#include "os/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace os::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pandev-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the folder, creating its parent folders.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // In one piece: tests copy the shipped definition files this way, and a character at a time
    // costs the sanitized tests seconds.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return std::move(text).str();
    }

private:
    std::filesystem::path path_;
};

// Sets (or with nullopt removes) an environment variable for one test and puts the previous state back.
class EnvironmentScope {
public:
    EnvironmentScope(std::string name, std::optional<std::string> value)
        : name_(std::move(name)), previous_(os::getEnv(name_)) {
        set(value);
    }
    ~EnvironmentScope() { set(previous_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            os::setEnv(name_, *value);
        else
            os::unsetEnv(name_);
    }

    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace os::testing
