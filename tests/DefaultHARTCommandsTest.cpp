// The default HART command definitions as installed beside the programs, read through the
// command-definition loader: the commands the online actions send, the HART layouts their
// fields add up to, the names and data types other parts rely on, and that a download writes
// back what an upload read.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "PandevCommand/CXMLLoad.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

using namespace PandevCommand;

namespace {

constexpr const char* kFile = "_DefaultHARTCommands.xml";

// Command numbers in the order the file holds them, with their kind.
struct Listed {
    int number;
    Fdt_commandType type;
};
constexpr Listed kCommands[] = {
    {0, fdt_read},    {2, fdt_read},    {3, fdt_read},    {8, fdt_read},    {9, fdt_read},
    {12, fdt_read},   {13, fdt_read},   {14, fdt_read},   {15, fdt_read},   {16, fdt_read},
    {17, fdt_write},  {18, fdt_write},  {19, fdt_write},  {20, fdt_read},   {22, fdt_write},
    {34, fdt_write},  {35, fdt_write},  {36, fdt_action}, {37, fdt_action}, {38, fdt_action}, {39, fdt_action},
    {40, fdt_action}, {41, fdt_action}, {42, fdt_action},
    {44, fdt_write},  {45, fdt_action}, {46, fdt_action}, {47, fdt_write},  {48, fdt_read},   {49, fdt_write},  {72, fdt_action}, {89, fdt_write},
    {90, fdt_read},   {95, fdt_read},   {512, fdt_read},  {513, fdt_write},
    {768, fdt_write}, {769, fdt_read},  {771, fdt_write}, {772, fdt_read},  {773, fdt_write},
    {774, fdt_read},  {778, fdt_read},  {779, fdt_read},
};

// The fixed command lists of the online actions and the single steps of the pages.
const std::vector<int> kUpload = {0, 3, 12, 13, 14, 15, 16, 20, 90, 512, 38};
const std::vector<int> kDownload = {17, 18, 19, 22, 34, 44, 35, 47, 49, 89, 513, 38};
const std::vector<int> kCompare = {0, 3, 12, 13, 14, 15, 20, 16};
const std::vector<int> kObservation = {0, 9, 3, 8};
const std::vector<int> kCyclicRead = {2};
const std::vector<int> kDeviceStatus = {48};
const std::vector<int> kPageSteps = {38, 40, 41};

// Request fields that carry the number of an extended command, not a value of the data set.
const std::set<std::string, std::less<>> kCommandNumberFields = {"CMD_NUM", "CMD_NUM_513", "EXTENDED_CMD_NUM"};

bool isConstant(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    return first != std::string_view::npos && name[first] == '$';
}

std::vector<std::string> namesOf(const CXML_Request::ParameterNameCollection& list) {
    std::vector<std::string> names;
    for (const auto& entry : *list) {
        names.push_back(entry->name());
    }
    return names;
}

class DefaultHARTCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const auto path = os::nativePath(os::programFolder() + "\\..\\XML\\" + kFile);
        CXMLLoad loader;
        ASSERT_TRUE(loader.Load(path.string(), m_root, m_cache)) << path << ": " << loader.errorString();
        for (const auto& command : *m_root->HARTCommand()) {
            // Every definition holds one Request and one Response, empty or not.
            ASSERT_TRUE(command->Request() && command->Response()) << command->commandNumber();
            if (command->commandExtension() == "0") {
                m_commands.emplace(command->commandNumber(), command);
            }
        }
    }

    std::shared_ptr<CXML_HARTCommand> command(int number) const {
        const auto found = m_commands.find(number);
        return found == m_commands.end() ? nullptr : found->second;
    }

    std::vector<std::string> requestOf(int number) const {
        const auto definition = command(number);
        return definition ? namesOf(definition->Request()->ParameterName()) : std::vector<std::string>{};
    }

    std::vector<std::string> responseOf(int number) const {
        const auto definition = command(number);
        return definition ? namesOf(definition->Response()->ParameterName()) : std::vector<std::string>{};
    }

    // The parameter a field names, under its exact spelling (the collection's keys ignore case).
    std::shared_ptr<CXML_CmdParameter> parameter(std::string_view name) const {
        const auto* found = m_root->CmdParameter()->Find(name);
        return found && (*found)->ParameterName()->name() == name ? *found : nullptr;
    }

    // Bytes of a field list: a constant is one byte, every other field its parameter's size.
    int length(const std::vector<std::string>& fields) const {
        int bytes = 0;
        for (const auto& name : fields) {
            if (isConstant(name)) {
                ++bytes;
                continue;
            }
            const auto defined = parameter(name);
            if (!defined) {
                ADD_FAILURE() << name << " has no parameter";
                continue;
            }
            bytes += defined->size();
        }
        return bytes;
    }

    bool namedByACommand(std::string_view name) const {
        for (const auto& [number, definition] : m_commands) {
            for (const auto& fields : {requestOf(number), responseOf(number)}) {
                for (const auto& field : fields) {
                    if (field == name) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<CXML_FDT> m_root;
    std::map<int, std::shared_ptr<CXML_HARTCommand>> m_commands;
};

TEST_F(DefaultHARTCommands, DefinesEveryCommandTheOnlineActionsSendOnceWithExtensionZero) {
    // The loader validated the file against the command-definition schema.
    EXPECT_TRUE(m_cache->HasSchema("PandevCommandSchema.xml"));

    // Exactly the listed commands, in ascending order: the first command that names a field
    // decides how an extended response is decoded, so 512 has to stand before 513.
    const auto& all = m_root->HARTCommand();
    ASSERT_EQ(all->Count(), static_cast<long>(std::size(kCommands)));
    for (long i = 1; i <= all->Count(); ++i) {
        const auto& definition = all->Item(i);
        const Listed& expected = kCommands[i - 1];
        SCOPED_TRACE(expected.number);
        EXPECT_EQ(definition->commandNumber(), expected.number);
        EXPECT_EQ(definition->commandExtension(), "0");
        EXPECT_EQ(definition->commandType(), expected.type);
        EXPECT_NE(definition->commandComment(), "");
    }

    const std::pair<const char*, const std::vector<int>*> lists[] = {
        {"upload", &kUpload},           {"download", &kDownload},         {"compare", &kCompare},
        {"observation", &kObservation}, {"cyclic read", &kCyclicRead},    {"device status", &kDeviceStatus},
        {"page steps", &kPageSteps},
    };
    for (const auto& [list, numbers] : lists) {
        for (int number : *numbers) {
            EXPECT_TRUE(command(number)) << list << " sends " << number;
        }
    }
}

TEST_F(DefaultHARTCommands, ResponseCodesCarryTheirHartTextsAndSeverities) {
    const std::set<int> warnings = [] {
        std::set<int> codes = {8, 14, 24, 25, 26, 27, 30, 31};
        for (int code = 96; code <= 111; ++code) {
            codes.insert(code);
        }
        return codes;
    }();
    for (const auto& [number, definition] : m_commands) {
        std::set<int> seen;
        for (const auto& code : *definition->Response()->CmdResponseCode()) {
            const int value = code->responseCodeNumber();
            SCOPED_TRACE(std::to_string(number) + " answers " + std::to_string(value));
            // Success has no entry: a matching definition would add its text to every good answer.
            EXPECT_GT(value, 0);
            EXPECT_LT(value, 128);
            EXPECT_TRUE(seen.insert(value).second) << "listed twice";
            EXPECT_NE(code->responseCodeMessage(), "");
            EXPECT_EQ(code->responseCodeType(), warnings.count(value) ? fdt_warning : fdt_error);
        }
    }

    struct Text {
        int command;
        int code;
        const char* message;
    } texts[] = {
        {3, 8, "Update Failure"},
        {9, 30, "Command Response Truncated"},
        {18, 9, "Invalid Date Code Detected"},
        {35, 14, "Span Too Small (Device Accuracy May Be Impaired)"},
        {38, 9, "Configuration Change Counter Mismatch"},
        {40, 11, "Loop Current Not Active (Device in Multidrop Mode)"},
        {513, 5, "Too Few Data Bytes Received"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.command);
        ASSERT_TRUE(command(t.command));
        std::string found;
        for (const auto& code : *command(t.command)->Response()->CmdResponseCode()) {
            if (code->responseCodeNumber() == t.code) {
                found = code->responseCodeMessage();
            }
        }
        EXPECT_EQ(found, t.message);
    }
}

TEST_F(DefaultHARTCommands, FieldLengthsAddUpToTheHartLayouts) {
    // Data bytes of the HART 7 layouts. An extended command's answer starts with the two bytes
    // of its number, which its field list leaves out.
    struct Layout {
        int number;
        int request;
        int response;
    } layouts[] = {
        {0, 0, 22},   {2, 0, 8},    {3, 0, 24},   {8, 0, 4},    {9, 8, 69},   {12, 0, 24},  {13, 0, 21},
        {14, 0, 16},  {15, 0, 18},  {16, 0, 3},   {17, 24, 24}, {18, 21, 21}, {19, 3, 3},   {20, 0, 32},
        {22, 32, 32}, {34, 4, 4},   {35, 9, 9},   {36, 0, 0},   {37, 0, 0},   {38, 0, 2},   {39, 1, 1},   {40, 4, 4},   {41, 0, 0},   {42, 0, 0},   {44, 1, 1},
        {45, 4, 4},   {46, 4, 4},   {47, 1, 1},   {48, 0, 25},  {49, 3, 3},   {72, 0, 0},   {89, 10, 8},  {90, 0, 15},  {95, 0, 6},   {512, 2, 5},
        {513, 5, 5},  {768, 18, 18}, {769, 2, 17}, {771, 7, 7},  {772, 2, 7},  {773, 4, 4},  {774, 2, 4},
        {778, 2, 4},  {779, 2, 9},
    };
    ASSERT_EQ(std::size(layouts), m_commands.size());
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.number);
        ASSERT_TRUE(command(layout.number));
        const int numberBytes = layout.number > 255 ? 2 : 0;
        EXPECT_EQ(length(requestOf(layout.number)), layout.request);
        EXPECT_EQ(numberBytes + length(responseOf(layout.number)), layout.response);
    }
    // Command 0 answers the expansion code 254 first.
    EXPECT_EQ(responseOf(0).front(), "$254");
}

TEST_F(DefaultHARTCommands, NamesOtherPartsRelyOnCarryTheirTypes) {
    struct Name {
        std::string name;
        Fdt_dataType type;
        int size;
    };
    std::vector<Name> names = {
        {"MFR_ID", fdt_byte, 1},
        {"MFR_DEVICE_TYP", fdt_byte, 1},
        {"MFR_ID_CODE", fdt_unsigned, 2},
        {"DEVICE_ID_NUMBER", fdt_unsigned, 3},
        {"UNIV_CMD_REV", fdt_byte, 1},
        {"DEVICE_PROFILE", fdt_byte, 1},
        {"CONFIG_CHANGE_COUNTER", fdt_unsigned, 2},
        {"NUMBER_RQUEST_PREAM", fdt_byte, 1},
        {"PV", fdt_float, 4},
        {"SV", fdt_float, 4},
        {"TV", fdt_float, 4},
        {"QV", fdt_float, 4},
        {"PV_CURR", fdt_float, 4},
        {"FIXED_OUTPUT_CURRENT", fdt_float, 4},
        {"MEAS_CURR_ZERO", fdt_float, 4},
        {"MEAS_CURR_SPAN", fdt_float, 4},
        {"TAG", fdt_packedAscii, 6},
        {"LONG_TAG", fdt_ascii, 32},
        {"MESSAGE", fdt_packedAscii, 24},
        {"DESCRIPTOR", fdt_packedAscii, 12},
        {"COUNTRY_CODE", fdt_unsigned, 2},
        {"SI_UNITS", fdt_byte, 1},
        {"CMD_NUM", fdt_unsigned, 2},
        {"CMD_NUM_513", fdt_unsigned, 2},
        {"DATE_CLOCK_LAST_SET", fdt_date, 3},
        {"CURRENT_DATE", fdt_date, 3},
        {"ADDITIONAL_DEVICE_STATUS", fdt_hexString, 25},
        // The default data set.
        {"LOWER_SENSOR_LIMIT", fdt_float, 4},
        {"UPPER_SENSOR_LIMIT", fdt_float, 4},
        {"MIN_SPAN", fdt_float, 4},
        {"FINAL_ASSY_NUMBER", fdt_unsigned, 3},
        {"TRANSDUCER_SERIAL_NO", fdt_unsigned, 3},
        {"HARD_REV", fdt_byte, 1},
        {"SOFT_REV", fdt_byte, 1},
        {"TRANS_SPEC_REV", fdt_byte, 1},
        {"XFER_FNCT_CODE", fdt_byte, 1},
        {"PVT_LBL_DIST_CODE", fdt_unsigned, 2},
        {"WRITE_PROT_CODE", fdt_byte, 1},
        {"MAX_NUM_DEV_VARIABLES", fdt_byte, 1},
    };
    for (int slot = 0; slot < 8; ++slot) {
        names.push_back({"DEV_VAR_CODE_SLOT" + std::to_string(slot), fdt_unsigned, 1});
        names.push_back({"DEV_VAR_VAL_SLOT" + std::to_string(slot), fdt_float, 4});
    }
    for (const Name& expected : names) {
        SCOPED_TRACE(expected.name);
        const auto defined = parameter(expected.name);
        ASSERT_TRUE(defined);
        EXPECT_EQ(defined->dataType(), expected.type);
        EXPECT_EQ(defined->size(), expected.size);
        // Only a parameter that a command names becomes a variable of the data set.
        EXPECT_TRUE(namedByACommand(expected.name));
    }
    // The number field of any other extended command, for device-type files to name.
    const auto extended = parameter("EXTENDED_CMD_NUM");
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->dataType(), fdt_unsigned);
    EXPECT_EQ(extended->size(), 2);
}

TEST_F(DefaultHARTCommands, WritesEchoAndADownloadWritesBackWhatTheUploadRead) {
    std::set<std::string, std::less<>> uploaded;
    for (int number : kUpload) {
        for (const auto& name : responseOf(number)) {
            if (!isConstant(name)) {
                uploaded.insert(name);
            }
        }
    }

    // A command is chosen for a variable only when its response carries the variable.
    for (const auto& [number, definition] : m_commands) {
        if (definition->commandType() != fdt_write) {
            continue;
        }
        const auto response = responseOf(number);
        for (const auto& name : requestOf(number)) {
            if (isConstant(name) || kCommandNumberFields.count(name)) {
                continue;
            }
            EXPECT_NE(std::find(response.begin(), response.end(), name), response.end())
                << number << " writes " << name << " without echoing it";
        }
    }

    for (int number : kDownload) {
        for (const auto& name : requestOf(number)) {
            if (isConstant(name) || kCommandNumberFields.count(name)) {
                continue;
            }
            SCOPED_TRACE(std::to_string(number) + " writes " + name);
            EXPECT_TRUE(uploaded.count(name)) << "which no upload command reads";
            const auto defined = parameter(name);
            EXPECT_TRUE(defined && defined->persistent());
        }
    }

    // Lists derived from the persistent variables read what the fixed upload list reads.
    for (const auto& defined : *m_root->CmdParameter()) {
        if (defined->persistent()) {
            EXPECT_TRUE(uploaded.count(defined->ParameterName()->name())) << defined->ParameterName()->name();
        }
    }
}

}  // namespace
