// The choice of commands that read or write a set of variables, from the definitions of a device
// type file.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/tests/InstalledDtm.h"

#include "ZEBPDParameterAccess/CXML_Access.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PandevDtm {
namespace {

using test::command;
using test::parameter;
using Commands = GenericCommandManager::CommandList;

// Which commands carry which variables (every one in its response, except where noted).
const std::string kDeviceCommands =
    command(1, "0", "read", "", "A,B,PV") + command(2, "0", "read", "", "PV") + command(3, "0", "read", "", "A,B,C") +
    command(9, "0", "read", "", "A9") + command(48, "0", "read", "", "A9") + command(60, "0", "action", "", "RW") +
    command(61, "0", "write", "REQUEST_ONLY", "") + command(35, "0", "write", "W,W2", "W,W2") +
    command(36, "0", "write", "W", "W") + command(66, "0", "read", "", "W2") + command(67, "0", "read", "", "W") +
    command(70, "0", "read", "", "D") + command(65, "0", "read", "", "E") + command(80, "2", "read", "", "X,Y") +
    command(80, "1", "read", "", "X,Y");

// Declares the thirteen variables that the command table above names, as floats of four bytes.
// RESPONSE_COM and NOWHERE, which the cases also ask for, are not among them.
std::string deviceParameters() {
    std::string text;
    for (const char* name : {"A", "B", "C", "A9", "RW", "REQUEST_ONLY", "PV", "W", "W2", "D", "E", "X", "Y"})
        text += parameter(name, "float", "size=\"4\"");
    return text;
}

// Starts each test from the same state: the definitions above installed for manufacturer 38 and
// type 201, and the offline data set at revision 6, at which command 9 may be chosen.
class CommandChoice : public test::InstalledDtm {
protected:
    void SetUp() override {
        InstalledDtm::SetUp();
        writeDefaults(test::kIdentity);
        writeDeviceFile("38_201_9_cmd.xml", kDeviceCommands + deviceParameters());
        m_main = open();
        m_commands = commands(m_main);
        int32_t manufacturer = 38;
        int32_t type = 201;
        m_commands->SetDeviceType(manufacturer, type, "");
        // Had the device file not been taken, the choice would run on the defaults and the
        // expected numbers would mean nothing, so the set-up stops here and the test body is not
        // run.
        ASSERT_FALSE(m_commands->HasDefaultCommands());
        revision(6);
    }
    // Changes the data set only. The manager is not told, yet its next choice follows the new
    // revision, so a test can switch revisions between two calls.
    void revision(int value) { offline(m_main)->SetValueByName("UNIV_CMD_REV", com::Variant(value), fdt::fdt_byte); }

    std::shared_ptr<Main> m_main;
    std::shared_ptr<GenericCommandManager> m_commands;
};

// A variable that one command alone can deliver fixes that command first, and whatever else it
// carries is then served too. Only command 3 has C; it also covers A and B, so command 1 is not
// added.
TEST_F(CommandChoice, ChoosesTheOnlyWaysFirstThenTheCommandServingMost) {
    struct Case {
        const char* name;
        std::vector<std::string> variables;
        bool write;
        Commands expected;
    };
    // Ties go to the lower number, then to the earlier definition: 9 beats 48 for A9, and the "2"
    // entry of command 80 beats its "1" entry because it is defined first. Command 60 is an
    // action, neither read nor write, and 61 carries its variable in the request only, so neither
    // is chosen.
    const Case cases[] = {
        {"one command serves all three", {"A", "B", "C"}, false, {{3, "0"}}},
        {"equal counts: the lower number", {"A9"}, false, {{9, "0"}}},
        {"equal counts and numbers: the first met", {"X", "Y"}, false, {{80, "2"}}},
        {"ascending whatever the order of choice", {"D", "E"}, false, {{65, "0"}, {70, "0"}}},
        {"write commands only for writing", {"W"}, true, {{35, "0"}}},
        {"the only writer of W2 also writes W", {"W", "W2"}, true, {{35, "0"}}},
        {"a read-and-write entry for reading", {"RW"}, false, {}},
        {"a read-and-write entry for writing", {"RW"}, true, {}},
        {"a command without the variable in its response", {"REQUEST_ONLY"}, true, {}},
        {"the communication status: the lowest read of PV", {"RESPONSE_COM"}, false, {{1, "0"}}},
        {"unknown names", {"NOWHERE"}, false, {}},
        {"no names", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_commands->HighestCommonCommands(c.variables, c.write), c.expected);
    }
}

TEST_F(CommandChoice, HartSixCommandsNeedRevisionSix) {
    EXPECT_EQ(m_commands->HighestCommonCommands({"A9"}, false), (Commands{{9, "0"}}));
    revision(5);
    EXPECT_EQ(m_commands->HighestCommonCommands({"A9"}, false), (Commands{{48, "0"}}));
}

TEST_F(CommandChoice, PreWriteCommandsReadWhatTheRequestDoesNotCarry) {
    // Builds the document that names the variables the coming write has values for.
    auto access = [](std::vector<std::string> names) {
        auto document = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
        for (const auto& name : names) {
            auto entry = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
            entry->DtmVariable(CreateVariable(name, fdt::fdt_float));
            document->Parameter()->Add(entry);
        }
        return document;
    };
    const Commands writes = {{35, "0"}};
    EXPECT_EQ(m_commands->PreWriteCommandsFor(writes, access({"W", "W2"})), Commands{});
    // Command 35 carries W and W2 but the document has only W, so W2 must be read from the device
    // first, and 66 is the read that has it.
    EXPECT_EQ(m_commands->PreWriteCommandsFor(writes, access({"W"})), (Commands{{66, "0"}}));
    EXPECT_EQ(m_commands->PreWriteCommandsFor(writes, access({})), (Commands{{66, "0"}, {67, "0"}}));
    // Null differs from an empty document: the empty one above leads to both reads, null to none.
    EXPECT_EQ(m_commands->PreWriteCommandsFor(writes, nullptr), Commands{}) << "an error gives nothing";
}

TEST(SortCommandList, SortsTheRangeByNumber) {
    auto numbers = [](const Commands& list) {
        std::vector<int> all;
        for (const auto& entry : list)
            all.push_back(entry.number);
        return all;
    };
    auto list = [](std::vector<int> numbers) {
        Commands all;
        for (const int number : numbers)
            all.push_back({static_cast<int16_t>(number), "0"});
        return all;
    };
    // Both bounds are zero-based and inclusive: 1 to 2 of 9, 8, 7, 6 swaps the 8 and the 7 and
    // leaves the ends. A bound outside the list, such as 2 for two entries or -1, leaves the list
    // as it was.
    struct Case {
        std::vector<int> given;
        int32_t low;
        int32_t high;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{48, 3, 512, 0, 3, 38}, 0, 5, {0, 3, 3, 38, 48, 512}},
        {{9, 8, 7, 6}, 1, 2, {9, 7, 8, 6}},
        {{2, 1}, 0, 2, {2, 1}},
        {{2, 1}, -1, 1, {2, 1}},
        {{}, 0, -1, {}},
    };
    for (const auto& c : cases) {
        auto sorted = list(c.given);
        GenericCommandManager::SortCommandList(sorted, c.low, c.high);
        EXPECT_EQ(numbers(sorted), c.expected) << c.low << ".." << c.high;
    }
}

} // namespace
} // namespace PandevDtm
