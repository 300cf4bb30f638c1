#include "fdt/VariablesConverter.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<fdt::DtmVariable> makeVariable(const char* name, fdt::Fdt_dataType type,
                                               const std::function<void(fdt::Variant&)>& fill)
{
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(name);
    auto value = std::make_shared<fdt::Value>();
    value->setReadAccess(true);
    value->setWriteAccess(true);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(type);
    fill(*variant);
    value->setXML_Variant(variant);
    variable->setValue(value);
    return variable;
}

// One variable of each value kind and one without a value object.
std::shared_ptr<fdt::VariablesDocument> sampleDocument()
{
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    auto& list = *document->DtmVariables();
    list.Add(makeVariable("PV", fdt::fdt_float, [](fdt::Variant& v) {
        auto data = std::make_shared<fdt::NumberData>();
        data->setNumber(-12.25);
        v.setNumberData(data);
    }));
    list.Add(makeVariable("TAG", fdt::fdt_packedAscii, [](fdt::Variant& v) {
        auto data = std::make_shared<fdt::StringData>();
        data->setText(" TT-301 ");
        v.setStringData(data);
    }));
    list.Add(makeVariable("DATE", fdt::fdt_date, [](fdt::Variant& v) {
        auto data = std::make_shared<fdt::TimeData>();
        data->setTime(com::Date::fromParts(2024, 5, 6));
        v.setTimeData(data);
    }));
    list.Add(makeVariable("RAW", fdt::fdt_hexString, [](fdt::Variant& v) {
        auto data = std::make_shared<fdt::BinaryData>();
        data->setBinary({0, 15, 160});
        v.setBinaryData(data);
    }));
    list.Add(makeVariable("MODE", fdt::fdt_enumerator, [](fdt::Variant&) {}));
    return document;
}

TEST(VariablesConverter, DocumentWritesValidatesReadsBackAndWritesTheSameText)
{
    fdt::VariablesConverter converter;
    std::string first;
    ASSERT_TRUE(converter.Write(sampleDocument(), first)) << converter.errorString();
    EXPECT_EQ(0u, first.rfind("<?xml", 0)) << first;
    EXPECT_NE(std::string::npos, first.find("nodeId=\"REQUIRED\""));

    auto cache = std::make_shared<xml::SchemaCache>();
    ASSERT_TRUE(cache->AddSchema("ParameterListSchema.xml")) << cache->lastError();
    std::shared_ptr<fdt::VariablesDocument> read;
    ASSERT_TRUE(converter.Read(first, read, cache)) << converter.errorString() << "\n" << first;
    ASSERT_TRUE(read);
    EXPECT_EQ("REQUIRED", read->nodeId());
    const auto& list = *read->DtmVariables();
    ASSERT_EQ(5, list.Count());
    EXPECT_EQ(-12.25, list.Item(1)->Value()->XML_Variant()->NumberData()->number());
    EXPECT_EQ(" TT-301 ", list.Item(2)->Value()->XML_Variant()->StringData()->text());
    EXPECT_EQ(com::Date::fromParts(2024, 5, 6), list.Item(3)->Value()->XML_Variant()->TimeData()->time());
    EXPECT_EQ((Bytes{0, 15, 160}), list.Item(4)->Value()->XML_Variant()->BinaryData()->binary());
    EXPECT_EQ(fdt::fdt_enumerator, list.Item(5)->Value()->XML_Variant()->dataType());
    EXPECT_FALSE(list.Item(5)->Value()->XML_Variant()->hasValueObject());
    EXPECT_TRUE(list.Item(5)->Value()->writeAccess());

    std::string second;
    ASSERT_TRUE(converter.Write(read, second));
    EXPECT_EQ(first, second);
}

TEST(VariablesConverter, FailuresAnswerFalseAndLeaveTheDocumentAlone)
{
    const std::string valid = [] {
        std::string text;
        fdt::VariablesConverter().Write(sampleDocument(), text);
        return text;
    }();
    struct Case {
        const char* label;
        std::string text;
        const char* error; // a part of the error text
    };
    const std::vector<Case> cases = {
        {"not XML", "<Variables", ""},
        {"root of another name", "<Other/>", "The top level node is not 'Variables'"},
        {"unknown root in the namespace", "<Other xmlns='x-schema:ParameterListSchema.xml'/>", ""},
        {"value object of a wrong type",
         "<Variables xmlns='x-schema:ParameterListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
         "<fdt:DtmVariable fdt:name='X'><fdt:Value><fdt:Variant fdt:dataType='float'>"
         "<fdt:NumberData fdt:number='many'/></fdt:Variant></fdt:Value></fdt:DtmVariable></Variables>",
         ""},
        {"two value objects",
         "<Variables xmlns='x-schema:ParameterListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
         "<fdt:DtmVariable><fdt:Value><fdt:Variant><fdt:NumberData fdt:number='1'/><fdt:StringData fdt:string='a'/>"
         "</fdt:Variant></fdt:Value></fdt:DtmVariable></Variables>",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fdt::VariablesConverter converter;
        auto untouched = std::make_shared<fdt::VariablesDocument>();
        auto document = untouched;
        EXPECT_FALSE(converter.Read(c.text, document));
        EXPECT_EQ(untouched, document);
        EXPECT_FALSE(converter.errorString().empty());
        EXPECT_NE(std::string::npos, converter.errorString().find(c.error)) << converter.errorString();
        // A later success keeps the text of the failure.
        const auto error = converter.errorString();
        EXPECT_TRUE(converter.Read(valid, document)) << converter.errorString();
        EXPECT_EQ(error, converter.errorString());
    }

    fdt::VariablesConverter converter;
    std::string text = "kept";
    EXPECT_FALSE(converter.Write(nullptr, text));
    EXPECT_EQ("kept", text);
}

} // namespace
