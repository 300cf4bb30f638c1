#pragma once
// Command definitions for the variable-list tests: a definition file written into a temporary
// folder and read through the model's own loader, validated against the schemas in data/XML.

#include "PandevCommand/CXMLLoad.h"
#include "os/testing/TempFolder.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace PandevDtm::test {

// <HARTCommand> with a request and/or a response naming the given fields (each "" for none).
inline std::string command(int number, std::string_view extension, std::string_view type,
                           std::string_view requestFields, std::string_view responseFields) {
    auto fields = [](std::string_view names) {
        std::string text;
        size_t start = 0;
        while (start < names.size()) {
            size_t end = names.find(',', start);
            if (end == std::string_view::npos)
                end = names.size();
            text += "<ParameterName name=\"" + std::string(names.substr(start, end - start)) + "\"/>";
            start = end + 1;
        }
        return text;
    };
    std::string text = "<HARTCommand commandNumber=\"" + std::to_string(number) + "\" commandExtension=\"" +
                       std::string(extension) + "\" commandType=\"" + std::string(type) + "\">";
    if (!requestFields.empty())
        text += "<Request>" + fields(requestFields) + "</Request>";
    if (!responseFields.empty())
        text += "<Response>" + fields(responseFields) + "</Response>";
    return text + "</HARTCommand>\n";
}

// <CmdParameter> of the given name and data type; extra holds further attributes as written.
inline std::string parameter(std::string_view name, std::string_view dataType, std::string_view extra = {}) {
    return "<CmdParameter fdt:id=\"id-" + std::string(name) + "\" fdt:dataType=\"" + std::string(dataType) +
           "\" parameterComment=\"Comment of " + std::string(name) + "\" " + std::string(extra) +
           "><ParameterName name=\"" + std::string(name) + "\"/></CmdParameter>\n";
}

// Writes the elements as a definition file and loads it; a load failure fails the test.
inline std::shared_ptr<PandevCommand::CXML_FDT> loadDefinitions(std::string_view elements) {
    os::testing::TempFolder folder;
    const auto file = folder.write(
        "38_201_5_1033_cmd.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
        "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n" +
            std::string(elements) + "</FDT>\n");
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    const bool loaded = loader.Load(file.string(), root, std::make_shared<xml::SchemaCache>());
    EXPECT_TRUE(loaded) << loader.errorString();
    return loaded ? root : std::make_shared<PandevCommand::CXML_FDT>();
}

} // namespace PandevDtm::test
