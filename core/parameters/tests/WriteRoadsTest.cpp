// Every road that writes, against the device's answers to the first, a middle and the last of
// its writes: the road ends True only when every entered value was written, and otherwise names
// each entered value not written and why; the device holds exactly what it took, and the data set
// keeps what the user entered.
#include "core/parameters/tests/DataAccessClient.h"
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/CommandSequencer.h"

#include <array>

namespace PandevDtm::test {
namespace {

enum class WriteRoad { Download, ConfigurationWrite, DataAccessWrite, Function };
enum class Answer { Taken, Refused, NotImplemented, Silent, Short };

const char* roadText(WriteRoad road) {
    switch (road) {
    case WriteRoad::Download: return "download";
    case WriteRoad::ConfigurationWrite: return "configuration write";
    case WriteRoad::DataAccessWrite: return "data-access write";
    case WriteRoad::Function: return "function";
    }
    return "";
}

const char* roadText(Answer answer) {
    switch (answer) {
    case Answer::Taken: return "taken";
    case Answer::Refused: return "refused";
    case Answer::NotImplemented: return "not implemented";
    case Answer::Silent: return "silent";
    case Answer::Short: return "cut short";
    }
    return "";
}

// The entered values, each with the command that writes it: the first, a middle and the last of
// the writes of every road.
struct Entered {
    const char* name;
    int16_t command;
    fdt::Fdt_dataType type;
    com::Variant value;
};
const std::array<Entered, 3> kEntered{{
    {"MESSAGE", 17, fdt::fdt_packedAscii, com::Variant(std::string("ENTERED MESSAGE"))},
    {"DAMP_VALUE", 34, fdt::fdt_float, com::Variant(2.5)},
    // "DE", as the data set holds a country code: the codes of its letters in decimal.
    {"COUNTRY_CODE", 513, fdt::fdt_unsigned, com::Variant(int32_t{6869})},
}};

// The reason the end gives for a value of the failed command, and for one behind it.
std::string reasonFor(Answer answer, int16_t command) {
    const std::string number = std::to_string(command);
    switch (answer) {
    case Answer::Refused: return "the device refused command " + number;
    case Answer::NotImplemented: return "the device does not implement command " + number;
    case Answer::Silent: return "the device did not answer command " + number;
    case Answer::Short: return "the device's answer to command " + number + " was cut short";
    case Answer::Taken: return {};
    }
    return {};
}

class WriteRoads : public OnlineEngineTest {
protected:
    WriteRoads() { writeDataAccessTexts(); }

    // Whether the device held the value after the write.
    bool deviceHolds(const Entered& value) {
        const auto& profile = device().profile();
        if (value.command == 17)
            return profile.message == "ENTERED MESSAGE";
        if (value.command == 34)
            return profile.damping == 2.5F;
        return profile.countryCode == "DE";
    }

    std::shared_ptr<fdt::DtmVariable> variableOf(const Entered& value) {
        return CreateVariable(value.name, m_manager->ParameterListManager()->GetTypeByName(value.name), value.value);
    }

    std::string variablesDocument() {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        for (const auto& value : kEntered)
            document->DtmVariables()->Add(variableOf(value));
        std::string text;
        EXPECT_TRUE(fdt::VariablesConverter().Write(document, text));
        return text;
    }

    // Starts the write on the road; the text that tells its end, once it ended.
    void start(WriteRoad road) {
        const auto list = m_manager->ParameterListManager();
        switch (road) {
        case WriteRoad::Download:
            for (const auto& value : kEntered)
                list->SetValueByName(value.name, value.value, list->GetTypeByName(value.name));
            ASSERT_TRUE(invokeFunction("D1", 108));
            return;
        case WriteRoad::ConfigurationWrite: m_manager->LoadConfigData(variablesDocument(), false); return;
        case WriteRoad::DataAccessWrite: {
            std::vector<std::pair<std::string, com::Variant>> values;
            for (const auto& value : kEntered)
                values.emplace_back(value.name, value.value);
            ASSERT_TRUE(m_manager->WriteParameter(m_reference, "W1", writeDocument(values, list)));
            return;
        }
        case WriteRoad::Function: {
            std::vector<Function> functions;
            for (const auto& value : kEntered) {
                std::vector<std::shared_ptr<fdt::DtmVariable>> variables{variableOf(value)};
                // The unit control goes with the country code, as the device gave it.
                if (value.command == 513)
                    variables.push_back(CreateVariable("SI_UNITS", list->GetTypeByName("SI_UNITS"),
                                                       list->GetValueByName("SI_UNITS")));
                functions.push_back({value.command, 0, variables, value.name});
            }
            ASSERT_TRUE(m_manager->ExecuteFunction(m_reference, "F1", functionDocument(functions)));
            return;
        }
        }
    }

    // The end: its result, and the lines that tell it.
    std::pair<bool, std::string> end(WriteRoad road, std::size_t from) {
        const char* endLine = nullptr;
        switch (road) {
        case WriteRoad::Download: endLine = "Download finished D1: "; break;
        case WriteRoad::ConfigurationWrite: endLine = "SequenceFinished 1905: "; break;
        case WriteRoad::DataAccessWrite: endLine = "A: OnAccessFinished W1 "; break;
        case WriteRoad::Function: endLine = "A: OnAccessFinished F1 "; break;
        }
        const bool ended = testenv::loop().waitUntil([&] { return linesWith(endLine, from) > 0; }, kWaitMs);
        EXPECT_TRUE(ended) << logText();
        std::string told;
        bool result = false;
        for (auto i = from; i < m_log.lines.size(); ++i) {
            const auto& line = m_log.lines[i];
            if (line.find(endLine) != std::string::npos)
                result = line.ends_with("True");
            if (line.starts_with("Error [") || line.starts_with("Info: ") || line.starts_with("A: OnError"))
                told += line + "\n";
        }
        return {result, told};
    }

    CallLog m_calls;
    std::shared_ptr<Client> m_page;
    std::string m_reference;
};

TEST_F(WriteRoads, EachEnteredValueIsWrittenOrNamedWithWhyOnEveryRoadAfterEveryAnswer) {
    struct Case {
        WriteRoad road;
        // The write the device answers so: 0 the first, 1 a middle one, 2 the last.
        std::size_t at;
        Answer answer;
    };
    std::vector<Case> cases;
    for (const WriteRoad road : {WriteRoad::Download, WriteRoad::ConfigurationWrite, WriteRoad::DataAccessWrite, WriteRoad::Function}) {
        cases.push_back({road, 0, Answer::Taken});
        for (std::size_t at = 0; at < kEntered.size(); ++at)
            for (const Answer answer : {Answer::Refused, Answer::NotImplemented, Answer::Silent, Answer::Short})
                cases.push_back({road, at, answer});
    }
    for (const auto& c : cases) {
        const int16_t failing = kEntered[c.at].command;
        SCOPED_TRACE(std::string(roadText(c.road)) + ", command " + std::to_string(failing) + " " + roadText(c.answer));
        configure("", "0");
        connectDevice();
        m_calls = {};
        m_calls.forward = [](const std::string& line) { logLine(line); };
        m_page = std::make_shared<Client>("A", m_calls);
        m_reference = m_manager->Connect(m_page);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle(false);
        switch (c.answer) {
        case Answer::Taken: break;
        case Answer::Refused: device().addFault(frame::HartFault::responseCode(16, failing)); break;
        case Answer::NotImplemented: device().addFault(frame::HartFault::responseCode(64, failing)); break;
        case Answer::Silent: device().addFault(frame::HartFault::noAnswer(failing)); break;
        case Answer::Short: device().addFault(frame::HartFault::cutData(0, failing)); break;
        }
        const auto from = logSize();
        start(c.road);
        const auto [result, told] = end(c.road, from);

        EXPECT_EQ(result, c.answer == Answer::Taken) << told;
        const auto list = m_manager->ParameterListManager();
        for (std::size_t i = 0; i < kEntered.size(); ++i) {
            const auto& value = kEntered[i];
            SCOPED_TRACE(value.name);
            const bool failed = c.answer != Answer::Taken && i == c.at;
            // A download stops at a refusal or a silence, the configuration write at a silence; a
            // data-access write or function at any failure.
            bool stops = c.road != WriteRoad::ConfigurationWrite || c.answer == Answer::Silent;
            if (c.road == WriteRoad::Download)
                stops = c.answer != Answer::NotImplemented;
            const bool behind = c.answer != Answer::Taken && i > c.at && stops;
            const bool written = !failed && !behind;
            // A device that cut its answer short took the value all the same: nobody can tell.
            EXPECT_EQ(deviceHolds(value), written || (failed && c.answer == Answer::Short)) << told;
            const std::string named = std::string(value.name) + " (";
            if (written) {
                EXPECT_EQ(told.find(named), std::string::npos) << "a value written is not named as not written\n" << told;
            } else if (failed) {
                EXPECT_NE(told.find(named + reasonFor(c.answer, failing)), std::string::npos) << told;
                // A value answered short may have been taken: its fate is unknown, never "not written".
                if (c.answer == Answer::Short) {
                    EXPECT_NE(told.find("Not known whether written: " + named + reasonFor(c.answer, failing)),
                              std::string::npos)
                        << told;
                    EXPECT_EQ(told.find("Not written: " + named), std::string::npos) << told;
                }
            } else {
                EXPECT_NE(told.find(named + "command " + std::to_string(value.command) + " was not sent after command " +
                                    std::to_string(failing) + " failed"),
                          std::string::npos)
                    << told;
            }
            if (c.road == WriteRoad::Download) {
                EXPECT_EQ(com::CStr(list->GetValueByName(value.name)), com::CStr(value.value))
                    << "the data set keeps what was entered";
            }
        }
        // A request answered short reached the device: its end never says nothing was sent.
        EXPECT_EQ(told.find("sent nothing"), std::string::npos) << told;
        const auto* account = m_manager->EndedWrite(c.road == WriteRoad::Download ? CommandSequencer::kDownload
                                                                              : CommandSequencer::kWriteConfiguration);
        if (c.road == WriteRoad::Download || c.road == WriteRoad::ConfigurationWrite) {
            ASSERT_TRUE(account);
            EXPECT_EQ(account->succeeded(), c.answer == Answer::Taken);
        }
        m_manager->Disconnect(m_reference);
        m_page.reset();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

// A value the device cannot take (its only command lacking in the device's revision, or answered
// "not implemented") keeps back only itself: the configuration write still sends the
// values typed beside it, and its end names what was written and the value that was not, and why.
TEST_F(WriteRoads, AValueTheDeviceCannotTakeKeepsBackOnlyItselfInAConfigurationWrite) {
    const struct {
        const char* what;
        int revision;
        std::vector<uint16_t> notImplemented;
        const char* why;
    } cases[] = {
        {"a long tag on a HART 5 device", 5, {}, "LONG_TAG (command 22 was left out: the device's HART revision lacks it)"},
        {"a long tag the device answers not implemented", 7, {22}, "LONG_TAG (the device does not implement command 22)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        configure("", "0");
        frame::SimulatedHartProfile profile;
        profile.revision = c.revision;
        profile.notImplemented = c.notImplemented;
        connectDevice(std::move(profile));
        m_calls = {};
        m_page = std::make_shared<Client>("A", m_calls);
        m_reference = m_manager->Connect(m_page);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle(false);
        const auto list = m_manager->ParameterListManager();
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        document->DtmVariables()->Add(variableOf(kEntered[0]));
        document->DtmVariables()->Add(variableOf(kEntered[1]));
        document->DtmVariables()->Add(
            CreateVariable("LONG_TAG", list->GetTypeByName("LONG_TAG"), com::Variant(std::string("NEW LONG TAG"))));
        std::string text;
        ASSERT_TRUE(fdt::VariablesConverter().Write(document, text));
        const auto from = logSize();
        m_manager->LoadConfigData(text, false);
        const auto [result, told] = end(WriteRoad::ConfigurationWrite, from);

        EXPECT_FALSE(result) << told;
        EXPECT_TRUE(deviceHolds(kEntered[0])) << told;
        EXPECT_TRUE(deviceHolds(kEntered[1])) << told;
        EXPECT_NE(told.find("Written: MESSAGE, DAMP_VALUE. Not written: " + std::string(c.why) + "."), std::string::npos)
            << told;
        EXPECT_EQ(told.find("Nothing was sent"), std::string::npos) << told;
        m_manager->Disconnect(m_reference);
        m_page.reset();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }
}

} // namespace
} // namespace PandevDtm::test
