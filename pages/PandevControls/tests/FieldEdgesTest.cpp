// Every number as the device sent it: each data type and size of the definitions at its edges
// (0, 1, the sign boundary and its neighbours, the most its bytes hold) goes from the device's
// answer into the data set, GetParameters, the export, the pages that show it and the request that
// writes it back, the same figure and the same bytes all the way; and a code without a table text
// shows as the code.
#include "PageSession.h"

#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/IdentControl/IdentControl.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"
#include "CommandArgs/CXML_Parameter.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/IDtmImportExport.h"
#include "fdt/MemoryStream.h"
#include "frame/device/SimulatedHartProfile.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "plinth/DataSetLockTable.h"
#include "ui/ControlTreeText.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Profile = frame::SimulatedHartProfile;

// The kinds of value the definitions' numeric fields hold, and how each goes into bytes.
enum class Kind { Whole, Float, Time, Date };

// Where the field's bytes stand in a command's data: an extended command by its own number, its
// data beginning with the two bytes of that number.
struct Place {
    int command = 0;
    int offset = 0;
};

// A field of the definitions, how the device is given a number for it, and where the number shows.
struct Field {
    const char* name;
    Kind kind;
    int size;
    std::function<void(Profile&, double)> put;
    Place answer;
    Place write = {}; // no command writes it: 0
    const char* page = "";
    const char* control = "";
    const char* unit = "";
};

// The edges by their place: 0, 1, below the sign boundary, at it, above it, the most.
constexpr int kEdges = 6;

std::vector<double> edgesOf(const Field& field) {
    switch (field.kind) {
    case Kind::Whole: {
        const double sign = std::ldexp(1.0, 8 * field.size - 1);
        return {0, 1, sign - 1, sign, sign + 1, 2 * sign - 1};
    }
    case Kind::Float: {
        // Bit patterns: zero, the least subnormal, the largest single, minus zero, the least
        // negative subnormal, the most negative single.
        std::vector<double> singles;
        for (const uint32_t bits : {0x00000000u, 0x00000001u, 0x7F7FFFFFu, 0x80000000u, 0x80000001u, 0xFF7FFFFFu})
            singles.push_back(std::bit_cast<float>(bits));
        return singles;
    }
    case Kind::Time: return {0, 1, 43199, 43200, 43201, 86399}; // seconds of the day
    case Kind::Date: return {0, 1, 45350, 45351, 45352, 93473}; // days after 1900-01-01
    }
    return {};
}

com::Date dateOfEdge(double days) { return com::Date(com::Date::fromParts(1900, 1, 1).value() + days); }

std::string hexOf(uint64_t value, int bytes) {
    std::string text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(value >> shift & 0xFF));
        text += pair;
    }
    return text;
}

// The field's bytes as HART carries the number: written here, apart from both the device's
// encoders and the DTM's.
std::string bytesOf(const Field& field, double value) {
    switch (field.kind) {
    case Kind::Whole: return hexOf(static_cast<uint64_t>(value), field.size);
    case Kind::Float: return hexOf(std::bit_cast<uint32_t>(static_cast<float>(value)), 4);
    case Kind::Time: return hexOf(static_cast<uint64_t>(value) * 32000, 4);
    case Kind::Date: {
        const com::DateParts parts = dateOfEdge(value).parts();
        return hexOf(static_cast<uint64_t>(parts.day) << 16 | static_cast<uint64_t>(parts.month) << 8 |
                         static_cast<uint64_t>(parts.year - 1900),
                     3);
    }
    }
    return {};
}

// What the field's number is in the data set, a document or a page text, as a double.
bool sameNumber(const Field& field, double expected, double held) {
    if (field.kind == Kind::Float)
        return std::bit_cast<uint32_t>(static_cast<float>(held)) == std::bit_cast<uint32_t>(static_cast<float>(expected)) ||
               (expected == 0 && held == 0 && std::signbit(expected) == std::signbit(held));
    if (field.kind == Kind::Time)
        return std::abs(held * 86400.0 - expected) < 1e-6;
    if (field.kind == Kind::Date)
        return held == dateOfEdge(expected).value();
    return held == expected;
}

const std::vector<Field>& fields() {
    static const std::vector<Field> kFields = {
        {"JOIN_MODE", Kind::Whole, 1, [](Profile& p, double v) { p.joinMode = static_cast<uint8_t>(v); }, {772, 2},
         {771, 2}},
        {"NO_OF_AVAIL_NEIGHBORS", Kind::Whole, 1, [](Profile& p, double v) { p.availableNeighbors = static_cast<uint8_t>(v); },
         {769, 5}, {}, WirelessCnfgControl::kProgId, "lblNoofNeighbors"},
        {"NO_OF_JOIN_ATTEMPTS", Kind::Whole, 1, [](Profile& p, double v) { p.joinAttempts = static_cast<uint8_t>(v); },
         {769, 8}, {}, WirelessCnfgControl::kProgId, "lblNoofJoinAttempts"},
        {"NETWORK_ID", Kind::Whole, 2, [](Profile& p, double v) { p.networkId = static_cast<uint16_t>(v); }, {774, 2},
         {773, 2}, WirelessCnfgControl::kProgId, "txtNetworkId"},
        {"JOIN_STATUS", Kind::Whole, 2, [](Profile& p, double v) { p.joinStatus = static_cast<uint16_t>(v); }, {769, 3},
         {}, WirelessCnfgControl::kProgId, "lblJoinStatus"},
        {"NO_OF_ADV_PACKETS_RECEIVED", Kind::Whole, 2,
         [](Profile& p, double v) { p.advertisementsHeard = static_cast<uint16_t>(v); }, {769, 6}, {},
         WirelessCnfgControl::kProgId, "lblNoofAdvPackets"},
        {"BATTERY_LIFE", Kind::Whole, 2, [](Profile& p, double v) { p.batteryLife = static_cast<uint16_t>(v); },
         {778, 2}, {}, WirelessCnfgControl::kProgId, "lblBatterylife", " days"},
        {"NO_OF_PACKETS_GENERATED", Kind::Whole, 2,
         [](Profile& p, double v) { p.packetsGenerated = static_cast<uint16_t>(v); }, {779, 2}, {},
         WirelessCnfgControl::kProgId, "lblNoofPacketsGen"},
        {"CONFIG_CHANGE_COUNTER", Kind::Whole, 2,
         [](Profile& p, double v) { p.configChangeCounter = static_cast<uint16_t>(v); }, {0, 14}, {},
         ConfiControl::kProgId, "txtConfigChangeCounter"},
        {"FINAL_ASSY_NUMBER", Kind::Whole, 3,
         [](Profile& p, double v) { p.finalAssemblyNumber = static_cast<uint32_t>(v); }, {16, 0}, {19, 0},
         ConfiControl::kProgId, "txtFinalAssemblyNo"},
        {"TRANSDUCER_SERIAL_NO", Kind::Whole, 3,
         [](Profile& p, double v) { p.transducerSerialNumber = static_cast<uint32_t>(v); }, {14, 0}, {49, 0},
         ConfiControl::kProgId, "txtTransducerSerialNo"},
        {"UPPER_RANGE_VALUE", Kind::Float, 4, [](Profile& p, double v) { p.upperRange = static_cast<float>(v); },
         {15, 3}, {35, 1}, ConfiControl::kProgId, "txtUpperRange"},
        {"JOIN_SHED_TIME", Kind::Time, 4, [](Profile& p, double v) { p.joinShedTime = static_cast<uint32_t>(v); },
         {772, 3}, {771, 3}},
        {"DATE", Kind::Date, 3,
         [](Profile& p, double v) {
             const com::DateParts parts = dateOfEdge(v).parts();
             p.date = {parts.day, parts.month, parts.year};
         },
         {13, 18}, {18, 18}},
    };
    return kFields;
}

// The texts of the named controls of a page.
std::map<std::string, std::string> controlTexts(const ui::UserControl& page) {
    std::map<std::string, std::string> texts;
    static const std::regex kControl(R"re(^\s*\S+ (\S+) "((?:[^"\\]|\\.)*)")re");
    std::istringstream lines(ui::ControlTreeText(page));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kControl))
            texts[match[1]] = match[2];
    }
    return texts;
}

// The number a document holds for the variable: its first number after the name.
std::optional<double> documentNumber(const std::string& document, const std::string& name) {
    const size_t at = document.find("fdt:name=\"" + name + "\"");
    if (at == std::string::npos)
        return std::nullopt;
    constexpr std::string_view kNumber = "fdt:number=\"";
    const size_t number = document.find(kNumber, at);
    if (number == std::string::npos)
        return std::nullopt;
    return std::stod(document.substr(number + kNumber.size(), document.find('"', number + kNumber.size()) - number - kNumber.size()));
}

// The characters of an export's UTF-16 text that are ASCII, which is all a number needs.
std::string asciiOf(const std::vector<uint8_t>& utf16) {
    std::string text;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
        if (utf16[i + 1] == 0)
            text += static_cast<char>(utf16[i]);
    return text;
}

// The data of the last answer of the command, in hex.
std::string answerData(const frame::ParentChannel& channel, int command) {
    static const std::regex kAnswer(R"re(commandNumber="(\d+)">\s*<Data byteArray="([0-9A-F]*)")re");
    std::string last;
    for (const auto& record : channel.record()) {
        std::smatch match;
        if (!record.isAnswer || !std::regex_search(record.text, match, kAnswer))
            continue;
        const std::string data = match[2];
        int number = std::stoi(match[1]);
        if (number == 31 && data.size() >= 4)
            number = std::stoi(data.substr(0, 4), nullptr, 16);
        if (number == command)
            last = data;
    }
    return last;
}

class FieldEdgesTest : public PageTest {
protected:
    Profile wirelessDevice() const {
        return frame::SimulatedHartProfileFile::load(fs::canonical(install / "XML").parent_path() / "Profiles" /
                                                     "Wireless.xml");
    }

    // The request data that writes the command from the data set's values, in hex.
    static std::string requestData(PageSession& session, int command) {
        const auto parameters = session.parameters();
        const auto definition = parameters->GenericCommandManager()->GetCommand(static_cast<int16_t>(command), "0");
        EXPECT_TRUE(definition) << command;
        if (!definition)
            return {};
        fdt::DtmVariableList values;
        for (const auto& field : *definition->Request()->ParameterName())
            if (auto variable = parameters->ParameterListManager()->GetVariableByName(field->name()); variable && !values.Exists(field->name()))
                values.Add(variable, field->name());
        const std::string document = parameters->CommandGenerator()->Generic_Request("{c}", definition, values);
        static const std::regex kData(R"re(<Data byteArray="([0-9A-F]*)")re");
        std::smatch match;
        return std::regex_search(document, match, kData) ? match[1].str() : std::string();
    }

    // The page's control texts after it has opened and read what it reads.
    static std::map<std::string, std::string> pageTexts(PageSession& session, const std::string& progId, int32_t functionId) {
        session.invokeId = session.frame->OpenPageAs(kTag, progId, functionId);
        const auto page = std::dynamic_pointer_cast<ui::UserControl>(session.frame->Page(session.invokeId));
        EXPECT_TRUE(page) << progId;
        if (!page)
            return {};
        testenv::loop().sleep(3000);
        auto texts = controlTexts(*page);
        session.frame->ClosePage(session.invokeId);
        testenv::loop().sleep(3000);
        return texts;
    }
};

TEST_F(FieldEdgesTest, EveryFieldCarriesTheDevicesNumberAtItsEdgesFromTheAnswerToTheWriteBack) {
    for (int edge = 0; edge < kEdges; ++edge) {
        SCOPED_TRACE("edge " + std::to_string(edge));
        Profile profile = wirelessDevice();
        for (const auto& field : fields())
            field.put(profile, edgesOf(field)[static_cast<size_t>(edge)]);
        const auto locks = std::make_shared<plinth::DataSetLockTable>();
        PageSession session(testenv::folder().path() / ("project" + std::to_string(edge)), "Ann", 3, locks);
        session.connect(profile);
        if (HasFatalFailure())
            return;
        std::map<std::string, std::map<std::string, std::string>> pages;
        pages[WirelessCnfgControl::kProgId] = pageTexts(session, WirelessCnfgControl::kProgId, 1001);
        pages[ConfiControl::kProgId] = pageTexts(session, ConfiControl::kProgId, 102);
        const std::string parameters = session.frame->GetParameters(kTag);
        auto stream = std::make_shared<fdt::MemoryStream>();
        const auto porter = std::dynamic_pointer_cast<fdt::IDtmImportExport>(session.frame->Dtm(kTag));
        ASSERT_TRUE(porter && porter->Export(stream));
        const std::string exported = asciiOf(stream->bytes());
        const auto list = session.parameters()->ParameterListManager();

        for (const auto& field : fields()) {
            const double value = edgesOf(field)[static_cast<size_t>(edge)];
            const std::string bytes = bytesOf(field, value);
            SCOPED_TRACE(std::string(field.name) + " " + com::CStr(com::Variant(value)) + " (" + bytes + ")");
            const std::string answer = answerData(*session.channel, field.answer.command);
            EXPECT_EQ(answer.substr(static_cast<size_t>(field.answer.offset) * 2, bytes.size()), bytes) << "answer " << answer;
            const com::Variant held = list->GetValueByName(field.name);
            EXPECT_TRUE(sameNumber(field, value, com::CDbl(held))) << "data set " << com::CStr(held);
            if (field.kind == Kind::Whole || field.kind == Kind::Float) {
                // The export carries the values the data set stores.
                const auto definition = list->GetParameterByName(field.name);
                ASSERT_TRUE(definition);
                for (const auto& [document, text] : {std::pair{"GetParameters", &parameters}, std::pair{"export", &exported}}) {
                    if (text == &exported && !definition->persistent())
                        continue;
                    const auto number = documentNumber(*text, field.name);
                    ASSERT_TRUE(number) << document;
                    EXPECT_TRUE(sameNumber(field, value, *number)) << document << " " << *number;
                }
            }
            if (*field.page) {
                std::string shown = pages[field.page][field.control];
                ASSERT_TRUE(shown.ends_with(field.unit)) << field.control << " \"" << shown << "\"";
                shown.resize(shown.size() - std::string_view(field.unit).size());
                double number = 0;
                EXPECT_NO_THROW(number = std::stod(shown)) << field.control << " \"" << shown << "\"";
                // A page shows a number; minus zero may show as 0.
                const bool same = field.kind == Kind::Float ? static_cast<float>(number) == static_cast<float>(value)
                                                            : sameNumber(field, value, number);
                EXPECT_TRUE(same) << field.control << " \"" << shown << "\"";
                if (field.kind == Kind::Whole) {
                    EXPECT_EQ(shown, com::CStr(com::Variant(value))) << field.control;
                }
            }
            if (field.write.command != 0) {
                const std::string request = requestData(session, field.write.command);
                EXPECT_EQ(request.substr(static_cast<size_t>(field.write.offset) * 2, bytes.size()), bytes)
                    << "request of " << field.write.command << " " << request;
            }
        }
    }
}

// A code the device sent that its table has no text for is the code, not a value never read; a
// code with a text keeps its text.
TEST_F(FieldEdgesTest, ACodeWithoutATableTextShowsAsTheCode) {
    const struct {
        const char* what;
        std::function<void(Profile&)> put;
        const char* progId;
        int32_t functionId;
        const char* control;
        const char* shown;
    } cases[] = {
        {"wireless mode 9", [](Profile& p) { p.wirelessMode = 9; }, WirelessCnfgControl::kProgId, 1001, "lblWirelessMode", "9"},
        {"wireless mode 255", [](Profile& p) { p.wirelessMode = 255; }, WirelessCnfgControl::kProgId, 1001, "lblWirelessMode", "255"},
        {"power status 200", [](Profile& p) { p.powerStatus = 200; }, WirelessCnfgControl::kProgId, 1001, "lblPowerStatus", "200"},
        {"power status with a text", [](Profile& p) { p.powerStatus = 0; }, WirelessCnfgControl::kProgId, 1001, "lblPowerStatus", "Nominal"},
        {"private label distributor 40000", [](Profile& p) { p.privateLabelDistributor = 40000; }, IdentControl::kProgId,
         101, "txtPrivateLableDistributorCode", "40000"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile = wirelessDevice();
        c.put(profile);
        const auto locks = std::make_shared<plinth::DataSetLockTable>();
        PageSession session(testenv::folder().path() / ("codes" + std::to_string(run++)), "Ann", 3, locks);
        session.connect(profile);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(pageTexts(session, c.progId, c.functionId)[c.control], c.shown);
    }
}

} // namespace
} // namespace PandevControls::testing
