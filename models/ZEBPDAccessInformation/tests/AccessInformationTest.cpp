#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/Registration.h"
#include "common/testing/FdtObjects.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "xml/SchemaCache.h"

using models::testing::kReadingFailed;
using models::testing::LoadFailure;
using models::testing::command;
using models::testing::expectLoadFailures;
using models::testing::expectEmptyRootWritten;
using models::testing::expectNoRootRefused;
using models::testing::expectWrittenAgainAlike;
using models::testing::fromRoot;
using models::testing::writtenAndReadBack;
using namespace ZEBPDAccessInformation;

namespace {

constexpr const char* kOpen =
    R"(<Information xmlns="x-schema:ZEBAccessInformationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

std::string document(const std::string& body)
{
    return models::testing::wholeDocument(kOpen, body);
}

std::shared_ptr<CXML_Parameter> fullParameter()
{
    auto p = std::make_shared<CXML_Parameter>();
    p->nodeId("n1");
    p->id("PV");
    p->name("PV");
    p->descriptor("Primary variable");
    p->readAccess(false);
    p->writeAccess(true);
    p->dataType(fdt::fdt_float);
    p->byteLength(4);
    p->tableCode(255);
    p->opc(true);
    p->persistent(true);
    return p;
}

std::shared_ptr<CXML_Information> builtRoot()
{
    auto root = std::make_shared<CXML_Information>();
    // Functions added first are still written after the variables.
    auto read = std::make_shared<CXML_DevFunction>();
    read->comment("Read primary variable");
    read->EnumeratorEntry(command("1"));
    root->DevFunction()->Add(read);
    auto bare = std::make_shared<CXML_Parameter>();
    bare->id("TAG");
    root->Parameter()->Add(bare);
    root->Parameter()->Add(fullParameter());
    return root;
}

TEST(AccessInformation, GeneratedDocumentHasTheExactLayout)
{
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, builtRoot())) << loader.errorString();
    // The access flags, opc and persistent carry their defaults while never put.
    EXPECT_EQ(fromRoot(text, "Information"),
              std::string(kOpen) + ">"
                  "\r\n<Parameter fdt:id=\"TAG\" fdt:readAccess=\"1\" fdt:writeAccess=\"0\" opc=\"0\" persistent=\"0\"/>"
                  "\r\n<Parameter fdt:nodeId=\"n1\" fdt:id=\"PV\" fdt:name=\"PV\" fdt:descriptor=\"Primary variable\""
                  " fdt:readAccess=\"0\" fdt:writeAccess=\"1\" fdt:dataType=\"float\" fdt:byteLength=\"4\" tableCode=\"255\""
                  " opc=\"1\" persistent=\"1\"/>"
                  "\r\n<DevFunction comment=\"Read primary variable\">"
                  "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"1\"/>"
                  "\r\n</DevFunction>"
                  "\r\n</Information>\r\n");

    expectEmptyRootWritten<CXMLLoad, CXML_Information>(kOpen, "Information");
}

TEST(AccessInformation, FreshValidatingLoaderReadsTheSameObjects)
{
    std::string text;
    const auto root = writtenAndReadBack<CXMLLoad>(builtRoot(), text);
    ASSERT_TRUE(root);

    ASSERT_EQ(root->Parameter()->Count(), 2);
    const auto& bare = root->Parameter()->Item(1);
    EXPECT_EQ(bare->id(), "TAG");
    EXPECT_TRUE(bare->readAccess()) << "the written default";
    EXPECT_FALSE(bare->writeAccess());
    EXPECT_EQ(bare->dataType(), fdt::fdt_dataType_Ndef);
    EXPECT_EQ(bare->byteLength(), 0);

    const auto want = fullParameter();
    const auto& got = root->Parameter()->Item(2);
    EXPECT_EQ(got->nodeId(), want->nodeId());
    EXPECT_EQ(got->id(), want->id());
    EXPECT_EQ(got->name(), want->name());
    EXPECT_EQ(got->descriptor(), want->descriptor());
    EXPECT_EQ(got->readAccess(), want->readAccess());
    EXPECT_EQ(got->writeAccess(), want->writeAccess());
    EXPECT_EQ(got->dataType(), fdt::fdt_float);
    EXPECT_EQ(got->byteLength(), want->byteLength());
    EXPECT_EQ(got->tableCode(), want->tableCode());
    EXPECT_EQ(got->opc(), want->opc());
    EXPECT_EQ(got->persistent(), want->persistent());

    ASSERT_EQ(root->DevFunction()->Count(), 1);
    const auto& function = root->DevFunction()->Item(1);
    EXPECT_EQ(function->comment(), "Read primary variable");
    ASSERT_TRUE(function->EnumeratorEntry());
    EXPECT_EQ(function->EnumeratorEntry()->name(), "1");
    EXPECT_EQ(function->EnumeratorEntry()->index(), 0);

    expectWrittenAgainAlike<CXMLLoad>(root, text);
}

// An element without the access attributes reads False, and is written with the defaults.
TEST(AccessInformation, AbsentAccessFlagsReadFalseAndAreWrittenWithDefaults)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Information> root;
    ASSERT_TRUE(loader.LoadXML(document(R"(<Parameter fdt:id="A" fdt:writeAccess="true"/>)"), root, nullptr))
        << loader.errorString();
    const auto& p = root->Parameter()->Item(1);
    EXPECT_FALSE(p->readAccess());
    EXPECT_TRUE(p->writeAccess());
    EXPECT_FALSE(p->opc());
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, nullptr));
    EXPECT_NE(text.find(R"(<Parameter fdt:id="A" fdt:readAccess="1" fdt:writeAccess="1" opc="0" persistent="0"/>)"),
              std::string::npos)
        << text;
}

TEST(AccessInformation, DataTypeTexts)
{
    struct Case {
        int put;
        const char* text;
    };
    const Case cases[] = {{1, "byte"}, {2, "float"}, {9, "ascii"}, {10, "packedAscii"}, {20, "dtmSpecific"},
                          {0, ""},     {21, ""},     {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        auto p = std::make_shared<CXML_Parameter>();
        p->dataType(static_cast<Fdt_dataType>(c.put));
        EXPECT_EQ(p->dataType(), *c.text ? c.put : 0);
        auto root = std::make_shared<CXML_Information>();
        root->Parameter()->Add(p);
        CXMLLoad loader;
        std::string text;
        ASSERT_TRUE(loader.GenerateXML(text, root));
        EXPECT_NE(text.find(std::string(" fdt:dataType=\"") + c.text + "\" "), std::string::npos) << text;
    }

    // The schema admits only the table's texts; read without validation, "Float" reads 0 and
    // is written back as it was.
    xml::SchemaCache unvalidated;
    xml::Document parsed;
    ASSERT_TRUE(unvalidated.ParseText(document(R"(<Parameter fdt:dataType="Float"/>)"), parsed));
    auto root = std::make_shared<CXML_Information>();
    root->LoadElement(parsed.documentElement());
    EXPECT_EQ(root->Parameter()->Item(1)->dataType(), fdt::fdt_dataType_Ndef);
    CXMLLoad writer;
    std::string text;
    ASSERT_TRUE(writer.GenerateXML(text, root));
    EXPECT_NE(text.find(R"( fdt:dataType="Float" )"), std::string::npos) << text;
}

TEST(AccessInformation, EnumeratorEntryPresentTwiceAnswersNothingAndIsWrittenBack)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Information> root;
    ASSERT_TRUE(loader.LoadXML(document(R"(<DevFunction comment="c">)"
                                        R"(<fdt:EnumeratorEntry fdt:name="1"/><fdt:EnumeratorEntry fdt:name="2"/>)"
                                        R"(</DevFunction>)"),
                               root, nullptr))
        << loader.errorString();
    const auto& function = root->DevFunction()->Item(1);
    EXPECT_EQ(function->EnumeratorEntry(), nullptr);
    // Only a list of exactly one entry is replaced: this put adds a third.
    function->EnumeratorEntry(command("3", 1));
    EXPECT_EQ(function->EnumeratorEntry(), nullptr);
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, nullptr));
    EXPECT_NE(text.find("<DevFunction comment=\"c\">"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"1\"/>"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"0\" fdt:name=\"2\"/>"
                        "\r\n\t<fdt:EnumeratorEntry fdt:index=\"1\" fdt:name=\"3\"/>"
                        "\r\n</DevFunction>"),
              std::string::npos)
        << text;

    CXML_DevFunction single;
    auto first = command("48");
    single.EnumeratorEntry(first);
    EXPECT_EQ(single.EnumeratorEntry(), first);
    auto second = command("48", 1);
    single.EnumeratorEntry(second);
    EXPECT_EQ(single.EnumeratorEntry(), second);
}

TEST(AccessInformation, Failures)
{
    const LoadFailure cases[] = {
        {"another root element", "<Values/>", "The top level node is not 'Information'"},
        {"table code above 255", document(R"(<Parameter tableCode="256"/>)"), nullptr},
        {"unknown data type", document(R"(<Parameter fdt:dataType="Float"/>)"), nullptr},
        // Valid for the schema, too large for the 32-bit member.
        {"byte length above 2^31-1", document(R"(<Parameter fdt:byteLength="4294967295"/>)"), kReadingFailed},
    };
    expectLoadFailures<CXMLLoad, CXML_Information>(cases);
    expectNoRootRefused<CXMLLoad>("The structure doesn't conform to ZEBAccessInformationSchema.xml");
}

TEST(AccessInformation, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("ZEBPDAccessInformation.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_Information>("ZEBPDAccessInformation.CXML_Information"));
    EXPECT_TRUE(registry.createAs<CXML_Parameter>("ZEBPDAccessInformation.CXML_Parameter"));
    EXPECT_TRUE(registry.createAs<CXML_DevFunction>("ZEBPDAccessInformation.CXML_DevFunction"));
}

}  // namespace
