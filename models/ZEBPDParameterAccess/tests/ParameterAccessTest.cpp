#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "ZEBPDParameterAccess/Registration.h"
#include "com/Date.h"
#include "common/testing/FdtObjects.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"

using models::testing::kReadingFailed;
using models::testing::LoadFailure;
using models::testing::expectLoadFailures;
using models::testing::expectEmptyRootWritten;
using models::testing::expectNoRootRefused;
using models::testing::expectWrittenAgainAlike;
using models::testing::fromRoot;
using models::testing::numberVariable;
using models::testing::writtenAndReadBack;
using namespace ZEBPDParameterAccess;

namespace {

constexpr const char* kOpen =
    R"(<Access xmlns="x-schema:ZEBParameterAccessSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

std::string document(const std::string& body)
{
    return models::testing::wholeDocument(kOpen, body);
}

std::shared_ptr<fdt::DtmVariable> floatVariable(const char* name, double number)
{
    return numberVariable(name, number, fdt::fdt_float, true);
}

std::shared_ptr<fdt::CommunicationError> error(int32_t code, const char* description)
{
    auto e = std::make_shared<fdt::CommunicationError>();
    e->setErrorCode(code);
    e->setDescription(description);
    return e;
}

std::shared_ptr<CXML_Parameter> parameter(const char* id)
{
    auto p = std::make_shared<CXML_Parameter>();
    p->id(id);
    return p;
}

// A value, an error, both, and a parameter with every attribute but the value.
std::shared_ptr<CXML_Access> builtRoot()
{
    auto root = std::make_shared<CXML_Access>();
    root->nodeId("values");
    auto value = parameter("PV");
    value->time(com::Date::fromParts(2024, 5, 6, 7, 8, 9));
    value->DtmVariable(floatVariable("PV", -1.5));
    auto failed = parameter("TAG");
    failed->CommunicationError(error(7, "No response"));
    auto both = parameter("SV");
    // Put error first: the value is still written first.
    both->CommunicationError(error(3, "Busy"));
    both->DtmVariable(floatVariable("SV", 2));
    auto attributes = parameter("UNIT");
    attributes->nodeId("n4");
    attributes->tableCode(-1);
    attributes->time(com::Date(0));  // defined, so written although it is the zero date
    for (const auto& p : {value, failed, both, attributes}) {
        root->Parameter()->Add(p);
    }
    return root;
}

TEST(ParameterAccess, GeneratedDocumentHasTheExactLayout)
{
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, builtRoot())) << loader.errorString();
    EXPECT_EQ(fromRoot(text, "Access"),
              std::string(kOpen) + R"( fdt:nodeId="values">)"
                  "\r\n<Parameter fdt:id=\"PV\" fdt:time=\"2024-05-06T07:08:09\">"
                  "\r\n\t<fdt:DtmVariable fdt:name=\"PV\">"
                  "\r\n\t\t<fdt:Value fdt:readAccess=\"1\" fdt:writeAccess=\"0\">"
                  "\r\n\t\t\t<fdt:Variant fdt:dataType=\"float\">"
                  "\r\n\t\t\t\t<fdt:NumberData fdt:number=\"-1.5\"/>"
                  "\r\n\t\t\t</fdt:Variant>"
                  "\r\n\t\t</fdt:Value>"
                  "\r\n\t</fdt:DtmVariable>"
                  "\r\n</Parameter>"
                  "\r\n<Parameter fdt:id=\"TAG\">"
                  "\r\n\t<fdt:CommunicationError fdt:errorCode=\"7\" fdt:description=\"No response\"/>"
                  "\r\n</Parameter>"
                  "\r\n<Parameter fdt:id=\"SV\">"
                  "\r\n\t<fdt:DtmVariable fdt:name=\"SV\">"
                  "\r\n\t\t<fdt:Value fdt:readAccess=\"1\" fdt:writeAccess=\"0\">"
                  "\r\n\t\t\t<fdt:Variant fdt:dataType=\"float\">"
                  "\r\n\t\t\t\t<fdt:NumberData fdt:number=\"2\"/>"
                  "\r\n\t\t\t</fdt:Variant>"
                  "\r\n\t\t</fdt:Value>"
                  "\r\n\t</fdt:DtmVariable>"
                  "\r\n\t<fdt:CommunicationError fdt:errorCode=\"3\" fdt:description=\"Busy\"/>"
                  "\r\n</Parameter>"
                  "\r\n<Parameter fdt:nodeId=\"n4\" fdt:id=\"UNIT\" tableCode=\"-1\" fdt:time=\"1899-12-30T00:00:00\"/>"
                  "\r\n</Access>\r\n");

    expectEmptyRootWritten<CXMLLoad, CXML_Access>(kOpen, "Access");
}

TEST(ParameterAccess, FreshValidatingLoaderReadsTheSameObjects)
{
    std::string text;
    const auto root = writtenAndReadBack<CXMLLoad>(builtRoot(), text);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->nodeId(), "values");
    ASSERT_EQ(root->Parameter()->Count(), 4);

    const auto& value = root->Parameter()->Item(1);
    EXPECT_EQ(value->id(), "PV");
    EXPECT_EQ(value->time(), com::Date::fromParts(2024, 5, 6, 7, 8, 9));
    ASSERT_TRUE(value->DtmVariable());
    EXPECT_EQ(value->DtmVariable()->name(), "PV");
    EXPECT_EQ(value->DtmVariable()->Value()->XML_Variant()->NumberData()->number(), -1.5);
    EXPECT_EQ(value->CommunicationError(), nullptr);

    const auto& failed = root->Parameter()->Item(2);
    EXPECT_EQ(failed->DtmVariable(), nullptr);
    ASSERT_TRUE(failed->CommunicationError());
    EXPECT_EQ(failed->CommunicationError()->errorCode(), 7);
    EXPECT_EQ(failed->CommunicationError()->description(), "No response");
    EXPECT_TRUE(failed->time().isZero()) << "no fdt:time reads as the zero date";

    const auto& both = root->Parameter()->Item(3);
    ASSERT_TRUE(both->DtmVariable());
    EXPECT_EQ(both->DtmVariable()->Value()->XML_Variant()->NumberData()->number(), 2);
    ASSERT_TRUE(both->CommunicationError());
    EXPECT_EQ(both->CommunicationError()->errorCode(), 3);

    const auto& attributes = root->Parameter()->Item(4);
    EXPECT_EQ(attributes->nodeId(), "n4");
    EXPECT_EQ(attributes->tableCode(), -1);
    EXPECT_TRUE(attributes->time().isZero());

    expectWrittenAgainAlike<CXMLLoad>(root, text);
}

TEST(ParameterAccess, SingleChildPresentTwiceAnswersNothingAndIsWrittenBack)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Access> root;
    ASSERT_TRUE(loader.LoadXML(document(R"(<Parameter fdt:id="SV">)"
                                        R"(<fdt:DtmVariable fdt:name="A"/><fdt:DtmVariable fdt:name="B"/>)"
                                        R"(<fdt:CommunicationError fdt:errorCode="1"/>)"
                                        R"(</Parameter>)"),
                               root, nullptr))
        << loader.errorString();
    const auto& p = root->Parameter()->Item(1);
    EXPECT_EQ(p->DtmVariable(), nullptr);
    // Only a list of exactly one is replaced: this adds a third variable, but replaces the error.
    p->DtmVariable(floatVariable("C", 1));
    EXPECT_EQ(p->DtmVariable(), nullptr);
    p->CommunicationError(error(2, "Replaced"));
    EXPECT_EQ(p->CommunicationError()->errorCode(), 2);

    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, nullptr));
    const std::string written = fromRoot(text, "Access");
    const auto a = written.find(R"(<fdt:DtmVariable fdt:name="A"/>)");
    const auto b = written.find(R"(<fdt:DtmVariable fdt:name="B"/>)");
    const auto c = written.find(R"(<fdt:DtmVariable fdt:name="C">)");
    const auto e = written.find(R"(<fdt:CommunicationError fdt:errorCode="2" fdt:description="Replaced"/>)");
    ASSERT_NE(a, std::string::npos) << written;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, e);
    EXPECT_NE(e, std::string::npos) << written;
    EXPECT_EQ(written.find("fdt:errorCode=\"1\""), std::string::npos) << written;
}

TEST(ParameterAccess, Failures)
{
    const LoadFailure cases[] = {
        {"another root element", "<Information/>", "The top level node is not 'Access'"},
        {"time that is no date", document(R"(<Parameter fdt:time="yesterday"/>)"), nullptr},
        // Valid for the schema's "int", too large for the 16-bit member.
        {"table code above 32767", document(R"(<Parameter tableCode="40000"/>)"), kReadingFailed},
    };
    expectLoadFailures<CXMLLoad, CXML_Access>(cases);
    expectNoRootRefused<CXMLLoad>("The structure doesn't conform to ZEBParameterAccessSchema.xml");
}

TEST(ParameterAccess, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("ZEBPDParameterAccess.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_Access>("ZEBPDParameterAccess.CXML_Access"));
    EXPECT_TRUE(registry.createAs<CXML_Parameter>("ZEBPDParameterAccess.CXML_Parameter"));
}

}  // namespace
