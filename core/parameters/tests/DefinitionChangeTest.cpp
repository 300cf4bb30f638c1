// A stored data set meets changed definitions when it is opened again: values the definitions
// no longer describe stay in the data set, stored as they came, and the user is told their names
// once per opening.
#include "core/parameters/tests/InstalledDataSet.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "plinth/UserMessageService.h"

#include <functional>

namespace PandevDtm::test {
namespace {

constexpr const char* kFile = "38_70_1_9_cmd.xml";
constexpr const char* kNamed = "The data set holds values the definitions no longer describe: ";

struct Probe {
    const char* levelType = "float";
    const char* levelSize = "4";
    bool withLevel = true;
    bool withCommand = true;
};

// The device type's own definitions: command 128 reads the probe's level and mode.
std::string probeDefinitions(const Probe& probe) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    if (probe.withCommand) {
        text += "<HARTCommand commandNumber=\"128\" commandExtension=\"0\" commandType=\"read\" "
                "commandComment=\"Probe\"><Request/><Response>";
        if (probe.withLevel)
            text += "<ParameterName name=\"PROBE_LEVEL\"/>";
        text += "<ParameterName name=\"PROBE_MODE\"/></Response></HARTCommand>";
    }
    if (probe.withLevel)
        text += std::string("<CmdParameter fdt:id=\"PROBE_LEVEL\" fdt:dataType=\"") + probe.levelType +
                "\" size=\"" + probe.levelSize +
                "\" persistent=\"1\"><ParameterName name=\"PROBE_LEVEL\"/></CmdParameter>";
    text += "<CmdParameter fdt:id=\"PROBE_MODE\" fdt:dataType=\"unsigned\" size=\"1\" persistent=\"1\">"
            "<ParameterName name=\"PROBE_MODE\"/></CmdParameter></FDT>";
    return text;
}

class DefinitionChange : public InstalledDataSet {
protected:
    void SetUp() override {
        InstalledDataSet::SetUp();
        std::filesystem::create_directories(projectFolder());
        os::writeFile(projectFolder() / kFile, probeDefinitions({}));
    }

    // A new instance of the probe's device type with a level and a mode, saved and closed.
    void storeProbe(const std::string& tag = "HART-1") {
        auto main = std::dynamic_pointer_cast<Main>(
            m_frame->OpenDtm(Main::ProgId, tag, deviceTypeDocument(deviceType("Probe", 38, 70, ""))));
        ASSERT_TRUE(main);
        ASSERT_TRUE(offline(main)->GetVariableByName("PROBE_LEVEL")) << "the definitions are the device type's";
        offline(main)->SetValueByName("PROBE_LEVEL", com::Variant(12.5f), fdt::fdt_float);
        offline(main)->SetValueByName("PROBE_MODE", com::Variant(int32_t{3}), fdt::fdt_unsigned);
        offline(main)->SetValueByName("LOWER_RANGE_VALUE", com::Variant(-4.0f), fdt::fdt_float);
        ASSERT_TRUE(m_frame->CloseDtm(tag));
    }
    // The stored instance opened, checked by the test, and closed with a save.
    template <class Check>
    void reopen(Check check, const std::string& tag = "HART-1") {
        const auto main = open(tag);
        ASSERT_TRUE(main);
        check(main);
        ASSERT_TRUE(m_frame->CloseDtm(tag));
    }
    static std::vector<std::string> named(const std::shared_ptr<Main>& main) {
        std::vector<std::string> texts;
        for (const auto& message : main->DtmKernel()->UserMessageService()->Messages())
            if (message.text.starts_with(kNamed))
                texts.push_back(message.text.substr(std::string_view(kNamed).size()));
        return texts;
    }
    static std::filesystem::path defaults() { return root().path() / "XML" / "_DefaultHARTCommands.xml"; }
};

// Whatever took the definitions of a stored value away, the value is kept through two saves,
// named at every opening, and is there again when its definitions come back.
TEST_F(DefinitionChange, AValueTheDefinitionsNoLongerDescribeIsKeptAndNamed) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        const char* names;
        // What the changed definitions added and stored is in its turn no longer described.
        std::vector<std::string> namedAfterUndo = {};
    };
    const auto definitions = [](const Probe& probe) {
        return [probe] { os::writeFile(projectFolder() / kFile, probeDefinitions(probe)); };
    };
    const std::string shippedDefaults = os::readFile(defaults());
    const Case cases[] = {
        {"the parameter removed", definitions({.withLevel = false}), definitions({}), "PROBE_LEVEL"},
        {"the command removed", definitions({.withCommand = false}), definitions({}), "PROBE_LEVEL, PROBE_MODE"},
        {"the file deleted", [] { std::filesystem::remove(projectFolder() / kFile); }, definitions({}),
         "PROBE_LEVEL, PROBE_MODE"},
        {"the file renamed to another major version",
         [] { std::filesystem::rename(projectFolder() / kFile, projectFolder() / "38_70_2_9_cmd.xml"); },
         [] { std::filesystem::rename(projectFolder() / "38_70_2_9_cmd.xml", projectFolder() / kFile); },
         "PROBE_LEVEL, PROBE_MODE"},
        {"the file broken", [] { os::writeFile(projectFolder() / kFile, "<FDT"); }, definitions({}),
         "PROBE_LEVEL, PROBE_MODE"},
        {"the default definitions changed",
         [&] { os::writeFile(defaults(), com::Replace(shippedDefaults, "LOWER_RANGE_VALUE", "LOWER_RANGE")); },
         [&] { os::writeFile(defaults(), shippedDefaults); }, "LOWER_RANGE_VALUE", {"LOWER_RANGE"}},
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "HART-" + std::to_string(++opened);
        storeProbe(tag);
        c.change();
        for (int save = 0; save < 2; ++save) {
            reopen([&](const std::shared_ptr<Main>& main) {
                EXPECT_EQ(named(main), std::vector<std::string>{c.names}) << "named once, at every opening";
            }, tag);
        }
        c.undo();
        reopen([&](const std::shared_ptr<Main>& main) {
            EXPECT_EQ(named(main), c.namedAfterUndo);
            EXPECT_EQ(com::CDbl(offline(main)->GetValueByName("PROBE_LEVEL")), 12.5);
            EXPECT_EQ(com::CLng(offline(main)->GetValueByName("PROBE_MODE")), 3);
            EXPECT_EQ(com::CDbl(offline(main)->GetValueByName("LOWER_RANGE_VALUE")), -4.0);
        }, tag);
    }
}

// A data set whose values the definitions all describe names nothing.
TEST_F(DefinitionChange, AnUnchangedDataSetNamesNothing) {
    storeProbe();
    reopen([&](const std::shared_ptr<Main>& main) {
        EXPECT_TRUE(named(main).empty());
        EXPECT_EQ(com::CDbl(offline(main)->GetValueByName("PROBE_LEVEL")), 12.5);
    });
}

} // namespace
} // namespace PandevDtm::test

