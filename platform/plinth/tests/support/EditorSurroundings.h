#pragma once
// What an editor page meets in a test, as a DTM hosts it: a program folder whose EditorResources
// answer text n with "T<n>", the real schemas beside it, a project folder, and the kernel started
// in a test container with its questions answered by the test.
#include "support/RecordingCustomization.h"
#include "support/TestContainer.h"

#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace plinth {
class PlinthDtmMain;
}

namespace plinth::testing {

class EditorSurroundings {
public:
    // Texts firstText..lastText in one resource file per language (9 unless given); the program
    // folder becomes the process's; the project folder is made.
    void prepareFolders(const std::filesystem::path& project, int firstText, int lastText,
                        std::initializer_list<std::string_view> languages = {"9"});
    // Environment and InitNew in language 9; a question is answered with what `answer` holds when
    // it is asked, any other message with OK.
    void start(PlinthDtmMain& kernel, const long& answer);
    // The device type the editor's DTM stands for (inline: benchmarks use it without the test runner).
    static void describe(fdt::DtmDeviceType& deviceType, std::int32_t manufacturer, std::int32_t type,
                         const char* version) {
        auto information = std::make_shared<fdt::VersionInformation>();
        information->setVersion(version);
        deviceType.setManufacturerId(manufacturer);
        deviceType.setDeviceTypeId(type);
        deviceType.setVersionInformation(information);
    }

    RecordingTrio trio;
    std::shared_ptr<TestContainer> container = std::make_shared<TestContainer>();

private:
    std::filesystem::path m_program;
};

} // namespace plinth::testing
