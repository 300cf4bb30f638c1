#pragma once

#include "core/dtm/Trace.h"
#include "os/testing/TempFolder.h"
#include "testenv/TestEnvironment.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace PandevDtm::test {

// The trace settings and nesting depth of the thread start afresh with every test, as on a new thread.
inline const bool kTraceStateReset = testenv::resetAfterEachTest([] { PandevDtm::testing::ResetTraceState(); });

using TempFolder = os::testing::TempFolder;

inline std::string readText(const std::filesystem::path& file) { return TempFolder::read(file); }

using EnvironmentScope = os::testing::EnvironmentScope;

// A service-entries folder of its own: ServiceEntriesPath names a temporary folder for the
// test's lifetime, and entries() writes the file where the DTM looks for it. The DTM reads the
// file again only once a second has passed on the message loop, so a test that rewrites it
// sleeps a second on its manual clock first.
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
