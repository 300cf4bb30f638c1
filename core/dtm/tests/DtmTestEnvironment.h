#pragma once

#include "os/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace PandevDtm::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pandev-dtm-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for one test and puts the previous state back.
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
        if (value) {
            os::setEnv(name_, *value);
        } else {
            os::unsetEnv(name_);
        }
    }
    std::string name_;
    std::optional<std::string> previous_;
};

// A service-entries folder of its own: ServiceEntriesPath names a temporary folder for the
// test's lifetime, and entries() writes the file where the DTM looks for it.
class ServiceEntriesFolder {
public:
    ServiceEntriesFolder() : scope_("ServiceEntriesPath", folder_.path().string()) {}

    std::filesystem::path file() const {
        return folder_.path() / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml";
    }
    // Writes the file with the given CommonEntries elements.
    void entries(std::string_view elements) const {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n";
        text += elements;
        text += "</ServiceEntriesList>\r\n";
        writeFile(text);
    }
    void writeFile(std::string_view text) const {
        folder_.write(std::filesystem::path("Kestrin DTM") / "ServiceEntries" / "ServiceEntries.xml", text);
    }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    EnvironmentScope scope_;
};

} // namespace PandevDtm::test
