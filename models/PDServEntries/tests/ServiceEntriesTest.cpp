/*
 * Exercises the service-entries model through its public calls: a CXMLLoad turns XML into a
 * CXML_ServiceEntriesList, the test changes the objects, and the loader writes them back as text
 * or to a file. A loader that has loaded a document rewrites that document, while a fresh one
 * starts from a bare root, so it matters which loader a test writes with. Exact text comparisons
 * pin element order, indentation and line ends. Other tests cover the defined flags, what failures
 * leave behind and creation by ProgID.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PDServEntries/CXMLLoad.h"
#include "PDServEntries/Registration.h"
#include "common/testing/ModelTestSupport.h"
#include "common/testing/TempFolder.h"
#include "xml/SchemaCache.h"

using models::testing::fromRoot;
using models::test::TempFolder;
using namespace PDServEntries;

namespace {

// Both texts are compared with errorString() in full, so a change of wording in the loader fails
// these tests.
constexpr const char* kRootMissing = "The top level node is not 'ServiceEntriesList'";
constexpr const char* kWritingFailed = "The structure doesn't conform to ServiceEntriesSchema.xml";

// Without a value the put is skipped, not made with an empty text: a put of "" would raise the
// defined flag, and the entry could no longer stand for one that has a key alone.
std::shared_ptr<CXML_CommonEntries> entry(const char* key, const char* value = nullptr)
{
    auto e = std::make_shared<CXML_CommonEntries>();
    e->Key(key);
    if (value) {
        e->Value(value);
    }
    return e;
}

TEST(ServiceEntries, NewEmptyListIsABareRoot)
{
    // This loader has loaded nothing, so the declaration and the root both have to come from the
    // writer itself.
    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, std::make_shared<CXML_ServiceEntriesList>()));
    EXPECT_EQ(text.find("<?xml version='1.0' encoding='UTF-8'?>"), 0u) << text;
    EXPECT_EQ(fromRoot(text, "ServiceEntriesList"), "<ServiceEntriesList/>\r\n");
}

TEST(ServiceEntries, GeneratedListHasTheExactLayout)
{
    auto list = std::make_shared<CXML_ServiceEntriesList>();
    auto product = std::make_shared<CXML_ProductEntries>();
    product->Key("P1");
    product->CommonEntries()->Add(entry("Inner", "x"));
    // Added first, written after all entries.
    list->ProductEntries()->Add(product);
    list->CommonEntries()->Add(entry("Service", "3;4"));
    list->CommonEntries()->Add(entry("TraceFile"));
    // Neither a key is put nor a collection touched here, so this product has to come out as the
    // bare <ProductEntries/>.
    auto emptyProduct = std::make_shared<CXML_ProductEntries>();
    list->ProductEntries()->Add(emptyProduct);

    CXMLLoad loader;
    std::string text;
    ASSERT_TRUE(loader.GenerateXML(text, list)) << loader.errorString();
    // Children of the root start at the line's beginning, and only the entry nested in P1 gets a
    // tab. The entry without a value has no Value attribute at all, rather than an empty one.
    EXPECT_EQ(fromRoot(text, "ServiceEntriesList"),
              "<ServiceEntriesList>"
              "\r\n<CommonEntries Key=\"Service\" Value=\"3;4\"/>"
              "\r\n<CommonEntries Key=\"TraceFile\"/>"
              "\r\n<ProductEntries Key=\"P1\">"
              "\r\n\t<CommonEntries Key=\"Inner\" Value=\"x\"/>"
              "\r\n</ProductEntries>"
              "\r\n<ProductEntries/>"
              "\r\n</ServiceEntriesList>\r\n");
}

TEST(ServiceEntries, LoadedFileIsRewrittenInPlace)
{
    TempFolder folder;
    const auto file = folder.write("ServiceEntries.xml",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<ServiceEntriesList Owner=\"setup\">\n"
                                   "  <!-- trace -->\n"
                                   "  <CommonEntries Key=\"Service\" Value=\"1\"/>\n"
                                   "  <ProductEntries Key=\"P\"><CommonEntries Key=\"A\" Value=\"a\"/></ProductEntries>\n"
                                   "  <CommonEntries Key=\"Dup\" Value=\"first\" Note=\"n\"/>\n"
                                   "  <CommonEntries Key=\"Dup\" Value=\"second\"/>\n"
                                   "  <CommonEntries Key=\"OnlyKey\"/>\n"
                                   "  <Unknown/>\n"
                                   "</ServiceEntriesList>\n");
    CXMLLoad loader;
    std::shared_ptr<CXML_ServiceEntriesList> list;
    ASSERT_TRUE(loader.Load(file.string(), list, nullptr)) << loader.errorString();
    const auto& entries = list->CommonEntries();
    // The four are Service, the two named Dup and OnlyKey. Entry A sits inside product P and
    // belongs to that product's own collection. Items count from 1, so Item(2) is the first Dup; a
    // repeated key is kept, not merged.
    ASSERT_EQ(entries->Count(), 4);
    EXPECT_EQ(entries->Item(2)->Value(), "first");
    EXPECT_EQ(entries->Item(3)->Value(), "second");
    EXPECT_EQ(entries->Item(4)->Value(), "");
    EXPECT_FALSE(entries->Item(4)->ValueDefined());
    EXPECT_TRUE(entries->Item(4)->KeyDefined());

    // The writer rebuilds every entry element from its object, so an entry whose Key flag is
    // down is written without Key, and attributes the class does not know are not carried over
    // to the rebuilt entries; those of the root and other elements and comments stay.
    entries->Item(1)->KeyUndefine();
    // This put raises the flag again and leaves a text behind, so the second KeyUndefine shows
    // that the flag, not the held text, decides whether Key is written.
    entries->Item(1)->Key("Ignored");
    entries->Item(1)->KeyUndefine();
    entries->Item(1)->Value("7");
    // The same loader has to write, because it holds the loaded document; a fresh one would have
    // no Owner attribute, comment or Unknown element to keep.
    ASSERT_TRUE(loader.Generate(file.string(), nullptr)) << loader.errorString();
    // What the model does not know comes first, in its old order. The rebuilt entries follow, then
    // the products, so P now stands after the Dup entries that it preceded in the source.
    EXPECT_EQ(fromRoot(TempFolder::read(file), "ServiceEntriesList"),
              "<ServiceEntriesList Owner=\"setup\">"
              "\r\n<!-- trace -->"
              "\r\n<Unknown/>"
              "\r\n<CommonEntries Value=\"7\"/>"
              "\r\n<CommonEntries Key=\"Dup\" Value=\"first\"/>"
              "\r\n<CommonEntries Key=\"Dup\" Value=\"second\"/>"
              "\r\n<CommonEntries Key=\"OnlyKey\"/>"
              "\r\n<ProductEntries Key=\"P\">"
              "\r\n\t<CommonEntries Key=\"A\" Value=\"a\"/>"
              "\r\n</ProductEntries>"
              "\r\n</ServiceEntriesList>\r\n");
}

// A file written in another encoding is read by its declaration and written back as UTF-8
// under a declaration that says so, so its texts read back unchanged.
TEST(ServiceEntries, RewrittenFileKeepsTextsOfAnyEncoding)
{
    // The what text only labels a failing case in the trace; bytes is the complete file content.
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The single byte FC is the letter U+00FC in both ISO-8859-1 and windows-1252, so one string
    // serves both cases. Read as UTF-8 it would be malformed.
    const std::string entries = "<ServiceEntriesList><CommonEntries Key=\"Path\" Value=\"M\xfc\"/></ServiceEntriesList>";
    // FF FE is the little-endian byte order mark, so each character is written low byte first,
    // followed by a zero byte: M becomes 4D 00 and the byte FC becomes FC 00. This widening works
    // only because every character used lies below U+0100.
    std::string utf16 = "\xff\xfe";
    for (char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + entries) {
        if (c != '\0') {
            utf16 += c;
            utf16 += '\0';
        }
    }
    const Case cases[] = {
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + entries},
        {"Windows-1252", "<?xml version='1.0' encoding='windows-1252'?>" + entries},
        {"UTF-16 with a byte order mark", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto file = folder.write("ServiceEntries.xml", c.bytes);
        CXMLLoad loader;
        std::shared_ptr<CXML_ServiceEntriesList> list;
        ASSERT_TRUE(loader.Load(file.string(), list, nullptr)) << loader.errorString();
        // With UTF-8 literals the expected text is the bytes 4D C3 BC, so the FC from the file
        // must have been converted on loading.
        EXPECT_EQ(list->CommonEntries()->Item(1)->Value(), "M\u00fc");
        // The new text also starts with a letter outside ASCII, so the file reads back correctly
        // only if the bytes written match the declaration written with them.
        list->CommonEntries()->Item(1)->Value("\u00c4rger");
        ASSERT_TRUE(loader.Generate(file.string(), nullptr)) << loader.errorString();

        // A second loader takes its texts from the file alone, not from objects or a document
        // still held by the first.
        CXMLLoad again;
        std::shared_ptr<CXML_ServiceEntriesList> reread;
        ASSERT_TRUE(again.Load(file.string(), reread, nullptr)) << again.errorString() << TempFolder::read(file);
        EXPECT_EQ(reread->CommonEntries()->Item(1)->Value(), "\u00c4rger");
    }
}

TEST(ServiceEntries, PresenceOfAttributesAndCollections)
{
    CXML_CommonEntries e;
    EXPECT_FALSE(e.KeyDefined());
    e.Key("");
    EXPECT_TRUE(e.KeyDefined()) << "a put of the empty text defines it too";
    e.KeyUndefine();
    EXPECT_FALSE(e.KeyDefined());
    EXPECT_EQ(e.Key(), "");

    // Written into an element that already has the attribute, a lowered flag leaves its text.
    xml::SchemaCache cache;
    // Elements are reached through this document, so it stays in scope until the last check on
    // them.
    xml::Document held;
    ASSERT_TRUE(cache.ParseText(R"(<CommonEntries Key="A" Value="a"/>)", held));
    CXML_CommonEntries loaded;
    loaded.LoadElement(held.documentElement());
    loaded.KeyUndefine();
    loaded.Value("b");
    // StoreElement updates the element it is given and skips the attribute whose flag is down:
    // Value goes from a to b, Key keeps A. Generate differs because it rebuilds the entry
    // elements, where a skipped attribute is simply absent.
    loaded.StoreElement(held.documentElement());
    EXPECT_EQ(held.documentElement().xml(), R"(<CommonEntries Key="A" Value="b"/>)");

    CXML_ServiceEntriesList list;
    EXPECT_FALSE(list.CommonEntriesDefined());
    // Reading the collection creates it and so makes it count as defined. The copied pointer keeps
    // this collection alive after CommonEntriesUndefine, so the later comparison cannot be upset
    // by a new collection at the same address.
    const auto first = list.CommonEntries();
    EXPECT_TRUE(list.CommonEntriesDefined());
    first->Add(entry("K"));
    list.CommonEntriesUndefine();
    EXPECT_FALSE(list.CommonEntriesDefined());
    EXPECT_NE(list.CommonEntries(), first);
    EXPECT_EQ(list.CommonEntries()->Count(), 0);

    // A put hands over the collection itself; a put of nothing drops it.
    auto mine = std::make_shared<models::ElementCollection<CXML_ProductEntries>>();
    list.ProductEntries(mine);
    EXPECT_EQ(list.ProductEntries(), mine);
    list.ProductEntries(nullptr);
    EXPECT_FALSE(list.ProductEntriesDefined());

    CXML_ProductEntries product;
    EXPECT_FALSE(product.CommonEntriesDefined());
    // The result is dropped on purpose: the mere read defines the collection here too.
    product.CommonEntries();
    EXPECT_TRUE(product.CommonEntriesDefined());
    product.CommonEntriesUndefine();
    EXPECT_FALSE(product.CommonEntriesDefined());
}

TEST(ServiceEntries, Failures)
{
    TempFolder folder;
    auto cache = std::make_shared<xml::SchemaCache>();
    // This value shows whether a failing GenerateXML writes to its output; it is checked after two
    // such failures.
    std::string text = "untouched";

    CXMLLoad malformed;
    // A known object in the output pointer tells a call that leaves the pointer alone from one
    // that resets it to null.
    auto sentinel = std::make_shared<CXML_ServiceEntriesList>();
    std::shared_ptr<CXML_ServiceEntriesList> list = sentinel;
    EXPECT_FALSE(malformed.LoadXML("<ServiceEntriesList><CommonEntries>", list, cache));
    // The same text is parsed directly to obtain the expected message, which avoids fixing the
    // parser's own wording in the test.
    xml::Document parsed;
    ASSERT_FALSE(cache->ParseText("<ServiceEntriesList><CommonEntries>", parsed));
    EXPECT_EQ(malformed.errorString(), cache->ParseErrorText(parsed));
    EXPECT_EQ(list, sentinel);

    CXMLLoad missingFile;
    EXPECT_FALSE(missingFile.Load((folder.path() / "none.xml").string(), list, nullptr));
    EXPECT_NE(missingFile.errorString(), "");
    EXPECT_EQ(list, sentinel);

    CXMLLoad otherRoot;
    // Here the text is well formed and only the root's name is wrong. Unlike the parse and file
    // failures above, this one sets the caller's pointer to null, so a caller cannot count on its
    // old list surviving a failed load.
    EXPECT_FALSE(otherRoot.LoadXML("<ServiceEntries/>", list, cache));
    EXPECT_EQ(otherRoot.errorString(), kRootMissing);
    EXPECT_EQ(list, nullptr);
    // The loader registers nothing in the caller's cache.
    EXPECT_FALSE(cache->HasSchema("ServiceEntriesSchema.xml"));
    EXPECT_FALSE(cache->HasSchema("FDTDataTypesSchema.xml"));
    // The failed load still affects writing: even with a valid list this loader reports the wrong
    // root, where a fresh loader would build a new one.
    EXPECT_FALSE(otherRoot.GenerateXML(text, sentinel));
    EXPECT_EQ(otherRoot.errorString(), kRootMissing);

    CXMLLoad nothing;
    EXPECT_FALSE(nothing.GenerateXML(text, nullptr));
    EXPECT_EQ(nothing.errorString(), kWritingFailed);
    EXPECT_EQ(text, "untouched");

    // The folder "no" does not exist, so the file cannot be created. This failure sets no error
    // text, so callers have to test the returned bool rather than errorString().
    CXMLLoad unwritable;
    EXPECT_FALSE(unwritable.Generate((folder.path() / "no" / "ServiceEntries.xml").string(), sentinel));
    EXPECT_EQ(unwritable.errorString(), "");
}

// The third ProgID is spelt in another case than the registered one, which pins that lookup
// ignores case. createAs also has to yield the class asked for.
TEST(ServiceEntries, ClassesAreCreatedByProgId)
{
    com::ClassRegistry registry;
    registerClasses(registry);
    EXPECT_TRUE(registry.createAs<CXMLLoad>("PDServEntries.CXMLLoad"));
    EXPECT_TRUE(registry.createAs<CXML_ServiceEntriesList>("PDServEntries.CXML_ServiceEntriesList"));
    EXPECT_TRUE(registry.createAs<CXML_CommonEntries>("pdservEntries.cxml_commonentries"));
    EXPECT_TRUE(registry.createAs<CXML_ProductEntries>("PDServEntries.CXML_ProductEntries"));
}

}  // namespace
