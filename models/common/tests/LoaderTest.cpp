/*
 * Tests for reading a Station document into a tree of model objects and for writing such a tree
 * back, with the results, error texts and root pointers of failed calls. The fixture writes two
 * schemas into a temporary folder and registers them in a cache that the tests hand to the loader.
 * A test builds a tree in code or loads one from text, then compares the generated text or the
 * values read. A CXMLLoad keeps its document and its last error text between calls, so a test
 * takes a new loader where it needs a clean start. The last two tests run without the fixture's
 * cache and need the program folder set before the first load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "common/testing/TempFolder.h"
#include "TestStation.h"
#include "com/Date.h"
#include "common/testing/ModelTestSupport.h"
#include "os/Debugger.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"
#include "xml/SchemaCache.h"

using models::testing::kReadingFailed;
using models::testing::fromRoot;
using models::test::TempFolder;
using station::CXML_Channel;
using station::CXML_Station;
using station::CXML_Tap;
using station::CXMLLoad;
using station::FdtProbe;

namespace {

// Expected from loading and from generating alike: both look for the root element in the document
// the loader holds.
constexpr const char* kRootMissing = "The top level node is not 'Station'";
constexpr const char* kWritingFailed = "The structure doesn't conform to StationSchema.xml";
// The start tag is left open, without its closing bracket, so that a test can append attributes to
// it. Expected texts begin with it too, because generated documents carry the same two namespace
// declarations.
constexpr const char* kOpen =
    R"(<Station xmlns="x-schema:StationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

// The attributes are joined directly to the last quote of kOpen, so a non-empty list must begin
// with a blank, as in ' count="3"'. Either argument may be empty.
std::string document(const std::string& attributes, const std::string& body)
{
    return models::testing::wholeDocument(kOpen + attributes, body);
}

// Both schemas in a folder of their own, registered by full path in a cache of the caller's.
class StationTest : public ::testing::Test {
protected:
    // A failed ASSERT here is fatal, so googletest skips the test body and no test runs against a
    // cache that lacks a schema.
    void SetUp() override
    {
        m_folder.write("XML/StationSchema.xml", station::kStationSchema);
        m_folder.write("XML/FDTDataTypesSchema.xml", station::kFdtSchema);
        ASSERT_TRUE(m_cache->AddSchema((m_folder.path() / "XML/FDTDataTypesSchema.xml").string())) << m_cache->lastError();
        ASSERT_TRUE(m_cache->AddSchema((m_folder.path() / "XML/StationSchema.xml").string())) << m_cache->lastError();
    }

    // Builds a new tree on each call, so a test may change its copy freely. Every attribute of the
    // root is put except retries, which leaves the written default visible in the expected text.
    std::shared_ptr<CXML_Station> builtRoot()
    {
        auto root = std::make_shared<CXML_Station>();
        root->nodeId("S1");
        root->count(7);
        root->limit(100000);
        root->active(true);
        root->stamp(com::Date::fromParts(2024, 5, 6, 7, 8, 9));
        // The bytes 1, 2, 3 are written as base64: the 24 bits split into the groups 0, 16, 8 and
        // 3, which gives "AQID".
        root->blob(com::Variant(std::vector<uint8_t>{1, 2, 3}));
        root->mode(station::mode_manual);
        auto probe = std::make_shared<FdtProbe>();
        probe->name = "p1";
        root->Probe(probe);
        auto a = std::make_shared<CXML_Channel>();
        a->name("a");
        for (int16_t level : {1, 2}) {
            auto tap = std::make_shared<CXML_Tap>();
            tap->level(level);
            a->Tap()->Add(tap);
        }
        auto b = std::make_shared<CXML_Channel>();
        b->name("b");
        root->Channel()->Add(a);
        root->Channel()->Add(b);
        return root;
    }

    // Members are destroyed in reverse order, so the fixture releases the cache before the folder
    // that holds its schema files.
    TempFolder m_folder;
    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
};

// Pins attribute order, child order, tabs and line ends. Children of the root stand without
// indentation and a Tap one tab deeper. Channel b has no taps and becomes an empty element, and
// retries="3" appears although builtRoot never puts it.
TEST_F(StationTest, GeneratedDocumentHasTheExactLayout)
{
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, builtRoot())) << loader.errorString();
    EXPECT_EQ(fromRoot(text, "Station"),
              std::string(kOpen) +
                  R"( fdt:nodeId="S1" count="7" limit="100000" active="1" stamp="2024-05-06T07:08:09" blob="AQID" mode="manual" retries="3">)"
                  "\r\n<fdt:Probe fdt:name=\"p1\"/>"
                  "\r\n<Channel name=\"a\">"
                  "\r\n\t<Tap level=\"1\"/>"
                  "\r\n\t<Tap level=\"2\"/>"
                  "\r\n</Channel>"
                  "\r\n<Channel name=\"b\"/>"
                  "\r\n</Station>\r\n");
    // Checked apart from the comparison above, which covers the text from the root element on.
    EXPECT_EQ(text.find("<?xml"), 0u);

    // The same document saved as a file.
    CXMLLoad fileLoader;
    // Written by a second loader because the first one now holds a document and would write that
    // again, whatever root it is given.
    const auto file = m_folder.path() / "out.xml";
    ASSERT_TRUE(fileLoader.Generate(file.string(), builtRoot()));
    EXPECT_EQ(TempFolder::read(file), text);
}

TEST_F(StationTest, NewRootCarriesOnlyDefaultsAndPutAttributes)
{
    auto root = std::make_shared<CXML_Station>();
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root));
    // The default is written although the member reads 0; nothing else without a flag.
    EXPECT_EQ(fromRoot(text, "Station"), std::string(kOpen) + " retries=\"3\"/>\r\n");
    // The default goes into the text alone; generating does not store the 3 in the model.
    EXPECT_EQ(root->retries(), 0);

    // Zero and false are written once they have been put: the flag decides, not the value. The put
    // 0 also takes the place of the default 3.
    root = std::make_shared<CXML_Station>();
    root->retries(0);
    root->active(false);
    CXMLLoad second;
    ASSERT_TRUE(second.GenerateXML(text, root));
    EXPECT_EQ(fromRoot(text, "Station"), std::string(kOpen) + " active=\"0\" retries=\"0\"/>\r\n");
}

TEST_F(StationTest, LoadReadsTypedAttributesAndChildren)
{
    const std::string xml = document(
        R"( fdt:nodeId="N" count="32767" limit="4000000000" active="true" stamp="2001-02-03T04:05:06" blob="AQID" mode="service" retries="5")",
        R"(<Channel name="x"><Tap level="9"/></Channel><fdt:Probe fdt:name="pp"/><Channel name="y"/>)");
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    // The largest signed 32-bit value is 2147483647. The document passes the schema and fails
    // later, when the value is stored, hence the reading error and not a parse error.
    ASSERT_FALSE(loader.LoadXML(xml, root, m_cache)) << "4000000000 does not fit a 32-bit member";
    EXPECT_EQ(loader.errorString(), kReadingFailed);

    std::string fitting = xml;
    // The 10 is the length of "4000000000". The same loader is used again, which shows that a
    // failed load does not block the next one.
    fitting.replace(fitting.find("4000000000"), 10, "2000000000");
    ASSERT_TRUE(loader.LoadXML(fitting, root, m_cache)) << loader.errorString();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->nodeId(), "N");
    EXPECT_EQ(root->count(), 32767);
    EXPECT_EQ(root->limit(), 2000000000);
    // "true" is accepted on reading, while writing gives "1".
    EXPECT_TRUE(root->active());
    EXPECT_EQ(root->stamp().toIso8601(), "2001-02-03T04:05:06");
    EXPECT_EQ(root->blob().bytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(root->mode(), station::mode_service);
    EXPECT_EQ(root->retries(), 5);
    ASSERT_TRUE(root->Probe());
    EXPECT_EQ(root->Probe()->name, "pp");
    // The Probe standing between the two channels neither ends the collection nor counts in it.
    // Items are numbered from 1.
    ASSERT_EQ(root->Channel()->Count(), 2);
    EXPECT_EQ(root->Channel()->Item(1)->name(), "x");
    EXPECT_EQ(root->Channel()->Item(1)->Tap()->Item(1)->level(), 9);
    EXPECT_EQ(root->Channel()->Item(2)->name(), "y");
}

// Each row of the failure table: result, error text and what the root argument receives.
TEST_F(StationTest, LoadFailuresReportTheirTexts)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* error;  // nullptr: the cache's own parse error text
        // Untouched keeps the caller's pointer, Nothing sets it to null, and Partial gives a new
        // object with what was read before the failure.
        enum { Untouched, Nothing, Partial } root;
    };
    // The two range rows fail at different stages. 40000 fits ui2, which ends at 65535, so the
    // schema accepts it and the 16-bit member overflows on reading. 300 exceeds the 255 of ui1, so
    // validation refuses the document before a root is made.
    const Case cases[] = {
        {"not well formed", "<Station", nullptr, Case::Untouched},
        {"invalid against the schema", document(R"( count="many")", ""), nullptr, Case::Untouched},
        {"other root element", R"(<Other xmlns:fdt="x-schema:FDTDataTypesSchema.xml"/>)", kRootMissing, Case::Nothing},
        {"root of another model's schema", R"(<Station xmlns="x-schema:OtherSchema.xml" count="1"/>)",
         "The document is of another kind: its top level node 'Station' belongs to x-schema:OtherSchema.xml, not to "
         "x-schema:StationSchema.xml",
         Case::Nothing},
        {"ui2 above 32767", document(R"( fdt:nodeId="A" count="40000")", ""), kReadingFailed, Case::Partial},
        {"ui1 out of range in a nested element", document("", R"(<Channel name="c"><Tap level="300"/></Channel>)"), nullptr,
         Case::Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXMLLoad loader;
        // A root that is not null beforehand lets the switch below tell a pointer left alone from
        // one set to null.
        auto sentinel = std::make_shared<CXML_Station>();
        std::shared_ptr<CXML_Station> root = sentinel;
        EXPECT_FALSE(loader.LoadXML(c.xml, root, m_cache));
        if (c.error) {
            EXPECT_EQ(loader.errorString(), c.error);
        } else {
            // The expected text comes from parsing the same document again with the same cache, so
            // the parser's wording is not fixed here. The check against "" keeps two empty texts
            // from passing as equal.
            xml::Document parsed;
            ASSERT_FALSE(m_cache->ParseText(c.xml, parsed));
            EXPECT_EQ(loader.errorString(), m_cache->ParseErrorText(parsed));
            EXPECT_NE(loader.errorString(), "");
        }
        switch (c.root) {
        case Case::Untouched: EXPECT_EQ(root, sentinel); break;
        case Case::Nothing: EXPECT_EQ(root, nullptr); break;
        case Case::Partial:
            ASSERT_TRUE(root);
            EXPECT_NE(root, sentinel);
            EXPECT_EQ(root->nodeId(), "A");  // read before the overflow
            break;
        }
    }
}

TEST_F(StationTest, RootWithoutNamespaceOrInItsOwnLoads)
{
    // Only a root that names another schema is of another kind; the schema's file name is
    // compared without regard to case, as the file system finds it.
    for (const std::string& xml : {std::string(R"(<Station count="3"/>)"),
                                  std::string(R"(<Station xmlns="x-schema:stationschema.XML" count="3"/>)")}) {
        SCOPED_TRACE(xml);
        CXMLLoad loader;
        std::shared_ptr<CXML_Station> root;
        ASSERT_TRUE(loader.LoadXML(xml, root, m_cache)) << loader.errorString();
        EXPECT_EQ(root->count(), 3);
    }
}

TEST_F(StationTest, GenerationFailuresReportTheirTexts)
{
    std::string text = "untouched";

    // Nothing as the root on a fresh loader: the writing fails, the new document stays held.
    CXMLLoad empty;
    EXPECT_FALSE(empty.GenerateXML(text, nullptr));
    EXPECT_EQ(empty.errorString(), kWritingFailed);
    EXPECT_FALSE(empty.GenerateXML(text, builtRoot())) << "the second root is ignored";
    EXPECT_EQ(text, "untouched");

    // A member value that the writer cannot render.
    auto bad = std::make_shared<CXML_Station>();
    // An array of variants has no text form here, unlike the byte array that builtRoot puts in the
    // same member.
    bad->blob(com::Variant(std::vector<com::Variant>{com::Variant(int16_t{1})}));
    CXMLLoad badLoader;
    EXPECT_FALSE(badLoader.GenerateXML(text, bad));
    EXPECT_EQ(badLoader.errorString(), kWritingFailed);

    // The held document lacks the root element: another root, or the empty document of a
    // failed parse.
    for (const char* xml : {"<Other/>", "<Station"}) {
        SCOPED_TRACE(xml);
        CXMLLoad other;
        std::shared_ptr<CXML_Station> root;
        EXPECT_FALSE(other.LoadXML(xml, root, m_cache));
        // The failed load still leaves its document in the loader, so generating searches that one
        // for a Station. For "<Station" this replaces the parse error text with the missing root
        // text.
        EXPECT_FALSE(other.GenerateXML(text, builtRoot()));
        EXPECT_EQ(other.errorString(), kRootMissing);
        EXPECT_EQ(text, "untouched");
    }

    // A file that cannot be written: False, the error text as it was.
    const auto unwritableFile = (m_folder.path() / "missing" / "x.xml").string();
    CXMLLoad fresh;
    EXPECT_FALSE(fresh.Generate(unwritableFile, builtRoot()));
    EXPECT_EQ(fresh.errorString(), "");
    // The counterpart of the fresh loader: a failed file write neither sets an error text nor
    // clears the one from the earlier load.
    CXMLLoad partial;
    std::shared_ptr<CXML_Station> root;
    EXPECT_FALSE(partial.LoadXML(document(R"( count="40000")", ""), root, m_cache));
    EXPECT_FALSE(partial.Generate(unwritableFile, root));
    EXPECT_EQ(partial.errorString(), kReadingFailed);
}

TEST_F(StationTest, GenerationOnALoadedDocumentRewritesItInPlace)
{
    // Mixes known content with things the model has no member for: a comment, the x:note attribute
    // and the x:Extra element. These must survive the rewriting.
    const std::string xml = std::string("<?xml version=\"1.0\"?>\n") + kOpen +
                            R"( xmlns:x="urn:extra" count="7" x:note="keep" mode="Auto">
  <!-- keep me -->
  <Channel name="a"/>
  <x:Extra x:flag="1"><x:Inner/></x:Extra>
  <fdt:Probe fdt:name="p"/>
</Station>)";
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    ASSERT_TRUE(loader.LoadXML(xml, root, m_cache)) << loader.errorString();
    // The table spells it "auto" and the comparison minds case. The held text "Auto" is still
    // written back unchanged.
    EXPECT_EQ(root->mode(), 0) << "text outside the table reads as 0";
    // A lowered flag leaves the held attribute as it was; a new one is added behind the others.
    root->count(9);
    // The put of 9 raised the flag and this lowers it, so neither 9 nor a removal reaches the text
    // and count="7" remains.
    root->countUndefine();
    root->active(true);

    // Children the model knows are written anew behind the foreign nodes and in the model's order,
    // so Probe now precedes Channel although the source had them the other way round. The source
    // has no retries, so its default is added after active.
    const std::string expected = std::string(kOpen) +
                                 R"( xmlns:x="urn:extra" count="7" x:note="keep" mode="Auto" active="1" retries="3">)"
                                 "\r\n<!-- keep me -->"
                                 "\r\n<x:Extra x:flag=\"1\">"
                                 "\r\n\t<x:Inner/>"
                                 "\r\n</x:Extra>"
                                 "\r\n<fdt:Probe fdt:name=\"p\"/>"
                                 "\r\n<Channel name=\"a\"/>"
                                 "\r\n</Station>\r\n";
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    EXPECT_EQ(fromRoot(text, "Station"), expected);

    // A second generation writes the held root again and ignores the one passed.
    ASSERT_TRUE(loader.GenerateXML(text, builtRoot()));
    EXPECT_EQ(fromRoot(text, "Station"), expected);

    // The rewritten text loads again under the same schema.
    CXMLLoad again;
    std::shared_ptr<CXML_Station> reread;
    EXPECT_TRUE(again.LoadXML(text, reread, m_cache)) << again.errorString();
}

TEST_F(StationTest, EnumerationTextsAndValues)
{
    // The value put, the text it gives and the value read back. Numbers outside 1 to 3 are not
    // kept: 4 and -1 give an empty text and read as 0, just as 0 does.
    struct Case {
        int32_t put;
        const char* text;
        int32_t reads;
    };
    const Case cases[] = {{1, "auto", 1}, {2, "manual", 2}, {3, "service", 3}, {0, "", 0}, {4, "", 0}, {-1, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        auto root = std::make_shared<CXML_Station>();
        root->mode(c.put);
        EXPECT_EQ(root->modeText(), c.text);
        EXPECT_EQ(root->mode(), c.reads);
        CXMLLoad loader;
        std::string text;
        ASSERT_TRUE(loader.GenerateXML(text, root));
        // The flag is set by every put, so even the empty text is written.
        EXPECT_NE(text.find(std::string(" mode=\"") + c.text + "\""), std::string::npos) << text;
    }
}

TEST_F(StationTest, SingleChildPresentTwiceAnswersNothingAndIsWrittenBack)
{
    const std::string xml =
        document("", R"(<fdt:Probe fdt:name="one"/><fdt:Probe fdt:name="two"/>)");
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    ASSERT_TRUE(loader.LoadXML(xml, root, m_cache)) << loader.errorString();
    // With two probes there is no single one to answer with, so the result is null, as for none.
    // Callers who must tell these apart ask the holder for its count.
    EXPECT_EQ(root->Probe(), nullptr);
    EXPECT_EQ(root->ProbeHolder()->Count(), 2);
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root));
    EXPECT_NE(text.find("<fdt:Probe fdt:name=\"one\"/>\r\n<fdt:Probe fdt:name=\"two\"/>"), std::string::npos) << text;

    // A put on a holder of two adds a third; on a holder of one it replaces the one.
    auto third = std::make_shared<FdtProbe>();
    root->Probe(third);
    EXPECT_EQ(root->ProbeHolder()->Count(), 3);
    auto fresh = std::make_shared<CXML_Station>();
    auto first = std::make_shared<FdtProbe>();
    fresh->Probe(first);
    fresh->Probe(third);
    EXPECT_EQ(fresh->ProbeHolder()->Count(), 1);
    EXPECT_EQ(fresh->Probe(), third);
}

TEST_F(StationTest, ChildWhoseWritingFailsIsLeftOut)
{
    auto root = builtRoot();
    // Makes this one child fail while it is written. The failure stays with the child: generating
    // succeeds and the channels after it are still written.
    root->Probe()->failOnStore = true;
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root)) << loader.errorString();
    EXPECT_EQ(text.find("Probe"), std::string::npos);
    EXPECT_NE(text.find("<Channel name=\"b\"/>"), std::string::npos);
}

TEST_F(StationTest, LoadElementAppendsToHeldChildren)
{
    const std::string xml = document("", R"(<Channel name="a"/><Channel name="b"/>)");
    xml::Document parsed;
    ASSERT_TRUE(m_cache->ParseText(xml, parsed));
    auto root = std::make_shared<CXML_Station>();
    // Loading does not clear the collections first. Two passes over two channels give four items,
    // and items 3 and 4 are the second pass.
    root->LoadElement(parsed.documentElement());
    root->LoadElement(parsed.documentElement());
    ASSERT_EQ(root->Channel()->Count(), 4);
    EXPECT_EQ(root->Channel()->Item(3)->name(), "a");
    EXPECT_EQ(root->Channel()->Item(4)->name(), "b");
}

// A success does not clear the text, so whether a call failed must be read from its result and not
// from errorString.
TEST_F(StationTest, ErrorTextSurvivesASuccess)
{
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    EXPECT_FALSE(loader.LoadXML("<Other/>", root, m_cache));
    ASSERT_TRUE(loader.LoadXML(document("", ""), root, m_cache));
    EXPECT_EQ(loader.errorString(), kRootMissing);
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, root));
    EXPECT_EQ(loader.errorString(), kRootMissing);
}

TEST_F(StationTest, LoadFromFile)
{
    const auto file = m_folder.write("in/station.xml", document(R"( count="3")", ""));
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    ASSERT_TRUE(loader.Load(file.string(), root, m_cache)) << loader.errorString();
    EXPECT_EQ(root->count(), 3);

    CXMLLoad missing;
    std::shared_ptr<CXML_Station> none;
    EXPECT_FALSE(missing.Load((m_folder.path() / "in/none.xml").string(), none, m_cache));
    EXPECT_NE(missing.errorString(), "");
    EXPECT_EQ(none, nullptr);
}

// Without a cache the loader makes its own and registers both schemas by bare file name,
// found in the program folder's "\..\XML"; the caller's variable stays empty.
TEST_F(StationTest, LoaderWithoutCacheRegistersBothSchemasByFileName)
{
    // The folder "bin" under the fixture's folder makes "\..\XML" lead to the schemas that SetUp
    // wrote. It has to be set before the loader first looks for them.
    testenv::setProgramFolder(m_folder.path() / "bin");

    std::shared_ptr<xml::SchemaCache> none;
    CXMLLoad loader;
    std::shared_ptr<CXML_Station> root;
    const bool invalid = loader.LoadXML(document(R"( count="many")", ""), root, none);
    const std::string error = loader.errorString();
    const bool valid = loader.LoadXML(document(R"( count="12")", ""), root, none);
    EXPECT_FALSE(invalid) << "validated, so the schema was registered";
    EXPECT_NE(error, "");
    EXPECT_TRUE(valid) << loader.errorString();
    EXPECT_EQ(root->count(), 12);
    EXPECT_EQ(none, nullptr);
}

// A model schema that does not compile leaves validation off: documents load unvalidated, and
// the debugger output names the schema file and the fault once.
TEST_F(StationTest, SchemaThatDoesNotCompileIsReportedOnceAndLeavesValidationOff)
{
    // Overwrites the good schema from SetUp. The text is well-formed XML but refers to a type that
    // is not defined, so compiling it fails.
    m_folder.write("XML/StationSchema.xml",
                   R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="x-schema:StationSchema.xml">)"
                   R"(<xs:element name="Station" type="NoSuchType"/></xs:schema>)");
    // A process finds and compiles each schema once; the fixture's compiled the good one.
    xml::SchemaCache::forgetCompiledSchemas();
    testenv::setProgramFolder(m_folder.path() / "bin");
    const auto& debugger = testenv::debugger();
    // Each round has a new loader and passes no cache, so a single line afterwards shows that the
    // report is made once for the process and not once per loader.
    for (int round = 0; round < 2; ++round) {
        CXMLLoad loader;
        std::shared_ptr<CXML_Station> root;
        EXPECT_TRUE(loader.LoadXML(document(R"( count="12")", ""), root)) << loader.errorString();
    }
    ASSERT_EQ(debugger.lines().size(), 1u);
    const std::string& line = debugger.lines().front();
    // Only the beginning is compared, up to the path of the schema file; the fault that follows is
    // left open.
    EXPECT_TRUE(line.starts_with("Validation off: The schema file '" + (m_folder.path() / "XML/StationSchema.xml").string() +
                                 "' is not valid: "))
        << line;
}

}  // namespace
