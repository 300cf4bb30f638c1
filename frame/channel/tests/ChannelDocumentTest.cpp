// The channel's own reader and writer of HART communication documents, against the schema.

#include "frame/channel/ChannelDocument.h"

#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <string>

using frame::ChannelDocument;
using Element = ChannelDocument::Element;

namespace {

// The start tag for the cases that use the default namespace for HART elements and the fdt prefix
// for the common types. A case adds its content and the closing tag itself.
constexpr const char* kOpen = "<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                              "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

TEST(ChannelDocumentTest, WhatIsWrittenReadsBackPartForPart) {
    auto schemas = ChannelDocument::newSchemaCache();
    ChannelDocument written;
    // set() hands out the part inside the document, so filling it in changes what write() gives.
    ChannelDocument::Part& response = written.set(Element::TransactionResponse);
    response.communicationReference = "ref-1";
    response.commandNumber = 48;
    // The leading zero byte and one above 0x7F show that the bytes come back neither shortened nor
    // sign-extended.
    response.data = frame::HartBytes{0x00, 0xAB};
    // The middle value, the communication status, is left out on purpose: it has to come back as
    // absent and not as 0.
    response.status = ChannelDocument::Status{0x50, std::nullopt, 8};
    written.error = ChannelDocument::Error{2, "Invalid response from device"};

    std::string why;
    const auto read = ChannelDocument::read(*schemas, written.write(), why);
    ASSERT_TRUE(read) << why;
    // The part belongs to the document just read, which has to stay alive while the pointer is
    // used.
    const ChannelDocument::Part* part = read->find(Element::TransactionResponse);
    ASSERT_TRUE(part && part->status);
    EXPECT_EQ(part->communicationReference, "ref-1");
    EXPECT_EQ(part->commandNumber, 48);
    EXPECT_EQ(part->data, (frame::HartBytes{0x00, 0xAB}));
    EXPECT_EQ(part->status->fieldDeviceStatus, 0x50);
    EXPECT_EQ(part->status->responseCode, 8);
    EXPECT_FALSE(part->status->communicationStatus);
    EXPECT_FALSE(read->find(Element::TransactionRequest));
    ASSERT_TRUE(read->error);
    EXPECT_EQ(read->error->code, 2);
    EXPECT_EQ(read->error->description, "Invalid response from device");
}

// Elements are found by namespace and local name, whatever prefix another writer chose; a text
// that is no valid document of the schema is no document.
TEST(ChannelDocumentTest, OtherWritersDocumentsAreReadByNamespace) {
    auto schemas = ChannelDocument::newSchemaCache();
    // The first two cases are accepted: a foreign prefix, and an error with no request or response
    // beside it. The others each break one thing, such as a byte array of a single hex digit,
    // where '0a' in the first case is one whole byte.
    struct Case {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"prefixed elements",
         "<h:FDT xmlns:h='x-schema:FDTHARTCommunicationSchema.xml'><h:TransactionRequest commandNumber='3'>"
         "<h:Data byteArray='0a'/></h:TransactionRequest></h:FDT>",
         true},
        {"only an error", std::string(kOpen) + "<fdt:CommunicationError fdt:errorCode='1'/></FDT>", true},
        {"no command number", std::string(kOpen) + "<TransactionRequest/></FDT>", false},
        {"no byte array", std::string(kOpen) + "<TransactionRequest commandNumber='1'><Data byteArray='0'/>"
                                               "</TransactionRequest></FDT>",
         false},
        {"no namespace", "<FDT><TransactionRequest commandNumber='3'/></FDT>", false},
        {"no XML", "command 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto document = ChannelDocument::read(*schemas, c.text, why);
        EXPECT_EQ(document.has_value(), c.read) << why;
        // A refusal has to give its reason as well, since callers show that text when a read
        // fails.
        if (!c.read) {
            EXPECT_FALSE(why.empty());
        }
    }
    std::string why;
    // Being accepted is not enough: the prefixed request must also be found as an element, with
    // its data '0a' read as the byte 0x0A.
    const auto prefixed = ChannelDocument::read(*schemas, cases[0].text, why);
    ASSERT_TRUE(prefixed && prefixed->find(Element::TransactionRequest));
    EXPECT_EQ(prefixed->find(Element::TransactionRequest)->data, frame::HartBytes{0x0A});
}

} // namespace
