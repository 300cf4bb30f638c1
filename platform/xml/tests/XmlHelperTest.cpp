/*
 * Checks how XmlHelper looks up attributes, writes typed ones, replaces child elements from a
 * collection and lays out a document with line breaks. Tests of the writing side mostly compare
 * the serialized XML as a whole, so attribute order, namespace declarations and white space all
 * count. Item plays the stored object: CreateElements calls its StoreElement, which calls
 * CreateElements again for the item's own variables, so one call at the top writes a nested tree.
 * The closing test repeats such a round many times to see that replaced nodes do not pile up.
 */
#include "xml/XmlHelper.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include "LiveNodes.h"

#include "com/Collection.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <forward_list>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace xml {
namespace {

// The namespace expected on fdt elements, also where the parsed document does not declare the
// prefix itself.
constexpr const char* kFdt = "x-schema:FDTDataTypesSchema.xml";

// A parse failure is recorded with the cache's message but does not stop the test, so the checks
// that follow still run on whatever the document holds. The cache ends with this call, while the
// document is used after it.
Document parse(std::string_view text) {
    SchemaCache cache;
    Document doc;
    EXPECT_TRUE(cache.ParseText(text, doc)) << cache.ParseErrorText(doc);
    return doc;
}

// A writable element for the writer's tests: an attribute, fdt children, or a failure.
class Item : public com::Object, public StorableElement {
public:
    explicit Item(std::string n, bool fails = false) : n_(std::move(n)), fails_(fails) {}
    // The failure comes last on purpose: by then the attribute and the children are already in the
    // element. A caller that skips a failing item must therefore also get rid of a half-written
    // element.
    void StoreElement(Node node) override {
        XmlHelper helper;
        helper.SetOrCreateAttributeIfDefined(node, "n", com::Variant(n_), true, "string");
        helper.CreateElements(node, "fdt:DtmVariable", variables, "fdt");
        if (fails_)
            throw com::Error(com::err::TypeMismatch);
    }
    void LoadElement(Node) override {}
    com::Collection<std::shared_ptr<Item>> variables;

private:
    std::string n_;
    bool fails_;
};

// One pass over an element's attributes finds, for every listed name, what AttributeText finds:
// in any order, with prefixes as written, and nothing for a name the element lacks.
TEST(XmlHelper, AttributeTextsFindWhatAttributeTextFindsForEachListedName) {
    Document doc = parse("<Root xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:x='urn:x'>"
                         "<E b='2' zzz='9' fdt:id='P1' a='1 &amp; 2' x:a='other' empty=''/>"
                         "<E a='only'/>"
                         "<E/>"
                         "</Root>");
    // The order differs from the one in the document, and the bare id is listed although only
    // fdt:id occurs, so a lookup that ignored prefixes would be noticed.
    const std::vector<std::string_view> listed = {"a", "fdt:id", "b", "missing", "x:a", "empty", "id"};
    const QualifiedNames names(listed);
    for (const Node& element : doc.documentElement().selectNodes("E")) {
        // There is one slot for each listed name, at the same index, and it starts without a
        // value. Fresh slots for each element keep texts of the previous one from passing as
        // results.
        std::vector<std::optional<std::string_view>> texts(listed.size());
        // The results are views, so the strings they may refer to have to live until the
        // comparison. A forward_list does not move its elements when it grows, which keeps views
        // of earlier ones valid.
        std::forward_list<std::string> scratch;
        XmlHelper::AttributeTexts(element, names, texts, scratch);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(std::string(listed[i]) + " on " + element.xml());
            std::string own;
            // An optional without a value does not equal one with empty text, so an attribute that
            // is absent and one written as empty='' stay apart.
            EXPECT_EQ(texts[i], XmlHelper::AttributeText(element, listed[i], own));
        }
    }
    // find gives the position in the listed names, with prefix and local name passed separately
    // and nullptr for no prefix. The name missing is found at 3 because it is listed, whether or
    // not an element has it; y:a is not found although both a and x:a are listed.
    EXPECT_EQ(names.find(nullptr, "missing"), 3u);
    EXPECT_EQ(names.find("fdt", "id"), 1u);
    EXPECT_EQ(names.find(nullptr, "zzz"), QualifiedNames::npos);
    EXPECT_EQ(names.find("y", "a"), QualifiedNames::npos);
}

TEST(XmlHelper, PrettyFormatIndentsWithTabsAndBreaksWithCrLf) {
    Document doc = parse("<Root><A x='1'><B/><C><D/></C></A><E/><!--c--></Root>");
    Node root = doc.documentElement();
    XmlHelper().PrettyFormatXMLDoc(root, "");
    // Children of the root stand at the margin, and each level below them adds one tab: B, two
    // levels under the root, gets one and D, three levels under it, gets two.
    const std::string expected = "<Root>\r\n"
                                 "<A x=\"1\">\r\n"
                                 "\t<B/>\r\n"
                                 "\t<C>\r\n"
                                 "\t\t<D/>\r\n"
                                 "\t</C>\r\n"
                                 "</A>\r\n"
                                 "<E/>\r\n"
                                 "<!--c-->\r\n"
                                 "</Root>";
    EXPECT_EQ(root.xml(), expected);

    // Read back, the line breaks are gone and formatting gives the same text again.
    Document again = parse(doc.xml());
    // A line break kept as a text node would be the first child here instead of A.
    EXPECT_EQ(again.documentElement().firstChild().nodeName(), "A");
    XmlHelper().PrettyFormatXMLDoc(again.documentElement(), "");
    EXPECT_EQ(again.documentElement().xml(), expected);
    // So does formatting the held document a second time.
    XmlHelper().PrettyFormatXMLDoc(root, "");
    EXPECT_EQ(root.xml(), expected);
}

TEST(XmlHelper, PrettyFormatTreatsTextLikeAnyChildAndLeavesEmptyElements) {
    Document doc = parse("<R><T>hello</T><Empty/></R>");
    XmlHelper().PrettyFormatXMLDoc(doc.documentElement(), "");
    // Text gets a line and a tab of its own, so the content of T is no longer just hello. Empty
    // has no children and stays a single tag.
    EXPECT_EQ(doc.documentElement().xml(), "<R>\r\n<T>\r\n\thello\r\n</T>\r\n<Empty/>\r\n</R>");
    Document single = parse("<R/>");
    XmlHelper().PrettyFormatXMLDoc(single.documentElement(), "");
    // The break after the root element belongs to the document, so it shows in the document's text
    // even when the root has nothing to indent.
    EXPECT_EQ(single.xml(), "<R/>\r\n");
}

TEST(XmlHelper, SetsTypedAttributesOnlyWhenDefined) {
    Document doc = parse("<E first='old' second='keep'/>");
    Node e = doc.documentElement();
    XmlHelper helper;
    struct Case {
        const char* name;
        com::Variant value;
        bool defined;
        const char* type;
    };
    // An attribute that exists keeps its place and only changes its value, as first does; new ones
    // follow in the order of the calls. With defined false nothing happens at all: second keeps
    // its old value and absent is not created.
    const Case cases[] = {
        {"flag", com::Variant(true), true, "boolean"},
        {"first", com::Variant(int16_t(12)), true, "ui2"},
        {"second", com::Variant(std::string("lost")), false, "string"},
        {"when", com::Variant(com::Date::fromParts(2001, 2, 3, 4, 5, 6)), true, "dateTime"},
        {"data", com::Variant(std::vector<uint8_t>{1, 2, 3}), true, "bin.base64"},
        {"fdt:nodeId", com::Variant(std::string("N1")), true, "id"},
        {"absent", com::Variant(int32_t(5)), false, "ui4"},
    };
    for (const auto& c : cases)
        helper.SetOrCreateAttributeIfDefined(e, c.name, c.value, c.defined, c.type);
    helper.SetOrCreateAttribute(e, "withDefault", com::Variant(std::string("auto")), "enumeration");
    EXPECT_EQ(e.xml(), "<E first=\"12\" second=\"keep\" flag=\"1\" when=\"2001-02-03T04:05:06\" data=\"AQID\" "
                       "fdt:nodeId=\"N1\" withDefault=\"auto\"/>");
    try {
        helper.SetOrCreateAttribute(e, "n", com::Variant(std::string("x")), "ui1");
        // Reached only when nothing was thrown; without it a missing error would let the test
        // pass.
        FAIL() << "a text is no ui1";
    } catch (const com::Error& error) {
        EXPECT_EQ(error.number(), com::err::TypeMismatch);
    }
}

// A value held as text is written as the same text in a Variant would be.
TEST(XmlHelper, SetsTextValuesAsTheirTypeRendersThem) {
    Document doc = parse("<E a='old'/>");
    Node e = doc.documentElement();
    XmlHelper helper;
    helper.SetOrCreateAttribute(e, "a", std::string_view("x & y"), "string");
    // The text goes through the number type rather than being copied, which is why 007 comes out
    // as 7.
    helper.SetOrCreateAttribute(e, "b", std::string_view("007"), "ui1");
    helper.SetOrCreateAttribute(e, "c", std::string_view(""), "");
    EXPECT_EQ(e.xml(), "<E a=\"x &amp; y\" b=\"7\" c=\"\"/>");
    try {
        helper.SetOrCreateAttribute(e, "a", std::string_view("seven"), "ui1");
        FAIL() << "a word is no ui1";
    } catch (const com::Error& error) {
        EXPECT_EQ(error.number(), com::err::TypeMismatch);
    }
    // The refused call left the earlier value in place, so conversion has to succeed before the
    // attribute is touched. Here the ampersand reads plain; it is escaped only in serialized XML.
    EXPECT_EQ(e.getNamedItem("a").text(), "x & y");
}

TEST(XmlHelper, CreateElementsReplacesChildrenOfTheNameAndSkipsFailingItems) {
    Document doc = parse(R"(<Root xmlns="x-schema:M.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">)"
                         R"(<Item n="old1"/><Keep/><!--c--><Item n="old2"/></Root>)");
    Node root = doc.documentElement();
    com::Collection<std::shared_ptr<Item>> items;
    auto first = std::make_shared<Item>("1");
    first->variables.Add(std::make_shared<Item>("v1"));
    // The failure sits one level down. It must cost only this variable, while its siblings and the
    // item that holds them are still written.
    first->variables.Add(std::make_shared<Item>("v-bad", true));
    first->variables.Add(std::make_shared<Item>("v2"));
    items.Add(first);
    items.Add(nullptr);
    items.Add(std::make_shared<Item>("bad", true));
    items.Add(std::make_shared<Item>("3"));
    // Both old Item elements go, although other nodes stand between them. The new ones are added
    // at the end, so Keep and the comment now come first, and the null entry and the failing item
    // leave no trace.
    XmlHelper().CreateElements(root, "Item", items, "");
    EXPECT_EQ(root.xml(), R"(<Root xmlns="x-schema:M.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">)"
                          R"(<Keep/><!--c--><Item n="1"><fdt:DtmVariable n="v1"/><fdt:DtmVariable n="v2"/></Item>)"
                          R"(<Item n="3"/></Root>)");
    // An element name without a prefix takes the default namespace of its parent. In another
    // namespace it would need an xmlns declaration of its own in the output.
    EXPECT_EQ(root.selectNodes("Item").item(0).namespaceURI(), "x-schema:M.xml");
    EXPECT_EQ(root.selectNodes("Item").item(0).firstChild().namespaceURI(), kFdt);

    // An empty collection removes them all.
    XmlHelper().CreateElements(root, "Item", com::Collection<std::shared_ptr<Item>>(), "");
    EXPECT_EQ(root.selectNodes("Item").length(), 0);

    // An element without a name cannot be written; with nothing to write, nothing is refused.
    com::Collection<std::shared_ptr<Item>> one;
    one.Add(std::make_shared<Item>("4"));
    for (std::string_view name : {"", "1st", "a b"}) {
        std::optional<com::Error> refused = com::trap([&] { XmlHelper().CreateElements(root, name, one, ""); });
        // An assertion that ends the test is needed here, because the next line reads the error
        // out of the optional.
        ASSERT_TRUE(refused) << name;
        EXPECT_EQ(refused->number(), com::err::InvalidProcedureCall) << name;
        // The same invalid name passes with an empty collection, so the name matters only once
        // there is an element to create.
        EXPECT_FALSE(com::trap([&] { XmlHelper().CreateElements(root, name, com::Collection<std::shared_ptr<Item>>(), ""); }));
    }
    EXPECT_EQ(root.xml(), R"(<Root xmlns="x-schema:M.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">)"
                          R"(<Keep/><!--c--></Root>)");
}

TEST(XmlHelper, CreateElementsOnANewDocumentWritesNoNamespaceDeclarations) {
    Document doc = Document::create();
    doc.insertBefore(doc.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"), doc.firstChild());
    Node root = doc.createElement("FDT");
    doc.setDocumentElement(root);
    // The declarations are set as attributes after the root was created. The children added later
    // must still resolve against them, or each would repeat the declaration and the expected text
    // would not match.
    root.setAttribute("xmlns", "x-schema:PandevCommandSchema.xml");
    root.setAttribute("xmlns:fdt", kFdt);
    com::Collection<std::shared_ptr<Item>> variables;
    variables.Add(std::make_shared<Item>("a"));
    com::Collection<std::shared_ptr<Item>> commands;
    commands.Add(std::make_shared<Item>("b"));
    // Collections count from 1, so this is the command just added. The collection holds shared
    // pointers, so the variable reaches the stored item.
    commands.Item(1)->variables.Add(std::make_shared<Item>("c"));
    XmlHelper helper;
    helper.CreateElements(root, "fdt:DtmVariable", variables, "FDT");
    helper.CreateElements(root, "HARTCommand", commands, "");
    // Formatting comes after both CreateElements calls, since it can lay out only the children
    // that are already there.
    helper.PrettyFormatXMLDoc(root, "");
    EXPECT_EQ(doc.xml(), "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                         "<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
                         "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\r\n"
                         "<fdt:DtmVariable n=\"a\"/>\r\n"
                         "<HARTCommand n=\"b\">\r\n"
                         "\t<fdt:DtmVariable n=\"c\"/>\r\n"
                         "</HARTCommand>\r\n"
                         "</FDT>\r\n");
}

// Elements whose prefix the parent does not bind declare it themselves, once per subtree.
TEST(XmlHelper, CreateElementsDeclaresAPrefixOutOfScopeOnEachNewElement) {
    Document doc = parse(R"(<Root xmlns="x-schema:M.xml"><Item/></Root>)");
    Node root = doc.documentElement();
    com::Collection<std::shared_ptr<Item>> variables;
    variables.Add(std::make_shared<Item>("a"));
    variables.Add(std::make_shared<Item>("b"));
    variables.Item(2)->variables.Add(std::make_shared<Item>("c"));
    // The siblings a and b each carry the declaration, as neither is in the scope of the other.
    // The element c lies inside b and finds the prefix already bound, so it does not repeat it.
    XmlHelper().CreateElements(root, "fdt:DtmVariable", variables, "fdt");
    EXPECT_EQ(root.xml(), R"(<Root xmlns="x-schema:M.xml"><Item/>)"
                          R"(<fdt:DtmVariable xmlns:fdt="x-schema:FDTDataTypesSchema.xml" n="a"/>)"
                          R"(<fdt:DtmVariable xmlns:fdt="x-schema:FDTDataTypesSchema.xml" n="b">)"
                          R"(<fdt:DtmVariable n="c"/></fdt:DtmVariable></Root>)");
    EXPECT_EQ(root.selectNodes("fdt:DtmVariable").item(1).firstChild().namespaceURI(), kFdt);
}

// A model writes every generation into the document it holds: the elements and line breaks a
// round replaces are freed, so the thousandth round leaves as many nodes as the first.
TEST(XmlHelper, RewritingAHeldDocumentKeepsItsNodeCountFlat) {
    test::LiveNodes live;
    Document doc = parse(R"(<Root xmlns="x-schema:M.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"/>)");
    Node root = doc.documentElement();
    com::Collection<std::shared_ptr<Item>> items;
    for (int i = 0; i < 50; ++i) {
        auto item = std::make_shared<Item>(std::to_string(i));
        item->variables.Add(std::make_shared<Item>("v" + std::to_string(i)));
        items.Add(item);
    }
    // One full round as a model would run it: set an attribute, replace the items, format, and
    // return the text. It works on the same root each time, so every round after the first has old
    // elements and line breaks to replace.
    auto generate = [&] {
        XmlHelper helper;
        helper.SetOrCreateAttribute(root, "count", com::Variant(int32_t(50)), "ui4");
        helper.CreateElements(root, "Item", items, "");
        helper.PrettyFormatXMLDoc(root, "");
        return doc.xml();
    };
    const std::string first = generate();
    // The count is taken after the first round, because the document starts with an empty root and
    // that round has to add nodes.
    const long held = live.count();
    for (int round = 2; round <= 1000; ++round)
        ASSERT_EQ(generate(), first) << "round " << round;
    // Equality is exact, so a single node left behind per round would show as a surplus of 999.
    EXPECT_EQ(live.count(), held);
}

} // namespace
} // namespace xml
