#include "plinth/FunctionCall.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

using plinth::FunctionIdOf;

TEST(FunctionCallTest, TheFunctionIdIsReadWhereverTheElementStands) {
    xml::SchemaCache cache;
    const std::vector<std::pair<std::string, std::optional<long>>> cases = {
        {R"(<FDT><FunctionCall functionId="102"/></FDT>)", 102},
        {R"(<FunctionCall functionId="7"/>)", 7},
        {R"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><Call><fdt:FunctionCall functionId=" 1001 "/></Call></FDT>)",
         1001},
        {R"(<FDT><FunctionCall/></FDT>)", std::nullopt},
        {R"(<FDT><FunctionCall functionId="abc"/></FDT>)", std::nullopt},
        {R"(<FDT><FunctionCall functionId="1.5"/></FDT>)", std::nullopt},
        {R"(<FDT><FunctionCall functionId="1e300"/></FDT>)", std::nullopt},
        {R"(<FDT><FunctionCall functionId="-1e19"/></FDT>)", std::nullopt},
        {R"(<FDT><Other functionId="3"/></FDT>)", std::nullopt},
        {"<FDT><FunctionCall functionId=\"3\">", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FunctionIdOf(text, cache), expected) << text;
}
