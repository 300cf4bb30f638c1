/*
 * Exercises SchemaCache end to end: schema files are written to a temporary folder and registered
 * with AddSchema, then documents are read through ParseText or ParseFile. The outcome is judged by
 * the returned bool, the text ParseErrorText gives for the same Document, and the tree left in it.
 * Fixture tests start from a cache that holds the model schema; the others build their own to
 * control what it knows and where it looks. Registration comes before parsing, since a document
 * naming no registered schema is only parsed, not validated. Table-driven tests use SCOPED_TRACE
 * to name the case that failed.
 */
#include "xml/SchemaCache.h"

#include "TempFolder.h"
#include "xml/XmlHelper.h"
#include "xml/detail/CompiledSchema.h"
#include "xml/detail/SafeParser.h"

#include <gtest/gtest.h>

namespace xml {
namespace {

// Because attributeFormDefault is qualified, the attributes of DtmVariable must carry the prefix
// in documents: fdt:name, and fdt:unit for the default. The target namespace is "x-schema:" plus
// the file name; the same text stored under another file name is refused in a later test, so keep
// the two in step.
constexpr const char* kFdtSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"
           targetNamespace="x-schema:FDTDataTypesSchema.xml"
           elementFormDefault="qualified" attributeFormDefault="qualified">
  <xs:attribute name="nodeId" type="xs:string"/>
  <xs:element name="DtmVariable">
    <xs:complexType>
      <xs:attribute name="name" type="xs:string"/>
      <xs:attribute name="unit" type="xs:string" default="mA"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// A model schema that takes the fdt names from the schema beside it, as the real ones do.
constexpr const char* kModelSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="x-schema:TestModelSchema.xml"
           xmlns:fdt="x-schema:FDTDataTypesSchema.xml"
           targetNamespace="x-schema:TestModelSchema.xml" elementFormDefault="qualified">
  <xs:import namespace="x-schema:FDTDataTypesSchema.xml" schemaLocation="FDTDataTypesSchema.xml"/>
  <xs:element name="Root">
    <xs:complexType>
      <xs:choice minOccurs="0" maxOccurs="unbounded">
        <xs:element name="Item">
          <xs:complexType>
            <xs:attribute name="count" type="xs:unsignedShort"/>
            <xs:attribute name="mode" default="auto">
              <xs:simpleType>
                <xs:restriction base="xs:string">
                  <xs:enumeration value="auto"/>
                  <xs:enumeration value="manual"/>
                </xs:restriction>
              </xs:simpleType>
            </xs:attribute>
          </xs:complexType>
        </xs:element>
        <xs:element ref="fdt:DtmVariable"/>
      </xs:choice>
      <xs:attribute ref="fdt:nodeId"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

constexpr const char* kRootOpen =
    R"(<Root xmlns="x-schema:TestModelSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml")";

class SchemaCacheTest : public ::testing::Test {
protected:
    // Both files must be on disk before AddSchema, because the model schema imports the fdt schema
    // from beside it. Only the model schema is registered. A failed ASSERT here makes GoogleTest
    // skip the test body, so no test runs against a cache without its schema.
    void SetUp() override {
        folder.write("FDTDataTypesSchema.xml", kFdtSchema);
        folder.write("TestModelSchema.xml", kModelSchema);
        cache.SetSchemaPath(folder.path().string());
        ASSERT_TRUE(cache.AddSchema("TestModelSchema.xml")) << cache.lastError();
    }

    // GoogleTest builds a new fixture for each test, so files and registrations don't carry over.
    // Members are destroyed in reverse order: the cache goes before the folder its schemas came
    // from.
    test::TempFolder folder;
    SchemaCache cache;
};

TEST_F(SchemaCacheTest, ValidatesAgainstAModelSchemaThatImportsTheFdtSchema) {
    // A schema registered by bare name is also found by its full path. The fdt schema was compiled
    // in through the import, yet that doesn't count as registering it.
    EXPECT_TRUE(cache.HasSchema("TestModelSchema.xml"));
    EXPECT_TRUE(cache.HasSchema((folder.path() / "TestModelSchema.xml").string()));
    EXPECT_FALSE(cache.HasSchema("FDTDataTypesSchema.xml"));
    Document doc;
    // 40000 is within xs:unsignedShort (0 to 65535) but beyond a signed 16-bit value, so it would
    // catch a range check of the wrong type. The second Item and the DtmVariable leave out mode
    // and fdt:unit so that the defaults have to fill them.
    ASSERT_TRUE(cache.ParseText(std::string(kRootOpen) + R"( fdt:nodeId="R">
      <Item count="40000" mode="manual"/>
      <Item/>
      <fdt:DtmVariable fdt:name="PV"/>
    </Root>)", doc)) << cache.ParseErrorText(doc);
    EXPECT_EQ(cache.ParseErrorText(doc), "");
    Node root = doc.documentElement();
    // The value a schema default supplies is there, but not specified.
    Node first = root.selectNodes("Item").item(0), second = root.selectNodes("Item").item(1);
    EXPECT_TRUE(first.getNamedItem("mode").specified());
    ASSERT_TRUE(second.getNamedItem("mode"));
    EXPECT_EQ(second.getNamedItem("mode").text(), "auto");
    EXPECT_FALSE(second.getNamedItem("mode").specified());
    // The default comes from the imported schema, and the added attribute is found under the
    // prefix the document itself binds to that namespace.
    Node unit = root.selectSingleNode("fdt:DtmVariable").getNamedItem("fdt:unit");
    ASSERT_TRUE(unit);
    EXPECT_FALSE(unit.specified());
    EXPECT_TRUE(root.getNamedItem("fdt:nodeId").specified());

    // The writer replaces a defaulted value by one of the document's own.
    XmlHelper().SetOrCreateAttribute(second, "mode", com::Variant(std::string("auto")), "enumeration");
    // The value written equals the default, so only the specified flag can show that the attribute
    // now belongs to the document.
    EXPECT_TRUE(second.getNamedItem("mode").specified());
    EXPECT_EQ(second.xml(), "<Item mode=\"auto\"/>");
}

TEST_F(SchemaCacheTest, ErrorTextsNameTheLineAndTheFault) {
    struct Case {
        const char* what;
        std::string text;
        const char* line;
        const char* mentions;
    };
    const std::string open = std::string(kRootOpen) + ">\n";
    const Case cases[] = {
        {"value out of type range", open + "<Item/>\n<Item count=\"70000\"/>\n</Root>", "Line 3:", "count"},
        {"text outside an enumeration", open + "<Item mode=\"sometimes\"/>\n</Root>", "Line 2:", "mode"},
        {"unknown element", open + "<Item/>\n\n<Bogus/>\n</Root>", "Line 4:", "Bogus"},
        {"fdt element with a wrong attribute", open + "<fdt:DtmVariable fdt:junk=\"1\"/></Root>", "Line 2:", "junk"},
        {"tags that do not match", open + "<Item>\n</Root>", "Line 3:", "Item"},
        {"undeclared prefix", open + "<x:Item/></Root>", "Line 2:", "x"},
        {"empty text", "", "Line 1:", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        EXPECT_FALSE(cache.ParseText(c.text, doc));
        // A failed parse still leaves a usable Document, since that is what carries the error
        // text. It has no document element, so callers have to go by the returned bool and not by
        // whether the Document is set.
        ASSERT_TRUE(doc);
        const std::string error = cache.ParseErrorText(doc);
        // Only the line prefix and one telling word are compared, which leaves the wording in
        // between free to change.
        EXPECT_TRUE(error.starts_with(c.line)) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_FALSE(doc.documentElement());
    }
}

TEST_F(SchemaCacheTest, DocumentsNamingNoRegisteredSchemaAreOnlyParsed) {
    struct Case {
        const char* what;
        const char* text;
        bool ok;
    };
    // In the third case fdt:junk is not declared by the fdt schema, yet it passes while that
    // schema is known only through the import. The same text is parsed again below, after
    // registration, and must then fail.
    const Case cases[] = {
        {"no namespace", "<ServiceEntriesList><Anything goes=\"1\"/></ServiceEntriesList>", true},
        {"unregistered x-schema", "<Root xmlns=\"x-schema:Unknown.xml\"><Bogus/></Root>", true},
        {"fdt schema known only through an import",
         "<Other xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmVariable fdt:junk=\"a\"/></Other>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        EXPECT_EQ(cache.ParseText(c.text, doc), c.ok) << cache.ParseErrorText(doc);
    }
    // Registered on its own, the fdt schema checks its elements below a root of no known schema,
    // and still works beside the model schema that imports it.
    ASSERT_TRUE(cache.AddSchema("FDTDataTypesSchema.xml")) << cache.lastError();
    // One Document serves several parses in a row; each call replaces what the one before left,
    // error text included.
    Document doc;
    EXPECT_FALSE(cache.ParseText(cases[2].text, doc));
    EXPECT_NE(cache.ParseErrorText(doc).find("junk"), std::string::npos);
    EXPECT_TRUE(cache.ParseText("<Other xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmVariable/></Other>", doc));
    // The text gives no fdt:unit, so finding mA proves that the element was really validated and
    // not just parsed under its unknown root.
    EXPECT_EQ(doc.documentElement().firstChild().getNamedItem("fdt:unit").text(), "mA");
    // The fdt schema is now both registered and imported by the model schema; its declarations
    // must not clash. The refusal of count="x" on the next line shows that the model schema is
    // still applied.
    EXPECT_TRUE(cache.ParseText(std::string(kRootOpen) + "><fdt:DtmVariable/></Root>", doc)) << cache.ParseErrorText(doc);
    EXPECT_FALSE(cache.ParseText(std::string(kRootOpen) + "><Item count=\"x\"/></Root>", doc));
}

TEST_F(SchemaCacheTest, RegistersByFullPathAndRefusesBadSchemas) {
    test::TempFolder other;
    // The space in the folder name matters for the import: schemaLocation is a URI reference, so a
    // path built from it may hold the space in escaped form and must still lead to the file.
    other.write("with space/FDTDataTypesSchema.xml", kFdtSchema);
    const auto full = other.write("with space/TestModelSchema.xml", kModelSchema);
    // No schema path is set on this cache, so the full path alone has to lead to the schema and to
    // the import beside it. Afterwards the schema answers to its bare name as well.
    SchemaCache byPath;
    ASSERT_TRUE(byPath.AddSchema(full.string())) << byPath.lastError();
    EXPECT_TRUE(byPath.HasSchema("TestModelSchema.xml"));
    Document doc;
    EXPECT_TRUE(byPath.ParseText(std::string(kRootOpen) + "><Item count=\"1\"/></Root>", doc));
    EXPECT_FALSE(byPath.ParseText(std::string(kRootOpen) + "><Item count=\"-1\"/></Root>", doc));

    // The content is a valid schema, but its target namespace ends in FDTDataTypesSchema.xml while
    // the file is called WrongNamespace.xml. That mismatch alone must get it refused.
    folder.write("WrongNamespace.xml", std::string(kFdtSchema));
    folder.write("Broken.xml", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="x-schema:Broken.xml"><xs:element name="A" type="xs:noSuchType"/></xs:schema>)");
    folder.write("NotXml.xml", "<xs:schema");
    std::filesystem::create_directory(folder.path() / "Folder.xml");
    // An error in an imported file names that file, not the one that imports it.
    folder.write("ImportsNotXml.xml", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="x-schema:ImportsNotXml.xml">
        <xs:import namespace="x-schema:NotXml.xml" schemaLocation="NotXml.xml"/></xs:schema>)");
    folder.write("ImportsFolder.xml", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="x-schema:ImportsFolder.xml">
        <xs:import namespace="x-schema:Folder.xml" schemaLocation="Folder.xml"/></xs:schema>)");
    // The attribute reference to m:a makes the schema depend on the missing file; an import from
    // which nothing is used would not need it.
    folder.write("ImportsMissing.xml", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        xmlns:m="x-schema:Missing.xml" targetNamespace="x-schema:ImportsMissing.xml">
        <xs:import namespace="x-schema:Missing.xml" schemaLocation="Missing.xml"/>
        <xs:element name="A"><xs:complexType><xs:attribute ref="m:a"/></xs:complexType></xs:element></xs:schema>)");
    const std::string notXml = (folder.path() / "NotXml.xml").string();
    const std::string inFolder = (folder.path() / "Folder.xml").string();
    struct Case {
        const char* name;
        std::string mentions;
    };
    // The expected texts come in two shapes. A registered file that can't be read is itself the
    // subject of "cannot be read", while a fault in an import reads "is not valid:" followed by
    // the full path of the imported file. Checking the path right after that phrase is what proves
    // the right file is blamed.
    const Case cases[] = {
        {"Missing.xml", "not found"},
        {"WrongNamespace.xml", "target namespace"},
        {"Broken.xml", "noSuchType"},
        {"NotXml.xml", "cannot be read"},
        {"Folder.xml", "' cannot be read: Is a directory: " + inFolder},
        {"ImportsNotXml.xml", "is not valid: '" + notXml + "' line 1: "},
        {"ImportsFolder.xml", "is not valid: Is a directory: " + inFolder},
        {"ImportsMissing.xml", "is not valid: File not found: " + (folder.path() / "Missing.xml").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(cache.AddSchema(c.name));
        EXPECT_NE(cache.lastError().find(c.mentions), std::string::npos) << cache.lastError();
        // A refused schema must leave no entry behind, or documents naming it would be taken as
        // having a schema.
        EXPECT_FALSE(cache.HasSchema(c.name));
    }
}

TEST_F(SchemaCacheTest, ParsesFilesAndNamesOnesThatCannotBeRead) {
    // The byte FC is u-umlaut in ISO-8859-1 and can't occur in UTF-8, so this file parses only if
    // the encoding in its declaration is followed. The value then reads back as UTF-8.
    const auto file = folder.write("doc.xml", std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") +
                                                  kRootOpen + " fdt:nodeId=\"M\xfc\"/>");
    Document doc;
    ASSERT_TRUE(cache.ParseFile(file, doc)) << cache.ParseErrorText(doc);
    EXPECT_EQ(doc.documentElement().getNamedItem("fdt:nodeId").text(), "M\u00fc");
    // The tree is written as UTF-8, so its declaration names UTF-8 from now on.
    EXPECT_EQ(doc.firstChild().nodeValue(), "version=\"1.0\" encoding=\"UTF-8\"");

    // Text in memory is UTF-8 whatever its declaration says; the declaration is kept as written
    // but for the encoding.
    ASSERT_TRUE(cache.ParseText("<?xml version='1.0' encoding='UTF-16' standalone='yes'?><r a='\u00fc'/>", doc));
    // The declaration keeps its single quotes and standalone part, with UTF-16 replaced by UTF-8,
    // while the attribute is written anew with double quotes. The output ends the declaration and
    // the root element with CR LF.
    EXPECT_EQ(doc.xml(), "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n<r a=\"\u00fc\"/>\r\n");
    ASSERT_TRUE(cache.ParseText("<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", doc));
    // A declaration that already names UTF-8 is left alone, down to its lower case.
    EXPECT_EQ(doc.firstChild().nodeValue(), "version=\"1.0\" encoding=\"utf-8\"");

    // The Document still holds the tree of the last good parse here; even when there is no file to
    // open, its error text must be replaced by one naming the file.
    EXPECT_FALSE(cache.ParseFile(folder.path() / "absent.xml", doc));
    EXPECT_NE(cache.ParseErrorText(doc).find("absent.xml"), std::string::npos);
}

TEST_F(SchemaCacheTest, SkipsAUtf8ByteOrderMarkInTextAndFiles) {
    // XML allows a declaration only at the very start, so the three mark bytes have to be taken
    // off or recognized before it is read. They are not written back: the output begins with the
    // declaration.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"\u00fc\"/>";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "text");
        Document doc;
        ASSERT_TRUE(fromFile ? cache.ParseFile(folder.write("bom.xml", text), doc) : cache.ParseText(text, doc))
            << cache.ParseErrorText(doc);
        EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"\u00fc\"/>\r\n");
    }
}

// Validation adds an attribute only where a schema document gives one a default or a fixed value,
// wherever that document is reached from; there the added attribute reads as not specified, and
// a schema that gives none is known to add nothing.
TEST(SchemaCacheDefaults, AnAttributeAddedFromASchemaIsMarkedWhereverItsValueIsGiven) {
    struct Case {
        const char* what;
        const char* folder;
        const char* head;       // in the schema before its element
        const char* attributes; // declared on its element besides "given"
        const char* helper;     // Helper.xml beside the schema: its content
        const char* added;      // the attribute the schema adds; none when null
    };
    // Helper.xml is written for each case, but only a schema whose head imports or includes it
    // ever reaches it. An included file must share the including schema's target namespace, which
    // is why the attribute group case brings its own helper and not one for urn:helper.
    constexpr const char* kImport = R"(<xs:import namespace="urn:helper" schemaLocation="Helper.xml"/>)";
    constexpr const char* kPlain = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:helper">
        <xs:attribute name="plain" type="xs:string"/></xs:schema>)";
    constexpr const char* kPlainDefaulted = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="urn:helper"><xs:attribute name="plain" type="xs:string" default="d"/></xs:schema>)";
    const Case cases[] = {
        {"no value given in the schema or what it imports", "a", kImport, R"(<xs:attribute ref="h:plain"/>)", kPlain,
         nullptr},
        {"a default on a declaration", "b", "", R"(<xs:attribute name="extra" default="d"/>)", kPlain, "extra"},
        {"a fixed value", "c", "", R"(<xs:attribute name="extra" type="xs:string" fixed="d"/>)", kPlain, "extra"},
        {"a default in an included attribute group", "d", R"(<xs:include schemaLocation="Helper.xml"/>)",
         R"(<xs:attributeGroup ref="g"/>)",
         R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="x-schema:CaseSchema.xml">
              <xs:attributeGroup name="g"><xs:attribute name="extra" default="d"/></xs:attributeGroup></xs:schema>)",
         "extra"},
        {"a default in a file imported from a folder with a space", "e f", kImport, R"(<xs:attribute ref="h:plain"/>)",
         kPlainDefaulted, "h:plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        folder.write(std::string(c.folder) + "/Helper.xml", c.helper);
        const auto schema = folder.write(std::string(c.folder) + "/CaseSchema.xml",
            std::string(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="x-schema:CaseSchema.xml"
                xmlns:h="urn:helper" targetNamespace="x-schema:CaseSchema.xml" elementFormDefault="qualified">)") +
                c.head + R"(<xs:element name="Root"><xs:complexType><xs:attribute name="given"/>)" + c.attributes +
                "</xs:complexType></xs:element></xs:schema>");
        // Each case needs a fresh cache, since they all register the same file name and namespace
        // with different content.
        SchemaCache cache;
        ASSERT_TRUE(cache.AddSchema(schema.string())) << cache.lastError();
        Document doc;
        // The document gives only "given", so a second attribute can have come from nowhere but
        // the schema.
        ASSERT_TRUE(cache.ParseText(R"(<Root xmlns="x-schema:CaseSchema.xml" xmlns:h="urn:helper" given="1"/>)", doc))
            << cache.ParseErrorText(doc);
        const Node root = doc.documentElement();
        EXPECT_TRUE(root.getNamedItem("given").specified());
        // Namespace declarations are not counted: the root carries two of them, yet the expected
        // length is 1 when the schema adds nothing.
        EXPECT_EQ(root.attributes().length(), c.added ? 2 : 1);
        if (c.added) {
            const Node added = root.getNamedItem(c.added);
            ASSERT_TRUE(added);
            EXPECT_EQ(added.text(), "d");
            EXPECT_FALSE(added.specified());
        }
        std::string error;
        // The same file is compiled directly, keyed by its namespace and a normalized absolute
        // path, to ask the schema itself. Its answer must match what the parse showed: true where
        // the root had two attributes, false where it had one.
        const auto compiled = detail::CompiledSchema::obtain(
            {{"x-schema:CaseSchema.xml", std::filesystem::absolute(schema).lexically_normal()}}, error);
        ASSERT_TRUE(compiled) << error;
        EXPECT_EQ(compiled->addsAttributes(), c.added != nullptr);
    }
}

TEST(SchemaCacheData, FindsBareNamesInTheProgramFoldersXmlFolder) {
    // No schema path is set, so the bare names have to be found in the default folder. The test
    // therefore needs the real schema files to be in place beside the program.
    SchemaCache cache;
    ASSERT_TRUE(cache.AddSchema("PandevCommandSchema.xml")) << cache.lastError();
    ASSERT_TRUE(cache.AddSchema("FDTDataTypesSchema.xml")) << cache.lastError();
    Document doc;
    EXPECT_TRUE(cache.ParseText(R"(<FDT xmlns="x-schema:PandevCommandSchema.xml"
        xmlns:fdt="x-schema:FDTDataTypesSchema.xml" nodeId="N"/>)", doc)) << cache.ParseErrorText(doc);
    // Nonsense is no element of the schema. Without this refusal, the success above could also
    // mean that the schema was never applied.
    EXPECT_FALSE(cache.ParseText(R"(<FDT xmlns="x-schema:PandevCommandSchema.xml"><Nonsense/></FDT>)", doc));
}

// No document read here needs a document type declaration, and one internal entity referenced
// many times in an attribute value blows 40 KB up to 100 MB: the parse stops where the
// declaration stands, from text and from file alike.
TEST_F(SchemaCacheTest, RefusesAnyDocumentTypeDeclaration) {
    // Ten thousand references of 3 bytes plus an entity of 10,000 bytes make about 40 KB.
    // Expanded, they would be 10,000 times 10,000 bytes, or 100 MB.
    std::string references;
    for (int i = 0; i < 10000; ++i)
        references += "&e;";
    const std::string blowUp = "<?xml version=\"1.0\"?>\n<!DOCTYPE Root [<!ENTITY e \"" + std::string(10000, 'x') +
                               "\">]>\n" + kRootOpen + " fdt:nodeId=\"" + references + "\"/>";
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"entity blow-up", blowUp, "Line 2: "},
        {"declaration alone", "<!DOCTYPE r>\n<r/>", "Line 1: "},
        {"external DTD named", "<!--c-->\n\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>", "Line 3: "},
    };
    for (const auto& c : cases) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? " from file" : " from text"));
            Document doc;
            EXPECT_FALSE(fromFile ? cache.ParseFile(folder.write("doc.xml", c.text), doc) : cache.ParseText(c.text, doc));
            // The whole message is compared, and it is the same for text and file; unlike the
            // messages about bounds, it doesn't name the file.
            EXPECT_EQ(cache.ParseErrorText(doc),
                      std::string(c.line) + "A document type declaration (<!DOCTYPE ...>) is not allowed: the "
                                            "entities it declares could make a small document expand without bound.");
            EXPECT_FALSE(doc.documentElement());
        }
    }
}

// An element with many attributes costs libxml2 the square of their number (60,000 take a
// minute): what a document may hold is bounded before it is parsed, from text and from file, in
// any encoding, and the message names the file and the bound. Attributes of comments, CDATA and
// processing instructions and "=" or ">" inside values do not count.
TEST_F(SchemaCacheTest, RefusesADocumentBeyondItsBounds) {
    // The names a0, a1 and so on are distinct because a repeated attribute is an error of its own
    // and would hide the one looked for.
    auto withAttributes = [](size_t count, const std::string& lead = "<r") {
        std::string text = lead;
        for (size_t i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/>";
    };
    // Builds little-endian UTF-16 with its byte order mark: each character is followed by a zero
    // byte, which holds for ASCII text only. The braces make a string of two characters, so the
    // zero is kept.
    auto utf16 = [](const std::string& text) {
        std::string wide = "\xFF\xFE";
        for (char c : text)
            wide += std::string{c, '\0'};
        return wide;
    };
    const std::string tooMany = "Line 2: An element@ has more than 256 attributes, the most an element may have.";
    struct Case {
        const char* what;
        std::string text;
        std::string error; // "@" stands for the file's part; empty: the document is parsed
    };
    const Case cases[] = {
        {"60,000 attributes", "<?xml version=\"1.0\"?>\n" + withAttributes(60000), tooMany},
        {"257 attributes", "<?xml version=\"1.0\"?>\n" + withAttributes(257), tooMany},
        {"256 attributes", "<?xml version=\"1.0\"?>\n" + withAttributes(256), ""},
        {"257 on an inner element", "<?xml version=\"1.0\"?>\n<o>" + withAttributes(257) + "</o>", tooMany},
        {"257 after lines in a comment, a value and a tag",
         "<!--\n-->\n<o a='\n' \n>text\n" + withAttributes(257) + "</o>",
         "Line 6: An element@ has more than 256 attributes, the most an element may have."},
        {"in a comment, CDATA and a processing instruction",
         "<o>\n<!--" + withAttributes(300) + "--><![CDATA[" + withAttributes(300) + "]]><?pi " + withAttributes(300) +
             "?><i a='=' b=\">=\"/></o>",
         ""},
        {"too large", "<r>" + std::string(detail::SafeParser::kMostBytes, 'x') + "</r>",
         "@ is larger than 64 MB, the most a document may be."},
    };
    for (const auto& c : cases) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? " from file" : " from text"));
            Document doc;
            const auto file = folder.path() / "doc.xml";
            if (fromFile)
                folder.write("doc.xml", c.text);
            const bool parsed = fromFile ? cache.ParseFile(file, doc) : cache.ParseText(c.text, doc);
            std::string error = c.error;
            // The mark is filled in by its position. At the start it is the subject, "The
            // document" or "The file" with its path; elsewhere it becomes "of" and the path for a
            // file, or nothing for text, giving "An element has more than".
            if (const size_t at = error.find('@'); at != std::string::npos) {
                const std::string named = error.starts_with('@') ? (fromFile ? "The file '" + file.string() + "'" : "The document")
                                                                 : (fromFile ? " of '" + file.string() + "'" : "");
                error.replace(at, 1, named);
            }
            EXPECT_EQ(parsed, error.empty());
            EXPECT_EQ(cache.ParseErrorText(doc), error);
        }
    }
    Document doc;
    // In UTF-16 a zero byte follows each markup character, so the count of 257 and the line number
    // come out right only if the check takes the encoding into account. The file with 256 must
    // still parse.
    EXPECT_FALSE(cache.ParseFile(folder.write("wide.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" +
                                                              withAttributes(257))),
                                 doc));
    EXPECT_EQ(cache.ParseErrorText(doc), "Line 2: An element of '" + (folder.path() / "wide.xml").string() +
                                             "' has more than 256 attributes, the most an element may have.");
    EXPECT_TRUE(cache.ParseFile(folder.write("wide.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" +
                                                             withAttributes(256))),
                                doc))
        << cache.ParseErrorText(doc);
}

// The parser's own limits on one document reach the user in the system's words, naming the limit,
// never as the library's advice to set an option of its own; a document within them is parsed.
TEST_F(SchemaCacheTest, TheParsersLimitsAreToldInTheSystemsWords) {
    const auto repeated = [](const std::string& text, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i)
            out += text;
        return out;
    };
    // One byte above the limit of 10,000,000, so that the cases using it fail by the smallest
    // margin.
    const std::string huge(10'000'001, 'x');
    // In the long text case each piece decodes to 9,999 characters plus one ampersand, so 1,001
    // pieces make 10,010,000 bytes. No single piece is near the limit; only the joined text passes
    // it. In the last case E4 would open a longer UTF-8 sequence, but the "t" after it can't
    // continue one.
    const struct {
        const char* what;
        std::string text;
        std::string error; // empty: parsed
    } cases[] = {
        {"257 levels", repeated("<a>", 257) + repeated("</a>", 257), ""},
        {"258 levels", repeated("<a>", 258) + repeated("</a>", 258),
         "Line 1: Elements are nested more than 257 levels deep, the most a document may nest."},
        {"a long name", "<" + std::string(50'001, 'n') + "/>",
         "Line 1: A name is longer than 50000 bytes, the most a name may be."},
        {"a long attribute value", "<r a='" + huge + "'/>",
         "Line 1: A part of the document is longer than 10000000 bytes, the most a part may be."},
        {"a long comment", "<r><!--" + huge + "--></r>",
         "Line 1: A comment is longer than 10000000 bytes, the most a comment may be."},
        {"a long CDATA section", "<r><![CDATA[" + huge + "]]></r>",
         "Line 1: A CDATA section is longer than 10000000 bytes, the most a section may be."},
        // Read in pieces, the text grows past the tree builder's limit.
        {"a long text", "<r>" + repeated(std::string(9'999, 'x') + "&amp;", 1'001) + "</r>",
         "Line 1: A text is longer than 10000000 bytes, the most a text may be."},
        {"a byte that is no UTF-8", "<?xml version='1.0' encoding='UTF-8'?>\n<r>G\xE4t</r>",
         "Line 2: The document holds a byte that is not UTF-8, though it declares UTF-8 (or no encoding, which "
         "means UTF-8)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        EXPECT_EQ(cache.ParseText(c.text, doc), c.error.empty());
        EXPECT_EQ(cache.ParseErrorText(doc), c.error);
    }
}

TEST(SchemaCacheSafety, NothingOutsideTheDocumentIsRead) {
    test::TempFolder folder;
    const auto secret = folder.write("secret.txt", "TOPSECRET");
    // The attribute list gives r a default attribute, so loading this file would show in the tree
    // even for a bare <r/> that refers to no entity.
    const auto dtd = folder.write("ext.dtd", "<!ATTLIST r leaked CDATA \"TOPSECRET\">\n"
                                             "<!ENTITY fromDtd \"TOPSECRET\">");
    const std::string secretUri = "file://" + secret.string();
    const std::string dtdUri = "file://" + dtd.string();
    // The documents try different routes to outside content: a general entity by URI and by plain
    // path, an external DTD, a parameter entity, XInclude and a network address. Only the XInclude
    // one has no DOCTYPE, so it alone isn't covered by the refusal of declarations.
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUri + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret.string() + "\">]><r a=\"1\">&x;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtdUri + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdUri + "\"> %p;]><r/>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + secret.string() +
            "\" parse=\"text\"/></r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/secret\">]><r>&x;</r>",
    };
    SchemaCache cache;
    for (const auto& text : documents) {
        SCOPED_TRACE(text);
        for (bool fromFile : {false, true}) {
            Document doc;
            // Whether the parse succeeds is left open; what counts is that the marker text never
            // turns up. xml() is therefore checked after a failed parse too, and the element only
            // when there is one.
            const bool ok = fromFile ? cache.ParseFile(folder.write("doc.xml", text), doc) : cache.ParseText(text, doc);
            // Switched on after parsing, this must not fetch anything late when the tree is
            // written or read.
            doc.setResolveExternals(true);
            EXPECT_EQ(doc.xml().find("TOPSECRET"), std::string::npos);
            if (ok) {
                Node r = doc.documentElement();
                EXPECT_EQ(r.text().find("TOPSECRET"), std::string::npos);
                EXPECT_FALSE(r.getNamedItem("leaked"));
            }
        }
    }
}

} // namespace
} // namespace xml
