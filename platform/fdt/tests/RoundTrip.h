#pragma once
// Writes a document through its converter, reads the text back with validation against a cache
// of its own and writes what was read: the two texts must be the same, so the written text
// shows all that a document keeps.

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

template <class Converter, class Document>
std::shared_ptr<Document> roundTrip(const std::shared_ptr<Document>& document, std::string& text) {
    Converter converter;
    EXPECT_TRUE(converter.Write(document, text)) << converter.errorString();
    EXPECT_EQ(0u, text.rfind("<?xml", 0)) << text;
    std::shared_ptr<Document> read;
    EXPECT_TRUE(converter.Read(text, read, std::make_shared<xml::SchemaCache>())) << converter.errorString() << "\n"
                                                                                << text;
    if (!read)
        return nullptr;
    std::string again;
    EXPECT_TRUE(converter.Write(read, again));
    EXPECT_EQ(text, again);
    return read;
}
