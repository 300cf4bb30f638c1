// The editor's words and lookups over a command definition document built in memory.
#include "FrameSmith/KeywordMaps.h"
#include "FrameSmith/ParameterVocabulary.h"

#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace FrameSmith {
namespace {

using namespace PandevCommand;

TEST(KeywordMapsTest, KeywordsMapBothWays) {
    const struct {
        std::string text;
        Fdt_dataType type;
    } dataTypes[] = {{" float ", fdt_float}, {"Float", fdt_byte}, {"", fdt_dataType_Ndef}, {"   ", fdt_dataType_Ndef},
                     {"byte", fdt_byte}, {"hexString", fdt_hexString}, {"Engineering Unit Codes", fdt_byte}};
    for (const auto& c : dataTypes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataTypeFromKeyword(c.text), c.type);
    }
    EXPECT_EQ(DataTypeKeyword(fdt_byte), "byte");
    EXPECT_EQ(DataTypeKeyword(fdt_dtmSpecific), "byte");
    EXPECT_EQ(DataTypeKeyword(fdt_dataType_Ndef), "");
    EXPECT_EQ(DataTypeKeyword(fdt_structured), "structured");

    EXPECT_EQ(CommandTypeFromKeyword(" read"), fdt_commandType_Ndef) << "callers trim";
    EXPECT_EQ(CommandTypeFromKeyword("action"), fdt_action);
    EXPECT_EQ(CommandTypeKeyword(fdt_write), "write");
    EXPECT_EQ(CommandTypeKeyword(fdt_commandType_Ndef), "");
    EXPECT_EQ(ResponseCodeTypeFromKeyword(" "), fdt_responseCodeType_Ndef);
    EXPECT_EQ(ResponseCodeTypeFromKeyword("warning"), fdt_warning);
    EXPECT_EQ(ResponseCodeTypeKeyword(fdt_ok), "ok");
    EXPECT_EQ(ResponseCodeTypeKeyword(fdt_responseCodeType_Ndef), "");
}

struct CommandSpec {
    int16_t number;
    Fdt_commandType type;
    std::vector<std::string> request;
    std::vector<std::string> response;
};

std::shared_ptr<CXML_ParameterName> nameOf(const std::string& text) {
    auto name = std::make_shared<CXML_ParameterName>();
    name->name(text);
    return name;
}

std::shared_ptr<CXML_FDT> documentWith(const std::vector<CommandSpec>& commands) {
    auto root = std::make_shared<CXML_FDT>();
    for (const auto& c : commands) {
        auto command = std::make_shared<CXML_HARTCommand>();
        command->commandNumber(c.number);
        if (c.type != fdt_commandType_Ndef)
            command->commandType(c.type);
        auto request = std::make_shared<CXML_Request>();
        for (const auto& name : c.request)
            request->ParameterName()->Add(nameOf(name));
        command->Request(request);
        auto response = std::make_shared<CXML_Response>();
        for (const auto& name : c.response)
            response->ParameterName()->Add(nameOf(name));
        command->Response(response);
        root->HARTCommand()->Add(command);
    }
    return root;
}

void addParameter(CXML_FDT& root, const std::string& name, Fdt_dataType type, int16_t size, int16_t tableCode = 0) {
    auto parameter = std::make_shared<CXML_CmdParameter>();
    parameter->id(name);
    parameter->ParameterName(nameOf(name));
    parameter->dataType(type);
    parameter->size(size);
    if (tableCode != 0)
        parameter->tableCode(tableCode);
    parameter->parameterComment("About " + name);
    root.CmdParameter()->Add(parameter, name);
}

TEST(ParameterVocabularyTest, UsageAndCommandsComeFromTheCommandsNamingTheParameter) {
    const struct {
        const char* name;
        std::vector<CommandSpec> commands;
        std::string usage;
        std::string numbers;
    } cases[] = {
        {"read and write", {{3, fdt_read, {}, {"PV"}}, {6, fdt_write, {" pv "}, {}}}, "R/W", "3,6"},
        {"both parts of one", {{48, fdt_action, {"PV"}, {"PV"}}}, "A", "48"},
        {"two reads", {{1, fdt_read, {}, {"PV"}}, {2, fdt_read, {}, {"PV", "PV"}}}, "R", "1,2"},
        {"no type", {{130, fdt_commandType_Ndef, {"PV"}, {}}, {131, fdt_commandType_Ndef, {}, {"PV"}}}, "-/-", "130,131"},
        {"not named", {{3, fdt_read, {}, {"SV"}}}, "-/-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterVocabulary vocabulary(documentWith(c.commands));
        EXPECT_EQ(vocabulary.ParameterUsageText("PV"), c.usage);
        EXPECT_EQ(vocabulary.CommandsUsingParameter("PV"), c.numbers);
    }
}

TEST(ParameterVocabularyTest, TypeSizeAndCommentTextsOfAName) {
    auto root = documentWith({{3, fdt_read, {}, {"UNIT"}}, {3, fdt_read, {}, {}}});
    addParameter(*root, "UNIT", fdt_float, 1, 2);
    addParameter(*root, "ODD", fdt_byte, 1, 5);
    addParameter(*root, "TAG", fdt_packedAscii, 6);
    addParameter(*root, "RAW", fdt_dataType_Ndef, 2);
    const ParameterVocabulary vocabulary(root);
    const struct {
        std::string name;
        std::string type;
        std::string size;
        std::string comment;
    } cases[] = {
        {"UNIT", "Engineering Unit Codes", "1", "About UNIT"},
        {"odd", "", "1", "About ODD"},
        {"TAG", "packedAscii", "6", "About TAG"},
        {"RAW", "", "2", "About RAW"},
        {"$01", "byte", "1", ""},
        {"MISSING", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vocabulary.ParameterTypeText(c.name), c.type);
        EXPECT_EQ(vocabulary.ParameterSizeText(c.name), c.size);
        EXPECT_EQ(vocabulary.ParameterCommentText(c.name), c.comment);
    }
    EXPECT_FALSE(vocabulary.IsSingleCommandNumber(3));
    EXPECT_TRUE(vocabulary.IsSingleCommandNumber(48));
}

TEST(ParameterVocabularyTest, NamesSortOrdinallyAndTablesGoByTheirExactNames) {
    auto root = documentWith({});
    for (const char* name : {"ZETA", "Alpha", "ALPHA2"})
        addParameter(*root, name, fdt_byte, 1);
    EXPECT_EQ(ParameterVocabulary(root).SortedParameterNames(), (std::vector<std::string>{"ALPHA2", "Alpha", "ZETA"}));
    EXPECT_TRUE(ParameterVocabulary(documentWith({})).SortedParameterNames().empty());

    EXPECT_EQ(ParameterVocabulary::TableCodeFromName("Engineering Unit Codes"), 2);
    EXPECT_EQ(ParameterVocabulary::TableCodeFromName("engineering unit codes"), 0);
    EXPECT_EQ(ParameterVocabulary::TableCodeFromName("float"), 0);
    EXPECT_EQ(ParameterVocabulary::TableNameFromCode(26), "Analog Channel Flags");
    EXPECT_EQ(ParameterVocabulary::TableNameFromCode(5), "");
    EXPECT_EQ(ParameterVocabulary::ParameterTypes().size(), 32u);
    EXPECT_EQ(ParameterVocabulary::ParameterTypes()[8], "Engineering Unit Codes");
}

TEST(ParameterVocabularyTest, SizesFollowTheDataType) {
    const struct {
        std::string type;
        std::optional<int16_t> defaultSize;
        std::vector<int32_t> accepted;
        std::vector<int32_t> refused;
    } cases[] = {
        {"byte", 1, {1}, {0, 2}},
        {"unsigned", 1, {1, 4}, {5}},
        {"float", 4, {4}, {3}},
        {"hexString", 24, {1, 253}, {0, 254}},
        {"ascii", 8, {253}, {254}},
        {"packedAscii", 6, {1}, {254}},
        {"date", 3, {3}, {4}},
        {"time", 4, {4}, {3}},
        {"Material Codes", 1, {1, 253}, {0, 254}},
        {"Float", 1, {2}, {254}},
        {"", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ParameterVocabulary::DefaultSize(c.type), c.defaultSize);
        for (const auto size : c.accepted)
            EXPECT_TRUE(ParameterVocabulary::IsSizeAccepted(c.type, size)) << size;
        for (const auto size : c.refused)
            EXPECT_FALSE(ParameterVocabulary::IsSizeAccepted(c.type, size)) << size;
    }
}

} // namespace
} // namespace FrameSmith
