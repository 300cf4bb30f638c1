#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZEBPDFunctionAccess/CXMLLoad.h"
#include "ZEBPDFunctionAccess/Registration.h"
#include "common/testing/FdtObjects.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"

using models::testing::kReadingFailed;
using models::testing::LoadFailure;
using models::testing::command;
using models::testing::expectLoadFailures;
using models::testing::expectEmptyRootWritten;
using models::testing::expectNoRootRefused;
using models::testing::expectWrittenAgainAlike;
using models::testing::fromRoot;
using models::testing::numberVariable;
using models::testing::writtenAndReadBack;
using namespace ZEBPDFunctionAccess;

namespace {

constexpr const char* kOpen =
    R"(<Values xmlns="x-schema:ZEBFunctionAccessSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

std::string document(const std::string& body)
{
    return models::testing::wholeDocument(kOpen, body);
}

// A command with three request variables, then one without any.
std::shared_ptr<CXML_Values> builtRoot()
{
    auto root = std::make_shared<CXML_Values>();
    auto range = std::make_shared<CXML_DevFunction>();
    range->nodeId("f1");
    range->comment("Write range values");
    // Variables added before the entry are still written after it.
    for (auto [name, number] : {std::pair{"UNIT", 7.0}, {"UPPER", 100.0}, {"LOWER", 4.0}}) {
        range->DtmVariable()->Add(numberVariable(name, number, fdt::fdt_byte));
    }
    range->EnumeratorEntry(command("35"));
    auto reset = std::make_shared<CXML_DevFunction>();
    reset->EnumeratorEntry(command("42", 1));
    root->DevFunction()->Add(range);
    root->DevFunction()->Add(reset);
    return root;
}

std::string variableXml(const char* name, const char* number)
{
    return std::string("\r\n\t<fdt:DtmVariable fdt:name=\"") + name + "\">"
           "\r\n\t\t<fdt:Value fdt:readAccess=\"0\" fdt:writeAccess=\"0\">"
           "\r\n\t\t\t<fdt:Variant fdt:dataType=\"byte\">"
           "\r\n\t\t\t\t<fdt:NumberData fdt:number=\"" + number + "\"/>"
           "\r\n\t\t\t</fdt:Variant>"
           "\r\n\t\t</fdt:Value>"
           "\r\n\t</fdt:DtmVariable>";
}

TEST(FunctionAccess, GeneratedDocumentHasTheExactLayout)
{
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, builtRoot())) << loader.errorString();
    EXPECT_EQ(fromRoot(text, "Values"),
              std::string(kOpen) + ">"
                  "\r\n<DevFunction fdt:nodeId=\"f1\" comment=\"Write range values\">"
                  "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"35\"/>" +
                  variableXml("UNIT", "7") + variableXml("UPPER", "100") + variableXml("LOWER", "4") +
                  "\r\n</DevFunction>"
                  "\r\n<DevFunction>"
                  "\r\n\t<fdt:EnumeratorEntry fdt:index=\"1\" fdt:name=\"42\"/>"
                  "\r\n</DevFunction>"
                  "\r\n</Values>\r\n");

    expectEmptyRootWritten<CXMLLoad, CXML_Values>(kOpen, "Values");
}

TEST(FunctionAccess, FreshValidatingLoaderReadsTheSameObjects)
{
    std::string text;
    const auto root = writtenAndReadBack<CXMLLoad>(builtRoot(), text);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->DevFunction()->Count(), 2);

    const auto& range = root->DevFunction()->Item(1);
    EXPECT_EQ(range->nodeId(), "f1");
    EXPECT_EQ(range->comment(), "Write range values");
    ASSERT_TRUE(range->EnumeratorEntry());
    EXPECT_EQ(range->EnumeratorEntry()->name(), "35");
    EXPECT_EQ(range->EnumeratorEntry()->index(), 0);
    const auto& variables = range->DtmVariable();
    ASSERT_EQ(variables->Count(), 3);
    const char* names[] = {"UNIT", "UPPER", "LOWER"};
    const double numbers[] = {7, 100, 4};
    for (long i = 1; i <= 3; ++i) {
        EXPECT_EQ(variables->Item(i)->name(), names[i - 1]);
        EXPECT_EQ(variables->Item(i)->Value()->XML_Variant()->NumberData()->number(), numbers[i - 1]);
    }

    // No variables: the list reads empty, not absent.
    const auto& reset = root->DevFunction()->Item(2);
    ASSERT_TRUE(reset->DtmVariable());
    EXPECT_EQ(reset->DtmVariable()->Count(), 0);
    EXPECT_EQ(reset->EnumeratorEntry()->index(), 1);

    expectWrittenAgainAlike<CXMLLoad>(root, text);
}

TEST(FunctionAccess, EnumeratorEntryPresentTwiceAnswersNothingAndIsWrittenBack)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Values> root;
    ASSERT_TRUE(loader.LoadXML(document(R"(<DevFunction>)"
                                        R"(<fdt:DtmVariable fdt:name="A"/>)"
                                        R"(<fdt:EnumeratorEntry fdt:name="1"/><fdt:EnumeratorEntry fdt:name="2"/>)"
                                        R"(</DevFunction>)"),
                               root, nullptr))
        << loader.errorString();
    const auto& function = root->DevFunction()->Item(1);
    EXPECT_EQ(function->EnumeratorEntry(), nullptr);
    EXPECT_EQ(function->DtmVariable()->Count(), 1);
    // Only a list of exactly one entry is replaced: this put adds a third.
    function->EnumeratorEntry(command("3"));
    EXPECT_EQ(function->EnumeratorEntry(), nullptr);

    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, nullptr));
    EXPECT_NE(text.find("<DevFunction>"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"1\"/>"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"2\"/>"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"3\"/>"
                        "\r\n\t<fdt:DtmVariable fdt:name=\"A\"/>"
                        "\r\n</DevFunction>"),
              std::string::npos)
        << text;

    // The variables are a plain list: a put replaces it, nothing drops it.
    CXML_DevFunction own;
    auto list = std::make_shared<fdt::DtmVariableList>();
    own.DtmVariable(list);
    EXPECT_EQ(own.DtmVariable(), list);
    own.DtmVariable(nullptr);
    EXPECT_NE(own.DtmVariable(), list);
    EXPECT_EQ(own.DtmVariable()->Count(), 0);
}

TEST(FunctionAccess, Failures)
{
    const LoadFailure cases[] = {
        {"another root element", "<Access/>", "The top level node is not 'Values'"},
        {"entry index that is no number", document(R"(<DevFunction><fdt:EnumeratorEntry fdt:index="x"/></DevFunction>)"),
         nullptr},
    };
    expectLoadFailures<CXMLLoad, CXML_Values>(cases);
    expectNoRootRefused<CXMLLoad>("The structure doesn't conform to ZEBFunctionAccessSchema.xml");
}

TEST(FunctionAccess, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("ZEBPDFunctionAccess.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_Values>("ZEBPDFunctionAccess.CXML_Values"));
    EXPECT_TRUE(registry.createAs<CXML_DevFunction>("ZEBPDFunctionAccess.CXML_DevFunction"));
}

}  // namespace
