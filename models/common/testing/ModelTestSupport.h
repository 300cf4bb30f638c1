#pragma once

// Helpers shared by the tests of the model libraries: writing one element, reading a text
// without validation, a root written and read back, and the failure texts and checks every
// loader shares.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/Element.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace models::testing {

inline constexpr const char* kReadingFailed = "The XML data doesn't conform to the schema used to generate the classes";

// A document as the tests hand it to a loader: the XML declaration, then the body in the root
// element whose opening tag (without its ">") is given.
inline std::string wholeDocument(std::string_view open, std::string_view body)
{
    const std::string_view root = open.substr(1, open.find_first_of(" >") - 1);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text.append(open).append(">").append(body).append("</").append(root).append(">");
    return text;
}

// The text from the first "<root" on: what a generated document holds behind its declaration.
inline std::string fromRoot(const std::string& xml, std::string_view root)
{
    const auto at = xml.find("<" + std::string(root));
    return at == std::string::npos ? std::string() : xml.substr(at);
}

// The element as StoreElement writes it into a new element of that name.
inline std::string stored(models::Element& element, std::string_view name)
{
    xml::Document document = xml::Document::create();
    xml::Node node = document.createElement(name);
    document.setDocumentElement(node);
    element.StoreElement(node);
    return node.xml();
}

// The root element of a text parsed without validation, for content the schema refuses.
inline xml::Node unvalidated(std::string_view text)
{
    xml::SchemaCache bare;
    xml::Document document;
    EXPECT_TRUE(bare.ParseText(text, document)) << text;
    return document.documentElement();
}

template<class T>
std::shared_ptr<T> loaded(std::string_view text)
{
    auto element = std::make_shared<T>();
    element->LoadElement(unvalidated(text));
    return element;
}

// A text the loader refuses without a schema cache, and the error it reports.
struct LoadFailure {
    const char* what;
    std::string xml;
    const char* error;  // nullptr: the schema cache's own text
};

template<class Loader, class Root>
void expectLoadFailures(std::span<const LoadFailure> cases)
{
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.what);
        Loader loader;
        std::shared_ptr<Root> root;
        EXPECT_FALSE(loader.LoadXML(c.xml, root, nullptr));
        if (c.error) {
            EXPECT_EQ(loader.errorString(), c.error);
        } else {
            EXPECT_NE(loader.errorString(), "");
            EXPECT_NE(loader.errorString(), kReadingFailed);
        }
    }
}

// An empty root is written as its opening tag, closed at once.
template<class Loader, class Root>
void expectEmptyRootWritten(std::string_view open, std::string_view rootName)
{
    Loader empty;
    std::string text;
    ASSERT_TRUE(empty.GenerateXML(text, std::make_shared<Root>()));
    EXPECT_EQ(fromRoot(text, rootName), std::string(open) + "/>\r\n");
}

// The root as a fresh validating loader reads the text one loader wrote of it; nothing when
// either fails.
template<class Loader, class Root>
std::shared_ptr<Root> writtenAndReadBack(const std::shared_ptr<Root>& built, std::string& text)
{
    Loader writer;
    if (!writer.GenerateXML(text, built)) {
        ADD_FAILURE() << writer.errorString();
        return nullptr;
    }
    Loader reader;
    std::shared_ptr<Root> root;
    if (!reader.LoadXML(text, root, nullptr)) {
        ADD_FAILURE() << reader.errorString();
        return nullptr;
    }
    return root;
}

// A fresh loader writes the root read from the text as that very text.
template<class Loader, class Root>
void expectWrittenAgainAlike(const std::shared_ptr<Root>& root, const std::string& text)
{
    Loader fresh;
    std::string again;
    ASSERT_TRUE(fresh.GenerateXML(again, root));
    EXPECT_EQ(again, text);
}

// Generating from no root fails with the loader's writing text.
template<class Loader>
void expectNoRootRefused(const char* writingFailed)
{
    Loader nothing;
    std::string text;
    EXPECT_FALSE(nothing.GenerateXML(text, nullptr));
    EXPECT_EQ(nothing.errorString(), writingFailed);
}

}  // namespace models::testing
