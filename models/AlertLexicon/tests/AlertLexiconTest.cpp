#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AlertLexicon/CXMLLoad.h"
#include "AlertLexicon/Registration.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "xml/SchemaCache.h"

using models::testing::kReadingFailed;
using models::testing::LoadFailure;
using models::testing::expectLoadFailures;
using models::testing::expectNoRootRefused;
using models::testing::fromRoot;
using models::test::TempFolder;
using namespace AlertLexicon;

namespace {

constexpr const char* kOpen = R"(<FDT xmlns="x-schema:AlertLexiconSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

std::string document(const std::string& body)
{
    return models::testing::wholeDocument(kOpen, body);
}

std::shared_ptr<CXML_MessageEntry> textEntry(const std::string& text)
{
    auto e = std::make_shared<CXML_MessageEntry>();
    e->messageText(text);
    return e;
}

TEST(AlertLexicon, GeneratedFileHasTheExactLayout)
{
    auto root = std::make_shared<CXML_FDT>();
    root->version("1.3");
    // highIsAlarm is written as "1" although it was never put and reads False.
    auto bare = textEntry("Device malfunction");
    EXPECT_FALSE(bare->highIsAlarm());
    auto full = std::make_shared<CXML_MessageEntry>();
    full->size(4);  // put first, written last: the order is the declaration's
    full->messageText("Loop current #1 mA");
    full->byteInterpretation(fdt_twoByteInteger);
    full->classification(fdt_warning);
    full->highIsAlarm(false);
    full->byteValue(255);
    full->byteIndex(2);
    root->MessageEntry()->Add(bare);
    root->MessageEntry()->Add(full);

    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    EXPECT_EQ(text.find("<?xml version='1.0' encoding='UTF-8'?>"), 0u) << text;
    EXPECT_EQ(fromRoot(text, "FDT"),
              std::string(kOpen) + R"( fdt:version="1.3">)"
                  "\r\n<MessageEntry highIsAlarm=\"1\" messageText=\"Device malfunction\"/>"
                  "\r\n<MessageEntry byteIndex=\"2\" byteValue=\"255\" highIsAlarm=\"0\" classification=\"warning\""
                  " messageText=\"Loop current #1 mA\" byteInterpretation=\"twoByteInteger\" size=\"4\"/>"
                  "\r\n</FDT>\r\n");

    CXMLLoad empty;
    ASSERT_TRUE(empty.GenerateXML(text, std::make_shared<CXML_FDT>()));
    EXPECT_EQ(fromRoot(text, "FDT"), std::string(kOpen) + "/>\r\n");
}

TEST(AlertLexicon, EnumerationPutsStoreTheirTexts)
{
    struct Case {
        int32_t put;
        const char* classification;  // the text stored; the empty one reads 0
        const char* byteInterpretation;
    };
    const Case cases[] = {
        {0, "", ""},          {1, "info", "bit"},          {2, "warning", "oneByteInteger"},
        {3, "error", "twoByteInteger"}, {4, "", "fourByteInteger"}, {5, "", "string"},
        {6, "", "float"},     {7, "", ""},                 {-1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        auto entry = std::make_shared<CXML_MessageEntry>();
        entry->classification(static_cast<Fdt_classification>(c.put));
        entry->byteInterpretation(static_cast<Fdt_byteInterpretation>(c.put));
        EXPECT_EQ(entry->classification(), *c.classification ? c.put : 0);
        EXPECT_EQ(entry->byteInterpretation(), *c.byteInterpretation ? c.put : 0);

        auto root = std::make_shared<CXML_FDT>();
        root->MessageEntry()->Add(entry);
        CXMLLoad loader;
        std::string text;
        ASSERT_TRUE(loader.GenerateXML(text, root));
        // Every put sets the flag, so the empty text is written too.
        EXPECT_NE(text.find(std::string(" classification=\"") + c.classification + "\" "), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(" byteInterpretation=\"") + c.byteInterpretation + "\"/>"), std::string::npos)
            << text;
    }
}

// The schema admits only the table's texts; a node read without validation keeps any other
// text, reads it as 0 and writes it back unchanged.
TEST(AlertLexicon, TextOutsideTheTableReadsZeroAndIsWrittenBack)
{
    const std::string xml = document(R"(<MessageEntry classification="Warning" byteInterpretation="bits"/>)");
    CXMLLoad validating;
    std::shared_ptr<CXML_FDT> rejected;
    EXPECT_FALSE(validating.LoadXML(xml, rejected, nullptr));
    EXPECT_EQ(rejected, nullptr);

    xml::SchemaCache unvalidated;
    xml::Document parsed;
    ASSERT_TRUE(unvalidated.ParseText(xml, parsed));
    auto root = std::make_shared<CXML_FDT>();
    root->LoadElement(parsed.documentElement());
    ASSERT_EQ(root->MessageEntry()->Count(), 1);
    const auto& entry = root->MessageEntry()->Item(1);
    EXPECT_EQ(entry->classification(), fdt_classification_Ndef);
    EXPECT_EQ(entry->byteInterpretation(), fdt_byteInterpretation_Ndef);

    CXMLLoad writer;
    std::string text;
    ASSERT_TRUE(writer.GenerateXML(text, root));
    EXPECT_NE(text.find(R"(<MessageEntry highIsAlarm="1" classification="Warning" byteInterpretation="bits"/>)"),
              std::string::npos)
        << text;
}

// A file as the status text editor writes it: 200 entries over every attribute's range, read
// back by a fresh validating loader and written again byte for byte.
TEST(AlertLexicon, FileOfTwoHundredEntriesLoadsAndRegeneratesIdentically)
{
    auto root = std::make_shared<CXML_FDT>();
    root->nodeId("dgn");
    root->version("2.7");
    for (int i = 0; i < 200; ++i) {
        auto e = std::make_shared<CXML_MessageEntry>();
        e->byteIndex(static_cast<int16_t>(i % 26));
        e->byteValue(static_cast<int16_t>((i * 37) % 256));
        if (i % 3 != 0) {
            e->highIsAlarm(i % 3 == 1);
        }
        e->classification(static_cast<Fdt_classification>(1 + i % 3));
        e->messageText("Status " + std::to_string(i) + " <&> \"#1\" \xC3\xA9");
        e->byteInterpretation(static_cast<Fdt_byteInterpretation>(1 + i % 6));
        if (i % 5 == 0) {
            e->size(static_cast<int16_t>(i % 256));
        }
        root->MessageEntry()->Add(e);
    }
    TempFolder folder;
    const auto written = folder.path() / "0026_00A1_01_1033_dgn.xml";
    CXMLLoad writer;
    ASSERT_TRUE(writer.Generate(written.string(), root)) << writer.errorString();

    CXMLLoad reader;
    std::shared_ptr<CXML_FDT> loaded;
    ASSERT_TRUE(reader.Load(written.string(), loaded, nullptr)) << reader.errorString();
    EXPECT_EQ(loaded->nodeId(), "dgn");
    EXPECT_EQ(loaded->version(), "2.7");
    ASSERT_EQ(loaded->MessageEntry()->Count(), 200);
    for (long i = 1; i <= 200; ++i) {
        SCOPED_TRACE(i);
        const auto& want = root->MessageEntry()->Item(i);
        const auto& got = loaded->MessageEntry()->Item(i);
        EXPECT_EQ(got->byteIndex(), want->byteIndex());
        EXPECT_EQ(got->byteValue(), want->byteValue());
        // An entry whose flag was never put was written with the default "1".
        EXPECT_EQ(got->highIsAlarm(), (i - 1) % 3 == 0 ? true : want->highIsAlarm());
        EXPECT_EQ(got->classification(), want->classification());
        EXPECT_EQ(got->messageText(), want->messageText());
        EXPECT_EQ(got->byteInterpretation(), want->byteInterpretation());
        EXPECT_EQ(got->size(), want->size());
    }

    // Written again on the loader that read it (in place) and on a fresh one.
    const auto rewritten = folder.path() / "rewritten.xml";
    ASSERT_TRUE(reader.Generate(rewritten.string(), nullptr)) << reader.errorString();
    EXPECT_EQ(TempFolder::read(rewritten), TempFolder::read(written));
    CXMLLoad fresh;
    std::string text;
    ASSERT_TRUE(fresh.GenerateXML(text, loaded));
    EXPECT_EQ(text, TempFolder::read(written));
}

TEST(AlertLexicon, Failures)
{
    const LoadFailure cases[] = {
        {"another root element", R"(<Lexicon><MessageEntry/></Lexicon>)",
         "The top level node is not 'FDT'"},
        {"ui1 above 255", document(R"(<MessageEntry byteValue="256"/>)"), nullptr},
        {"boolean text", document(R"(<MessageEntry highIsAlarm="yes"/>)"), nullptr},
    };
    expectLoadFailures<CXMLLoad, CXML_FDT>(cases);
    expectNoRootRefused<CXMLLoad>("The structure doesn't conform to AlertLexiconSchema.xml");
}

TEST(AlertLexicon, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("AlertLexicon.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_FDT>("AlertLexicon.CXML_FDT"));
    EXPECT_TRUE(registry.createAs<CXML_MessageEntry>("AlertLexicon.CXML_MessageEntry"));
}

}  // namespace
