// A new document is written as text straight from the element objects. These tests hold that
// text to the one the objects give when they write themselves into a new tree that is then
// formatted and written, for every kind of content the element classes can hold.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "common/LayoutBuilder.h"
#include "common/Loader.h"
#include "common/testing/TempFolder.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

namespace crate {

// An item of a crate: named, with bytes and a number held as text (which fails to write when
// it is no number), items below it and "fdt:" parts below it.
class CXML_Item : public models::Element {
public:
    models::TextAttribute m_name;
    models::VariantAttribute m_data;
    models::TextAttribute m_code;
    models::TextAttribute m_alias;  // written under the name "name" too
    models::Children<CXML_Item> m_Item;
    models::Children<CXML_Item> m_Part;

protected:
    const models::ElementLayout& layout() const override
    {
        static const models::ElementLayout layout = models::LayoutBuilder<CXML_Item>()
            .attribute<&CXML_Item::m_name>("name", "string", "none")
            .children<&CXML_Item::m_Item>("Item")
            .attribute<&CXML_Item::m_data>("data", "bin.base64")
            .attribute<&CXML_Item::m_code>("code", "ui1")
            .children<&CXML_Item::m_Part>("fdt:Part", "fdt")
            .attribute<&CXML_Item::m_alias>("name", "string")
            .build();
        return layout;
    }
};

// An item that adds to what its layout stores.
class CXML_StampedItem : public CXML_Item {
public:
    void StoreElement(xml::Node node) override
    {
        CXML_Item::StoreElement(node);
        node.setAttribute("stamp", "set by the item");
    }
};

class CXML_Crate : public models::Element {
public:
    models::TextAttribute m_title;
    models::BoolAttribute m_sealed;
    models::Children<CXML_Item> m_Item;
    models::Children<CXML_Item> m_Part;

protected:
    const models::ElementLayout& layout() const override
    {
        static const models::ElementLayout layout = models::LayoutBuilder<CXML_Crate>()
            .attribute<&CXML_Crate::m_title>("fdt:title", "string")
            .children<&CXML_Crate::m_Part>("fdt:Part", "fdt")
            .children<&CXML_Crate::m_Item>("Item")
            .attribute<&CXML_Crate::m_sealed>("sealed", "boolean", "0")
            .build();
        return layout;
    }
};

struct NamespacedCrate {
    using Root = CXML_Crate;
    static const models::LoaderSettings& settings()
    {
        static const models::LoaderSettings settings{"Crate", "CrateSchema.xml", false, true};
        return settings;
    }
};

struct PlainCrate {
    using Root = CXML_Crate;
    static const models::LoaderSettings& settings()
    {
        static const models::LoaderSettings settings{"Crate", "CrateSchema.xml", false, false};
        return settings;
    }
};

}  // namespace crate

namespace {

using crate::CXML_Crate;
using crate::CXML_Item;

std::shared_ptr<CXML_Item> item(const std::string& name)
{
    auto made = std::make_shared<CXML_Item>();
    made->m_name.put(name);
    return made;
}

// The tree a new loader built before: the declaration, the root with its namespaces, the
// objects written into it, formatted.
struct Tree {
    xml::Document document = xml::Document::create();
    xml::Node root;

    explicit Tree(const models::LoaderSettings& settings)
    {
        document.insertBefore(document.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"),
                              document.firstChild());
        root = document.createElement(settings.rootElement);
        document.setDocumentElement(root);
        if (settings.writesNamespaces) {
            root.setAttribute("xmlns", "x-schema:" + settings.schemaFile);
            root.setAttribute("xmlns:fdt", "x-schema:FDTDataTypesSchema.xml");
        }
    }

    std::string write(CXML_Crate& crate)
    {
        crate.StoreElement(root);
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        return document.xml();
    }
};

struct Case {
    const char* what;
    std::function<std::shared_ptr<CXML_Crate>()> make;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"an empty root", [] { return std::make_shared<CXML_Crate>(); }},
        {"markup, quotes, tabs and line breaks in values",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             crate->m_title.put("a & b < c > d \" e ' f\tg\nh\ri");
             crate->m_Item.get()->Add(item("<&>\"\t\r\n"));
             return crate;
         }},
        {"a value cut at its NUL and a control character",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             crate->m_Item.get()->Add(item(std::string("before\0after", 12)));
             crate->m_Item.get()->Add(item("bell\x07"));
             return crate;
         }},
        {"nested items, parts below items and items below parts",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             crate->m_sealed.put(true);
             auto outer = item("outer");
             auto part = item("part");
             auto inner = item("inner");
             inner->m_Part.get()->Add(item("deep part"));
             part->m_Item.get()->Add(inner);
             part->m_Part.get()->Add(item("part of part"));
             outer->m_Part.get()->Add(part);
             outer->m_Item.get()->Add(item("leaf"));
             crate->m_Item.get()->Add(outer);
             crate->m_Part.get()->Add(item("top part"));
             return crate;
         }},
        {"typed values, a name set twice, empty collections and null items",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             auto typed = item("typed");
             typed->m_data.put(com::Variant(std::vector<uint8_t>{0, 1, 254}));
             typed->m_code.put("42");
             typed->m_alias.put("alias");
             typed->m_Item.get();
             crate->m_Item.get()->Add(typed);
             crate->m_Item.get()->Add(std::shared_ptr<CXML_Item>());
             crate->m_Item.get()->Add(std::make_shared<CXML_Item>());
             return crate;
         }},
        {"an item that stores itself, deep down, with children",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             auto holder = item("holder");
             auto stamped = std::make_shared<crate::CXML_StampedItem>();
             stamped->m_name.put("stamped");
             stamped->m_Item.get()->Add(item("inside"));
             stamped->m_Part.get()->Add(item("part inside"));
             holder->m_Item.get()->Add(stamped);
             holder->m_Item.get()->Add(item("after"));
             crate->m_Item.get()->Add(holder);
             return crate;
         }},
        {"items that fail to write are left out, deep or at the top",
         [] {
             auto crate = std::make_shared<CXML_Crate>();
             auto failing = item("failing");
             failing->m_code.put("not a number");
             failing->m_Item.get()->Add(item("lost with its parent"));
             auto holder = item("holder");
             auto deepFailing = item("deep failing");
             deepFailing->m_code.put("300");
             holder->m_Part.get()->Add(item("kept before"));
             holder->m_Part.get()->Add(deepFailing);
             holder->m_Part.get()->Add(item("kept after"));
             crate->m_Item.get()->Add(failing);
             crate->m_Item.get()->Add(holder);
             crate->m_Item.get()->Add(item("last"));
             return crate;
         }},
    };
    return all;
}

template<class Model>
void expectTextOfTree()
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string expected = Tree(Model::settings()).write(*c.make());
        models::Loader<Model> loader;
        std::string text;
        ASSERT_TRUE(loader.GenerateXML(text, c.make())) << loader.errorString();
        EXPECT_EQ(text, expected);
    }
}

TEST(GeneratedText, IsTheTextOfTheBuiltTree)
{
    {
        SCOPED_TRACE("root declaring the namespaces");
        expectTextOfTree<crate::NamespacedCrate>();
    }
    {
        SCOPED_TRACE("root declaring none");
        expectTextOfTree<crate::PlainCrate>();
    }
}

// A loader that wrote a document rewrites it on the next generation: the root keeps the
// attributes it had, in their places, the new ones follow, the children are written anew.
TEST(GeneratedText, RewriteKeepsTheRootAsTheTreeDid)
{
    using Loader = models::Loader<crate::NamespacedCrate>;
    const auto change = [](CXML_Crate& crate) {
        crate.m_title.put("given later");  // after "sealed" now
        crate.m_sealed.defined = false;      // left as it was written
        crate.m_Item.get()->Remove(1);
        crate.m_Part.get()->Add(item("new part"));
    };
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        auto expectedRoot = c.make();
        expectedRoot->m_sealed.put(true);
        Tree tree(crate::NamespacedCrate::settings());
        tree.write(*expectedRoot);
        if (expectedRoot->m_Item.get()->Count() == 0) {
            expectedRoot->m_Item.get()->Add(item("one"));
        }
        change(*expectedRoot);
        const std::string expected = tree.write(*expectedRoot);

        auto root = c.make();
        root->m_sealed.put(true);
        Loader loader;
        std::string first;
        ASSERT_TRUE(loader.GenerateXML(first, root));
        if (root->m_Item.get()->Count() == 0) {
            root->m_Item.get()->Add(item("one"));
        }
        change(*root);
        std::string second;
        ASSERT_TRUE(loader.GenerateXML(second, nullptr)) << "the held root is written";
        EXPECT_EQ(second, expected);
    }
}

// Loaded documents of every shape the tree keeps beyond the classes: nodes around the root,
// declarations and attributes of its own, other elements with their own indentation, comments,
// text, and children of the classes' kinds between them.
const std::vector<std::pair<const char*, std::string>>& loadedDocuments()
{
    static const std::vector<std::pair<const char*, std::string>> all{
        {"an empty root", "<Crate/>"},
        {"a root with its namespaces and only blank text", "<Crate xmlns=\"x-schema:CrateSchema.xml\" "
                                                           "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n  \n</Crate>"},
        {"everything around and between the classes' children",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<?stamp here?>\n"
         "<Crate xmlns=\"x-schema:CrateSchema.xml\" xmlns:x=\"urn:extra\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
         "x:note=\"keep &amp; &quot;quote&quot;\" sealed=\"1\" fdt:title=\"old\">\n"
         "  <!-- inside -->\n"
         "  <Item name=\"replaced\"><Item name=\"with it\"/></Item>\n"
         "  <x:Extra x:flag=\"1\">\n      <x:Inner>text &lt; kept</x:Inner>\n<Item name=\"not the root's\"/>\n  </x:Extra>\n"
         "  mixed text\n"
         "  <fdt:Part name=\"replaced too\"/>\n"
         "  <![CDATA[<raw>]]>\n"
         "  <x:Empty/>\n"
         "</Crate>\n<!-- after -->"},
        {"a root that binds fdt elsewhere and has no default namespace",
         "<Crate xmlns:fdt=\"urn:other\" sealed=\"0\"><fdt:Part/><Other/></Crate>"},
    };
    return all;
}

// The tree of a loaded document, rewritten in place and written as the loader did before.
struct LoadedTree {
    xml::Document document;
    xml::Node root;
    std::shared_ptr<CXML_Crate> crate = std::make_shared<CXML_Crate>();

    explicit LoadedTree(const std::string& text)
    {
        EXPECT_TRUE(xml::SchemaCache().ParseText(text, document));
        root = document.selectSingleNode("Crate");
        crate->LoadElement(root);
    }

    std::string write()
    {
        crate->StoreElement(root);
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        return document.xml();
    }
};

// A generation on a loaded loader gives the text of the loaded tree rewritten by the root, and
// so does the next one after further changes (a flag lowered keeps the text written before).
TEST(GeneratedText, RewriteOfALoadedDocumentIsTheTextOfTheTreeRewritten)
{
    const auto addCase = [](CXML_Crate& crate, const Case& c) {
        const auto made = c.make();
        for (const auto& i : *made->m_Item.get()) {
            crate.m_Item.get()->Add(i);
        }
        for (const auto& p : *made->m_Part.get()) {
            crate.m_Part.get()->Add(p);
        }
        crate.m_title.put("new & \"title\"");
    };
    const auto changeAgain = [](CXML_Crate& crate) {
        crate.m_title.put("again");
        crate.m_title.defined = false;
        crate.m_sealed.put(false);
        if (crate.m_Item.get()->Count() > 0) {
            crate.m_Item.get()->Remove(1);
        }
        crate.m_Part.get()->Add(item("late part"));
    };
    for (const auto& [what, text] : loadedDocuments()) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(what) + ", then " + c.what);
            LoadedTree tree(text);
            models::Loader<crate::NamespacedCrate> loader;
            std::shared_ptr<CXML_Crate> root;
            ASSERT_TRUE(loader.LoadXML(text, root)) << loader.errorString();
            addCase(*tree.crate, c);
            addCase(*root, c);
            std::string first;
            ASSERT_TRUE(loader.GenerateXML(first, nullptr)) << loader.errorString();
            EXPECT_EQ(first, tree.write());

            changeAgain(*tree.crate);
            changeAgain(*root);
            std::string second;
            ASSERT_TRUE(loader.GenerateXML(second, nullptr)) << loader.errorString();
            EXPECT_EQ(second, tree.write());
        }
    }
}

// Saved to a file, the text is the same; a file that cannot be written is a failure.
TEST(GeneratedText, SavedAsWritten)
{
    models::test::TempFolder folder;
    const auto root = cases()[3].make();
    std::string text;
    ASSERT_TRUE(models::Loader<crate::NamespacedCrate>().GenerateXML(text, root));
    const auto file = folder.path() / "crate.xml";
    ASSERT_TRUE(models::Loader<crate::NamespacedCrate>().Generate(file.string(), root));
    EXPECT_EQ(models::test::TempFolder::read(file), text);
    EXPECT_FALSE(models::Loader<crate::NamespacedCrate>().Generate((folder.path() / "none" / "x.xml").string(), root));
}

}  // namespace
