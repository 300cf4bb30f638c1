/*
 * Exercises the DOM through its public handles: selection, white space, namespaces, moving and
 * replacing nodes, refused edits, node lifetimes, and the conversion between text and declared
 * encodings. Most tests build a small document, edit it and compare the exact text it is written
 * as, so the order of declarations, the kind of quotes and the line ends all count. Tables of
 * cases run in one loop, with the input or a label attached to each failure message.
 */
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include "LiveNodes.h"
#include "TempFolder.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xml {
namespace {

// Must equal the URI that the test documents bind to fdt: a node made with it shares a declaration
// in scope only when the URIs are the same.
constexpr const char* kFdt = "x-schema:FDTDataTypesSchema.xml";

// The cache ends with this function while the returned document lives on. EXPECT is used because
// gtest's ASSERT macros cannot return from a function that gives a value.
Document parse(std::string_view text) {
    SchemaCache cache;
    Document doc;
    EXPECT_TRUE(cache.ParseText(text, doc)) << cache.ParseErrorText(doc);
    return doc;
}

// Gives the number of the com::Error that the step raises, or 0 when it raises nothing. Exceptions
// of other types pass through and fail the test.
long errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const com::Error& e) {
        return e.number();
    }
    return 0;
}

// Joins the name and the attribute n, so <m:Item n="2"/> becomes "m:Item=2" and one comparison
// covers the nodes found and their order.
std::vector<std::string> names(const NodeList& list) {
    std::vector<std::string> result;
    for (Node node : list)
        result.push_back(node.nodeName() + "=" + node.getNamedItem("n").text());
    return result;
}

// Two prefixes share one URI, and m repeats the default namespace. Matching by URI would therefore
// find more nodes than matching by the written name, and the rows below would fail.
TEST(Document, SelectsByQualifiedNameAsWrittenWhateverTheNamespace) {
    Document doc = parse(R"(<Root xmlns="x-schema:M.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"
        xmlns:m="x-schema:M.xml" xmlns:f="x-schema:FDTDataTypesSchema.xml" fdt:nodeId="R" nodeId="plain">
      <Item n="1"/><m:Item n="2"/><fdt:DtmVariable n="3"/><Item n="4"><Item n="deep"/></Item>
      <f:DtmVariable n="5"/><!-- note --></Root>)");
    const Node root = doc.selectSingleNode("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.namespaceURI(), "x-schema:M.xml");
    // Root is in the namespace that m is bound to, yet it is written without a prefix. Item fails
    // for another reason: it is a child of Root, not of the document.
    EXPECT_FALSE(doc.selectSingleNode("m:Root"));
    EXPECT_FALSE(doc.selectSingleNode("Item"));

    struct Case {
        const char* qname;
        std::vector<std::string> found;
    };
    // "Item" leaves out m:Item and also the nested Item with n="deep", because only direct
    // children are searched. "deep" is an attribute value and not a name, so it finds nothing.
    const Case cases[] = {
        {"Item", {"Item=1", "Item=4"}},
        {"m:Item", {"m:Item=2"}},
        {"fdt:DtmVariable", {"fdt:DtmVariable=3"}},
        {"f:DtmVariable", {"f:DtmVariable=5"}},
        {"DtmVariable", {}},
        {"deep", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qname);
        EXPECT_EQ(names(root.selectNodes(c.qname)), c.found);
        Node single = root.selectSingleNode(c.qname);
        // The single selection must give a node exactly when the list has one.
        EXPECT_EQ(bool(single), !c.found.empty());
    }
    EXPECT_EQ(root.getNamedItem("fdt:nodeId").text(), "R");
    EXPECT_EQ(root.getNamedItem("nodeId").text(), "plain");
    // f has the same URI as fdt, but attributes too are looked up by the name as written.
    EXPECT_FALSE(root.getNamedItem("f:nodeId"));
    // Root is written with six attributes, four of which are namespace declarations; only the two
    // nodeId attributes are counted.
    EXPECT_EQ(root.attributes().length(), 2);
    EXPECT_EQ(root.attributes().item(0).nodeName(), "fdt:nodeId");
    // The valid indexes are 0 and 1; one past the end gives an empty node instead of an error.
    EXPECT_FALSE(root.attributes().item(2));
    EXPECT_EQ(root.childNodes().length(), 6); // white space dropped, the comment kept
    EXPECT_EQ(root.childNodes().item(5).nodeType(), NodeType::Comment);
}

// Text of nothing but white space is dropped wherever it stands below an element; any other
// text keeps its white space, and nodes that the dropped text kept apart stay apart.
TEST(Document, WhiteSpaceOnlyTextIsDroppedAndOtherTextKeptWhole) {
    struct Case {
        const char* text;
        const char* children; // type and value of each child of the root
    };
    // The numbers are DOM node types: 1 element, 3 text, 4 CDATA section, 7 processing
    // instruction, 8 comment. White space written as character references is dropped like any
    // other, while the spaces before &amp; stay because other text follows them. The two CDATA
    // sections must not merge when the blank text between them goes.
    const Case cases[] = {
        {"<a>\r\n\t<b/>\n  <b/>\n</a>", "1 1 "},
        {"<a>  \n x\t</a>", "3[  \n x\t] "},
        {"<a><b/>  &amp; \n</a>", "1 3[  & \n] "},
        {"<a><b/>&#32;\n&#9;<b/>&#10;</a>", "1 1 "},
        {"<a><![CDATA[x]]>  \n  <![CDATA[y]]></a>", "4[x] 4[y] "},
        {"<a> <!--c--> <?p d?> </a>", "8[c] 7[d] "},
        {"<a>x<b/> </a>", "3[x] 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string children;
        for (Node child : parse(c.text).documentElement().childNodes()) {
            children += std::to_string(static_cast<int>(child.nodeType()));
            // Elements are shown by type alone, so two empty elements give "1 1 ".
            if (child.nodeType() != NodeType::Element)
                children += "[" + child.nodeValue() + "]";
            children += " ";
        }
        EXPECT_EQ(children, c.children);
    }
}

TEST(Document, NewChildrenInScopeNamespacesRepeatNoDeclaration) {
    Document doc = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<Root xmlns=\"x-schema:M.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>");
    Node root = doc.documentElement();
    // Children are filled before they are appended, as the writer does.
    Node child = doc.createNode("Child", root.namespaceURI());
    // Child and Grand are joined while still outside the tree, so no declaration of Root is in
    // scope for them yet. Any they carry must be gone from the output once Child hangs below Root.
    Node grandchild = doc.createNode("Grand", child.namespaceURI());
    child.appendChild(grandchild);
    Node variable = doc.createNode("fdt:DtmVariable", kFdt);
    Node value = doc.createNode("fdt:Value", kFdt);
    value.setAttribute("fdt:readAccess", "1");
    variable.appendChild(value);
    // This URI is declared nowhere in the document, so here the declaration has to stay.
    Node foreign = doc.createNode("Other", "x-schema:Other.xml");
    root.appendChild(child);
    root.appendChild(variable);
    root.appendChild(foreign);
    // Only Other declares a namespace of its own; the other new nodes rely on the two declarations
    // on Root.
    EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<Root xmlns=\"x-schema:M.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                         "<Child><Grand/></Child>"
                         "<fdt:DtmVariable><fdt:Value fdt:readAccess=\"1\"/></fdt:DtmVariable>"
                         "<Other xmlns=\"x-schema:Other.xml\"/></Root>\r\n");
    // Read back, every element is in the namespace it was created in.
    Document again = parse(doc.xml());
    Node reread = again.documentElement();
    EXPECT_EQ(reread.selectSingleNode("Child").selectSingleNode("Grand").namespaceURI(), "x-schema:M.xml");
    EXPECT_EQ(reread.selectSingleNode("fdt:DtmVariable").selectSingleNode("fdt:Value").namespaceURI(), kFdt);
    EXPECT_EQ(reread.selectSingleNode("Other").namespaceURI(), "x-schema:Other.xml");
}

TEST(Document, NewDocumentCarriesItsDeclarationAndSaves) {
    test::TempFolder folder;
    Document doc = Document::create();
    doc.setResolveExternals(true);
    EXPECT_TRUE(doc.resolveExternals());
    // Placed before the first child, so the declaration leads the written text.
    doc.insertBefore(doc.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"), doc.firstChild());
    Node root = doc.createElement("Device");
    doc.setDocumentElement(root);
    // Declarations are set here as ordinary attributes, after the element was made. They have to
    // be written ahead of fdt:nodeId and be in scope for the fdt:DtmVariable appended below.
    root.setAttribute("xmlns", "x-schema:ScreenPlanSchema.xml");
    root.setAttribute("xmlns:fdt", kFdt);
    // Covers the characters that need a reference in a value. The tab must come out as &#9;, since
    // a reader would turn a plain tab into a space, while the accented letter stays as UTF-8.
    root.setAttribute("fdt:nodeId", "A & \"B\" <\u00e9>\t");
    Node fdtChild = doc.createNode("fdt:DtmVariable", kFdt);
    root.appendChild(fdtChild);
    Node text = doc.createElement("Text");
    text.setText("x < y & \u00fc");
    root.appendChild(text);
    const std::string expected =
        "<?xml version='1.0' encoding='UTF-8'?>\r\n"
        "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        "fdt:nodeId=\"A &amp; &quot;B&quot; &lt;\u00e9&gt;&#9;\"><fdt:DtmVariable/>"
        "<Text>x &lt; y &amp; \u00fc</Text></Device>\r\n";
    EXPECT_EQ(doc.xml(), expected);
    // The element was created without a namespace, and setting xmlns afterwards does not move it
    // into one.
    EXPECT_EQ(root.namespaceURI(), "");

    const auto file = folder.path() / "out.xml";
    doc.save(file);
    EXPECT_EQ(test::TempFolder::read(file), expected);
    SchemaCache cache;
    Document loaded;
    ASSERT_TRUE(cache.ParseFile(file, loaded)) << cache.ParseErrorText(loaded);
    // The single quotes in the declaration survive loading, so the text is the same to the byte.
    EXPECT_EQ(loaded.xml(), expected);
    EXPECT_EQ(loaded.documentElement().getNamedItem("fdt:nodeId").text(), "A & \"B\" <\u00e9>\t");
    EXPECT_EQ(loaded.firstChild().nodeType(), NodeType::ProcessingInstruction);

    // The folder "missing" does not exist, so the save has to raise an error; which number it
    // carries is left open.
    EXPECT_NE(errorOf([&] { doc.save(folder.path() / "missing" / "out.xml"); }), 0);
}

TEST(Document, RemovedAndDetachedNodesOutliveTheirDocumentHandle) {
    // Declared outside the block so that they are still held when the handles doc and a have gone.
    Node removed, unattached, attribute;
    {
        Document doc = parse("<a><b x='1'><c/></b><d/></a>");
        Node a = doc.documentElement();
        removed = a.removeChild(a.selectSingleNode("b"));
        // This element never was in the tree, unlike b, which was removed from it; both must
        // survive.
        unattached = doc.createElement("e");
        unattached.appendChild(doc.createElement("f"));
        attribute = doc.createAttribute("z");
        attribute.setNodeValue("v");
        EXPECT_EQ(doc.xml(), "<a><d/></a>\r\n");
        // A node moves when it is inserted elsewhere.
        Node d = a.selectSingleNode("d");
        unattached.appendChild(d);
        // d was the last child of a, and appending it to e took it away from there.
        EXPECT_EQ(a.hasChildNodes(), false);
    }
    // The source wrote x='1'; values are always written in double quotes.
    EXPECT_EQ(removed.xml(), "<b x=\"1\"><c/></b>");
    EXPECT_EQ(unattached.xml(), "<e><f/><d/></e>");
    EXPECT_EQ(attribute.xml(), "z=\"v\"");
    EXPECT_FALSE(removed.parentNode());
    // A removed node still leads to its document, although no handle to that was kept. The
    // document can be edited again and holds only b, as d now belongs to e.
    Document owner = removed.ownerDocument();
    owner.documentElement().appendChild(removed);
    EXPECT_EQ(owner.xml(), "<a><b x=\"1\"><c/></b></a>\r\n");
}

TEST(Document, NodesTakenOutKeepTheirNamespaces) {
    // p is declared on both Holder and E with the same URI, and fdt only on Root. Moving E below
    // Holder thus makes its own declaration of p redundant.
    Document doc = parse(R"(<Root xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><Holder xmlns:p="x-schema:P.xml"/>)"
                         R"(<E xmlns:p="x-schema:P.xml" fdt:a="1" p:b="2"><fdt:Value><p:Inner/></fdt:Value></E></Root>)");
    Node root = doc.documentElement();
    Node e = root.selectSingleNode("E");
    Node value = e.selectSingleNode("fdt:Value");
    // An attribute replaced, a child removed, then the element itself moved to a place where
    // its own declaration is redundant.
    Node replaced = e.attributes().setNamedItem(doc.createAttribute("p:b"));
    Node removed = e.removeChild(value);
    Node holder = root.selectSingleNode("Holder");
    holder.appendChild(e);
    Node inner = removed.firstChild();
    // An attribute alone can carry no declaration, so its prefix lives on as part of its name.
    EXPECT_EQ(replaced.xml(), "p:b=\"2\"");
    // Value used fdt from Root and Inner used p from E. Outside the tree each declares its prefix
    // at the element that needs it.
    EXPECT_EQ(removed.xml(), R"(<fdt:Value xmlns:fdt="x-schema:FDTDataTypesSchema.xml">)"
                             R"(<p:Inner xmlns:p="x-schema:P.xml"/></fdt:Value>)");
    EXPECT_EQ(inner.nodeName(), "p:Inner");
    EXPECT_EQ(inner.namespaceURI(), "x-schema:P.xml");
    // E has lost its declaration of p to the one on Holder. Its p:b is the new attribute, which
    // was never given a value.
    EXPECT_EQ(doc.xml(), R"(<Root xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><Holder xmlns:p="x-schema:P.xml">)"
                         R"(<E fdt:a="1" p:b=""/></Holder></Root>)"
                         "\r\n");
    // Put back, the declarations it took along are dropped again.
    Node moved = holder.firstChild();
    moved.appendChild(removed);
    // Below E again, fdt is in scope from Root and p from Holder, so neither declaration is
    // written a second time.
    EXPECT_EQ(moved.xml(), R"(<E fdt:a="1" p:b=""><fdt:Value><p:Inner/></fdt:Value></E>)");
    Document again = parse(doc.xml());
    // The four steps down from Root are Holder, E, fdt:Value and p:Inner.
    EXPECT_EQ(again.documentElement().firstChild().firstChild().firstChild().firstChild().namespaceURI(),
              "x-schema:P.xml");
}

TEST(Document, RefusesMisplacedNodesAndEmptyHandles) {
    Document doc = parse("<a><b/></a>");
    Document other = Document::create();
    Node a = doc.documentElement();
    Node b = a.firstChild();
    struct Case {
        const char* what;
        std::function<void()> step;
        long error;
    };
    // Each step is one refused edit. Misplaced nodes and bad names raise InvalidProcedureCall,
    // while a call through an empty handle raises ObjectNotSet. The steps share doc, so one that
    // went through would also show in the check after the loop.
    const Case cases[] = {
        {"node of another document", [&] { a.appendChild(other.createElement("x")); }, com::err::InvalidProcedureCall},
        {"second document element", [&] { doc.appendChild(doc.createElement("x")); }, com::err::InvalidProcedureCall},
        {"ancestor below itself", [&] { b.appendChild(a); }, com::err::InvalidProcedureCall},
        {"reference not a child", [&] { b.insertBefore(doc.createElement("x"), a); }, com::err::InvalidProcedureCall},
        {"remove a non-child", [&] { b.removeChild(a); }, com::err::InvalidProcedureCall},
        {"attribute as child", [&] { a.appendChild(doc.createAttribute("x")); }, com::err::InvalidProcedureCall},
        {"element without a name", [&] { doc.createElement(""); }, com::err::InvalidProcedureCall},
        {"element in a namespace without a name", [&] { doc.createNode("", "x-schema:a.xml"); },
         com::err::InvalidProcedureCall},
        {"malformed element name", [&] { doc.createElement("a b"); }, com::err::InvalidProcedureCall},
        {"attribute without a name", [&] { doc.createAttribute(""); }, com::err::InvalidProcedureCall},
        {"empty node", [&] { Node().nodeName(); }, com::err::ObjectNotSet},
        {"empty document", [&] { Document().xml(); }, com::err::ObjectNotSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.step), c.error) << c.what;
    // A refusal has to come before any change, so the document is still as it was parsed.
    EXPECT_EQ(doc.xml(), "<a><b/></a>\r\n");
}

TEST(Document, ReplacingTheDocumentElementKeepsItsPlace) {
    Document doc = Document::create();
    doc.appendChild(doc.createProcessingInstruction("xml", "version='1.0'"));
    Node first = doc.createElement("First");
    doc.setDocumentElement(first);
    Node second = doc.createElement("Second");
    // Second has to take the place of First behind the declaration; a document has just one
    // element at its top.
    doc.setDocumentElement(second);
    EXPECT_EQ(doc.documentElement(), second);
    EXPECT_EQ(doc.xml(), "<?xml version='1.0'?>\r\n<Second/>\r\n");
    // The handle keeps the replaced element usable although it has left the document.
    EXPECT_EQ(first.xml(), "<First/>");
    EXPECT_FALSE(doc.selectSingleNode("First"));
}

// A subtree out of the tree lives while a handle (or a node list) reaches into it and is freed
// with the last one; what the tree's own edits replace and nothing holds is freed at once.
TEST(Document, NodesOutOfTheTreeLiveOnlyWhileAHandleReachesThem) {
    // Stands outside the block so it can still count once the document and its handles have gone.
    test::LiveNodes live;
    {
        Document doc = parse("<a><b><c/></b><d/><e/></a>");
        Node a = doc.documentElement();
        EXPECT_EQ(live.count(), 6); // the document and five elements
        {
            Node c = a.firstChild().firstChild();
            NodeList ds = a.selectNodes("d");
            a.setText("x"); // b, d and e replaced by a text
            // The six are the document, a, the new text, b and c held through c, and d held
            // through the list.
            EXPECT_EQ(live.count(), 6) << "e freed at once, the text made";
            // A handle on c keeps its parent b as well, since the detached subtree lives or goes
            // as a whole.
            EXPECT_EQ(c.parentNode().nodeName(), "b");
            EXPECT_EQ(ds.item(0).xml(), "<d/>");
            ds = NodeList();
            EXPECT_EQ(live.count(), 5) << "d freed with the list";
        }
        // What remains is the document, a and its text.
        EXPECT_EQ(live.count(), 3) << "b and c freed with the handle on c";

        // The handle on m is a temporary, so after this statement only the handle on n reaches the
        // pair.
        Node n = doc.createElement("m").appendChild(doc.createElement("n"));
        EXPECT_EQ(n.parentNode().nodeName(), "m") << "m lives for the handle on its child";
        a.appendChild(n);
        EXPECT_EQ(live.count(), 4) << "m freed once n left it";
        // The handle moves from n to taken to copy while the others are emptied. The node must
        // stay until the last of them lets go.
        Node taken = a.removeChild(n);
        n = Node();
        Node copy = taken;
        taken = Node();
        EXPECT_EQ(copy.xml(), "<n/>");
        EXPECT_EQ(live.count(), 4);
        copy = Node();
        EXPECT_EQ(live.count(), 3) << "n freed with its last handle";

        a.setAttribute("k", "1"); // an attribute and its text
        {
            Node replaced = a.attributes().setNamedItem(doc.createAttribute("k"));
            EXPECT_EQ(replaced.text(), "1");
            // Six: the document, a, its text x, the old k with its text, and the new k, which has
            // no value and so no text node.
            EXPECT_EQ(live.count(), 6);
        }
        // The old k and its text go together, which takes the count from six to four.
        EXPECT_EQ(live.count(), 4) << "the replaced attribute freed with its handle";

        doc.setDocumentElement(doc.createElement("z"));
        EXPECT_EQ(a.xml(), "<a k=\"\">x</a>");
        a = Node();
        // a goes with its text and its attribute k, leaving the document and z.
        EXPECT_EQ(live.count(), 2) << "the old document element freed with its handle";
    }
    // With the document's own handle gone too, nothing may be left over.
    EXPECT_EQ(live.count(), 0);
}

} // namespace
} // namespace xml

#include "xml/PlainText.h"

namespace xml {
namespace {

TEST(Document, PlainTextKeepsTheDeclarationWithoutItsEncoding) {
    struct Case {
        const char* text;
        const char* plain; // empty: it does not parse
    };
    // In the first row the bytes C3 A4 are already UTF-8, so they stay as they are and only the
    // encoding is removed from the declaration; standalone is kept. The row with a document type
    // declaration is refused outright, so its entity never becomes text.
    const Case kCases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Texts>\r\n  <T a=\"\xC3\xA4\"/>\r\n</Texts>\r\n",
         "<?xml version=\"1.0\"?>\r\n<Texts><T a=\"\xC3\xA4\"/></Texts>\r\n"},
        {"<?xml version=\"1.0\"?><Texts/>", "<?xml version=\"1.0\"?>\r\n<Texts/>\r\n"},
        {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><Texts/>",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<Texts/>\r\n"},
        // Not validated, whatever schema it names.
        {"<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" nonsense=\"1\"/>",
         "<FDT xmlns=\"x-schema:AlertLexiconSchema.xml\" nonsense=\"1\"/>\r\n"},
        {"<?xml version=\"1.0\"?><!DOCTYPE T [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><T>&e;</T>", ""},
        {"<Texts>", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // A text that does not parse gives an empty result, which the rows with an empty second
        // text expect.
        EXPECT_EQ(plainText(c.text), c.plain);
    }
}

// A text held as UTF-8 is written as its declaration says: under ISO-8859-1 one byte a character
// and a character beyond as a reference where one may stand (a text, a value); where none may, the
// bytes stay UTF-8 and the declaration says so. Read back as text or as a file's bytes, each gives
// the characters it was written from, and so does UTF-8 under the declaration of ISO-8859-1 that
// older builds wrote. Bytes beyond ASCII written so carry the mark that they are read as declared,
// also where they happen to form UTF-8.
TEST(Document, TextsAreWrittenAndReadAsTheirDeclarationSays) {
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // The mark stands on a line of its own directly after the declaration.
    const std::string marked = latin1 + "\r\n" + std::string(kAsDeclaredMark);
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case {
        std::string text;
        std::string bytes;
    };
    // In the second row the characters C3 83 and C2 BC shrink to the bytes C3 BC, which by
    // themselves look like one UTF-8 character; the mark settles how they are read. The euro sign
    // is U+20AC, so it becomes &#8364; in a value, but inside a comment no reference can stand and
    // the declaration changes to UTF-8. Rows whose bytes end up as plain ASCII carry no mark.
    std::vector<Case> cases = {
        {latin1 + "<T a=\"K\xC3\xBChler\">m\xC2\xB3/h</T>", marked + "<T a=\"K\xFChler\">m\xB3/h</T>"},
        {latin1 + "<T a=\"K\xC3\x83\xC2\xBChler\">\xC3\x82\xC2\xB3</T>", marked + "<T a=\"K\xC3\xBChler\">\xC2\xB3</T>"},
        {latin1 + "<T a='\xE2\x82\xAC'>\xF0\x9F\x99\x82</T>", latin1 + "<T a='&#8364;'>&#128578;</T>"},
        {latin1 + "<T><![CDATA[\xC3\xA4]]></T>", marked + "<T><![CDATA[\xE4]]></T>"},
        {latin1 + "<T><!-- \xE2\x82\xAC --></T>", utf8 + "<T><!-- \xE2\x82\xAC --></T>"},
        {"<?xml version='1.0' encoding='latin1'?><T>\xC3\xA4</T>",
         "<?xml version='1.0' encoding='latin1'?>\r\n" + std::string(kAsDeclaredMark) + "<T>\xE4</T>"},
        {utf8 + "<T>\xE2\x82\xAC</T>", utf8 + "<T>\xE2\x82\xAC</T>"},
        {"<T>\xC3\xA4</T>", "<T>\xC3\xA4</T>"},
        {latin1 + "<T>plain</T>", latin1 + "<T>plain</T>"},
    };
    // The one character beyond ASCII at every place of the last eight bytes.
    for (size_t pad = 0; pad < 8; ++pad)
        cases.push_back({latin1 + "<T>" + std::string(pad, 'a') + "\xC3\xA4</T>",
                         marked + "<T>" + std::string(pad, 'a') + "\xE4</T>"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = bytesAsDeclared(c.text);
        EXPECT_EQ(bytes, c.bytes);
        const std::string expected = plainText(c.text);
        // An empty result means the text did not parse. Stopping here keeps two failures from
        // comparing as equal below.
        ASSERT_FALSE(expected.empty());
        // Both ways of reading must undo the conversion: as text held in memory and as the raw
        // bytes of a file.
        EXPECT_EQ(plainText(bytes), expected) << "read back as text";
        std::string error;
        EXPECT_EQ(plainTextOfBytes(bytes, error), expected) << "read back as a file's bytes " << error;
        // Here the text goes in unconverted, so UTF-8 bytes stand under whatever encoding the
        // declaration names, and the characters must still come out the same.
        EXPECT_EQ(plainTextOfBytes(c.text, error), expected) << "UTF-8 under its declaration " << error;
    }
}

} // namespace
} // namespace xml
