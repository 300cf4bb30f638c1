#include "PandevComm/RequestDocuments.h"

#include "PandevComm/CommTrace.h"

#include "WireLog/CXML_Trace.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "os/Environment.h"
#include "os/SecretTexts.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace PandevComm {
namespace {

fdt::HARTCommDocument read(const std::string& text) {
    fdt::HARTCommDocument document;
    fdt::HARTCommXml reader;
    EXPECT_TRUE(reader.LoadXML(text, document)) << reader.errorString() << "\n" << text;
    return document;
}

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    EXPECT_TRUE(fdt::HARTCommXml().GenerateXML(text, document));
    return text;
}

// A transaction request as request packing leaves it: command, data, no reference yet.
std::string packedRequest(uint16_t command, fdt::HARTCommDocument::Bytes data) {
    fdt::HARTCommDocument document;
    document.transactionRequest = fdt::HARTCommDocument::TransactionRequest{"", command, std::move(data)};
    return written(document);
}

TEST(RequestDocuments, DisconnectAndAbortHoldTheirRequestAlone) {
    const auto disconnect = read(DisconnectRequestDocument("R-7"));
    ASSERT_TRUE(disconnect.disconnectRequest);
    EXPECT_EQ(disconnect.disconnectRequest->communicationReference, "R-7");
    EXPECT_FALSE(disconnect.abort || disconnect.transactionRequest || disconnect.connectRequest);

    const auto abort = read(AbortRequestDocument());
    EXPECT_TRUE(abort.abort);
    EXPECT_FALSE(abort.disconnectRequest || abort.transactionRequest || abort.communicationError);
}

TEST(RequestDocuments, ATransactionKeepsCommandAndDataAndTakesTheChannelsReference) {
    const auto cache = std::make_shared<xml::SchemaCache>();
    const auto sent = read(TransactionRequestDocument(packedRequest(18, {0x01, 0x02, 0xFF}), "R-7", cache));
    ASSERT_TRUE(sent.transactionRequest);
    EXPECT_EQ(sent.transactionRequest->commandNumber, 18);
    EXPECT_EQ(sent.transactionRequest->data, (fdt::HARTCommDocument::Bytes{0x01, 0x02, 0xFF}));
    EXPECT_EQ(sent.transactionRequest->communicationReference, "R-7");

    // Nothing to send: a text that is no document, or a document without a transaction request.
    fdt::HARTCommDocument connect;
    connect.connectRequest = fdt::HARTCommDocument::ConnectRequest{};
    for (const std::string& text : {std::string("<LateBínding>"), std::string(), written(connect)})
        EXPECT_EQ(TransactionRequestDocument(text, "R-7", cache), "") << text;
}

// A request of the same text is checked once under its cache: sent again it still takes the
// channel's reference of the time, and a cache that cannot find the schemas still refuses it.
TEST(RequestDocuments, ARequestSentAgainIsTheSameRequestUnderItsOwnCacheOnly) {
    const auto cache = std::make_shared<xml::SchemaCache>();
    const std::string request = packedRequest(3, {0x0A});
    for (const char* reference : {"R-1", "R-2", "R-1"}) {
        const auto sent = read(TransactionRequestDocument(request, reference, cache));
        ASSERT_TRUE(sent.transactionRequest);
        EXPECT_EQ(sent.transactionRequest->communicationReference, reference);
        EXPECT_EQ(sent.transactionRequest->commandNumber, 3);
        EXPECT_EQ(sent.transactionRequest->data, fdt::HARTCommDocument::Bytes{0x0A});
    }
    const auto elsewhere = std::make_shared<xml::SchemaCache>();
    elsewhere->SetSchemaPath("/no/such/folder");
    EXPECT_EQ(TransactionRequestDocument(request, "R-3", elsewhere), "");
    // More shapes than are kept: the first is read again, alike.
    for (uint16_t command = 0; command < 100; ++command)
        TransactionRequestDocument(packedRequest(command, {}), "R", cache);
    EXPECT_EQ(read(TransactionRequestDocument(request, "R-4", cache)).transactionRequest->data,
              fdt::HARTCommDocument::Bytes{0x0A});
}

// The join key of a device travels in transaction frames; no trace may show it.
TEST(RequestDocuments, ARegisteredKeyReachesNoTrace) {
    const fdt::HARTCommDocument::Bytes key = {0xC0, 0xFF, 0xEE, 0x42, 0x0A};
    os::SecretTexts::add("C0FFEE420A");
    const auto traceFile = testenv::folder().path() / "tracecomm.txt";
    const auto wireLogFile = testenv::folder().path() / "trace.txt";
    os::setEnv(WireLog::CXML_Trace::kFileVariable, wireLogFile.string());

    fdt::HARTCommDocument::Bytes data = {0x01};
    data.insert(data.end(), key.begin(), key.end());
    const std::string document = TransactionRequestDocument(packedRequest(768, data), "R", nullptr);
    ASSERT_NE(document, "");
    AppendTraceLine(traceFile.string(), transactionDeviceEntry("HART-1", "I1", "R", document));
    WireLog::CXML_Trace().Trace_Xml(fdt::fdtTrace_TransactionRequest, fdt::fdtTrace_beginTrace, "HART-1", "Pandev",
                                    "I1", "", "HARTComm_TransactionDevice", "R", true, "", TimeStampText(),
                                    "HART Device", document, "036D1498-387B-11D4-86E1-00E0987270B9");

    auto showsKey = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text.find("C0FFEE420A") != std::string::npos;
    };
    EXPECT_FALSE(showsKey(os::testing::TempFolder::read(traceFile)));
    EXPECT_FALSE(showsKey(os::testing::TempFolder::read(wireLogFile)));
    ASSERT_EQ(testenv::debugger().lines().size(), 2u);
    for (const auto& line : testenv::debugger().lines())
        EXPECT_FALSE(showsKey(line)) << line;
    // The masked frame still shows what was sent around the key.
    EXPECT_NE(os::testing::TempFolder::read(traceFile).find("01**********"), std::string::npos);
}

} // namespace
} // namespace PandevComm
