// HART communication documents: written text, validation against the shipped schema, reading
// back every part, and refusal of texts that are no such document.
#include "fdt/HARTCommXml.h"

#include "fdt/detail/DocumentIo.h"
#include "fdt/detail/HARTCommReader.h"
#include "fdt/detail/HARTCommText.h"
#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fdt::HARTCommDocument;
using Bytes = HARTCommDocument::Bytes;

constexpr const char* kOpen = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\"";

std::string written(const HARTCommDocument& document) {
    fdt::HARTCommXml writer;
    std::string text;
    EXPECT_TRUE(writer.GenerateXML(text, document)) << writer.errorString();
    return text;
}

HARTCommDocument loaded(const std::string& text, const std::shared_ptr<xml::SchemaCache>& cache) {
    fdt::HARTCommXml reader;
    HARTCommDocument document;
    EXPECT_TRUE(reader.LoadXML(text, document, cache)) << reader.errorString() << "\n" << text;
    return document;
}

// Every kind of part at once, each with every value set.
HARTCommDocument everyPart() {
    HARTCommDocument document;
    document.connectRequest.emplace().address = HARTCommDocument::Address{3, "TT-301", 5};
    auto& connected = document.connectResponse.emplace();
    connected.communicationReference = "{C0}";
    connected.address = HARTCommDocument::Address{63, "PT <&> 2", 20};
    connected.longAddress = HARTCommDocument::LongAddress{0x11, 0xE0F3, 0x0ABCDE};
    document.disconnectRequest.emplace().communicationReference = "{D1}";
    document.disconnectResponse.emplace().communicationReference = "{D2}";
    document.transactionRequest = HARTCommDocument::TransactionRequest{"{T1}", 65535, Bytes{0x0A, 0xFF, 0}};
    document.transactionResponse =
        HARTCommDocument::TransactionResponse{"{T2}", 48, Bytes{}, HARTCommDocument::Status{0x40, 0x90, 5}};
    document.abort = true;
    document.communicationError = std::make_shared<fdt::CommunicationError>();
    document.communicationError->setErrorCode(-3);
    document.communicationError->setTag("HART-1");
    document.communicationError->setDescription("No answer");
    return document;
}

TEST(HARTCommXml, ATransactionRequestIsWrittenCompactWithItsBytesInUpperCaseHex) {
    HARTCommDocument document;
    document.transactionRequest = HARTCommDocument::TransactionRequest{"{R-1}", 31, Bytes{2, 1, 0x44, 0x4f}};
    EXPECT_EQ(written(document), "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                                 "<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\">"
                                 "<TransactionRequest communicationReference=\"{R-1}\" commandNumber=\"31\">"
                                 "<Data byteArray=\"0201444F\"/></TransactionRequest></FDT>\r\n");

    document.transactionRequest->data = Bytes{};
    EXPECT_NE(written(document).find("<Data byteArray=\"\"/>"), std::string::npos) << "no bytes";
    document.transactionRequest->data.reset();
    EXPECT_EQ(written(document).find("<Data"), std::string::npos) << "no data";
}

TEST(HARTCommXml, EveryPartReadsBackAsWrittenAndTheTextRepeats) {
    const auto cache = std::make_shared<xml::SchemaCache>();
    const std::string text = written(everyPart());
    const HARTCommDocument back = loaded(text, cache);

    ASSERT_TRUE(back.connectRequest && back.connectRequest->address);
    EXPECT_EQ(back.connectRequest->address->pollingAddress, 3);
    EXPECT_EQ(back.connectRequest->address->tag, "TT-301");
    EXPECT_EQ(back.connectRequest->address->preambleCount, 5);
    ASSERT_TRUE(back.connectResponse && back.connectResponse->address && back.connectResponse->longAddress);
    EXPECT_EQ(back.connectResponse->communicationReference, "{C0}");
    EXPECT_EQ(back.connectResponse->address->tag, "PT <&> 2");
    EXPECT_EQ(back.connectResponse->longAddress->manufacturerId, 0x11u);
    EXPECT_EQ(back.connectResponse->longAddress->deviceTypeId, 0xE0F3u);
    EXPECT_EQ(back.connectResponse->longAddress->deviceId, 0x0ABCDEu);
    ASSERT_TRUE(back.disconnectRequest && back.disconnectResponse);
    EXPECT_EQ(back.disconnectRequest->communicationReference, "{D1}");
    EXPECT_EQ(back.disconnectResponse->communicationReference, "{D2}");
    ASSERT_TRUE(back.transactionRequest);
    EXPECT_EQ(back.transactionRequest->communicationReference, "{T1}");
    EXPECT_EQ(back.transactionRequest->commandNumber, 65535);
    EXPECT_EQ(back.transactionRequest->data, (Bytes{0x0A, 0xFF, 0}));
    ASSERT_TRUE(back.transactionResponse && back.transactionResponse->status);
    EXPECT_EQ(back.transactionResponse->commandNumber, 48);
    EXPECT_EQ(back.transactionResponse->data, Bytes{}) << "no bytes stays apart from no data";
    EXPECT_EQ(back.transactionResponse->status->fieldDeviceStatus, 0x40);
    EXPECT_EQ(back.transactionResponse->status->communicationStatus, 0x90);
    EXPECT_EQ(back.transactionResponse->status->responseCode, 5);
    EXPECT_TRUE(back.abort);
    ASSERT_TRUE(back.communicationError);
    EXPECT_EQ(back.communicationError->errorCode(), -3);
    EXPECT_EQ(back.communicationError->tag(), "HART-1");
    EXPECT_EQ(back.communicationError->description(), "No answer");

    EXPECT_EQ(written(back), text);
}

TEST(HARTCommXml, AbsentPartsStayAbsent) {
    HARTCommDocument document;
    document.transactionResponse.emplace().commandNumber = 3;
    const HARTCommDocument back = loaded(written(document), std::make_shared<xml::SchemaCache>());
    ASSERT_TRUE(back.transactionResponse);
    EXPECT_FALSE(back.transactionResponse->data) << "null data";
    EXPECT_FALSE(back.transactionResponse->status);
    EXPECT_FALSE(back.connectRequest || back.connectResponse || back.disconnectRequest || back.disconnectResponse ||
                 back.transactionRequest || back.abort || back.communicationError);

    document.transactionResponse->status = HARTCommDocument::Status{0, std::nullopt, std::nullopt};
    const HARTCommDocument withStatus = loaded(written(document), nullptr);
    ASSERT_TRUE(withStatus.transactionResponse->status);
    EXPECT_FALSE(withStatus.transactionResponse->status->communicationStatus);
    EXPECT_FALSE(withStatus.transactionResponse->status->responseCode);
}

TEST(HARTCommXml, ADocumentOfOnlyACommunicationErrorIsAnAnswer) {
    const std::string text =
        std::string(kOpen) +
        " xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:CommunicationError fdt:errorCode=\"7\" "
        "fdt:description=\"Busy\"/></FDT>";
    const HARTCommDocument document = loaded(text, std::make_shared<xml::SchemaCache>());
    ASSERT_TRUE(document.communicationError);
    EXPECT_EQ(document.communicationError->errorCode(), 7);
    EXPECT_EQ(document.communicationError->description(), "Busy");
    EXPECT_FALSE(document.transactionResponse);
}

TEST(HARTCommXml, TextsThatAreNoDocumentFailWithAReasonAndLeaveTheDocument) {
    const std::string open = kOpen;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no XML", "not a document"},
        {"cut off", open + "><TransactionRequest commandNumber=\"3\">"},
        {"no namespace", "<FDT><TransactionRequest commandNumber=\"3\"/></FDT>"},
        {"another root", "<Root xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\"/>"},
        {"unknown part", open + "><Reply/></FDT>"},
        {"two transactions",
         open + "><TransactionRequest commandNumber=\"3\"/><TransactionRequest commandNumber=\"3\"/></FDT>"},
        {"no command number", open + "><TransactionRequest/></FDT>"},
        {"command number too large", open + "><TransactionRequest commandNumber=\"65536\"/></FDT>"},
        {"odd hex digits",
         open + "><TransactionRequest commandNumber=\"3\"><Data byteArray=\"ABC\"/></TransactionRequest></FDT>"},
        {"separated hex",
         open + "><TransactionRequest commandNumber=\"3\"><Data byteArray=\"0A FF\"/></TransactionRequest></FDT>"},
        {"status byte too large", open + "><TransactionResponse commandNumber=\"3\"><Status "
                                         "fieldDeviceStatus=\"256\"/></TransactionResponse></FDT>"},
        {"document type", "<!DOCTYPE FDT []>" + open + "/>"},
    };
    const auto cache = std::make_shared<xml::SchemaCache>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fdt::HARTCommXml reader;
        HARTCommDocument document;
        document.abort = true;
        EXPECT_FALSE(reader.LoadXML(c.text, document, cache));
        EXPECT_FALSE(reader.errorString().empty());
        EXPECT_TRUE(document.abort && !document.transactionRequest);
    }
}

// A text read twice in a row is read from what the first reading kept, but only under the cache
// that validated it: another cache, one that cannot find the schemas, still refuses it.
TEST(HARTCommXml, ATextReadAgainReadsAlikeUnderItsOwnCacheOnly) {
    HARTCommDocument answer;
    answer.transactionResponse =
        HARTCommDocument::TransactionResponse{"{T2}", 3, Bytes{1, 2, 3}, HARTCommDocument::Status{0x40, {}, 0}};
    const std::string text = written(answer);
    const auto cache = std::make_shared<xml::SchemaCache>();
    const HARTCommDocument first = loaded(text, cache);
    const HARTCommDocument again = loaded(text, cache);
    ASSERT_TRUE(again.transactionResponse && again.transactionResponse->status);
    EXPECT_EQ(again.transactionResponse->data, first.transactionResponse->data);
    EXPECT_EQ(again.transactionResponse->status->fieldDeviceStatus, 0x40);

    const auto elsewhere = std::make_shared<xml::SchemaCache>();
    elsewhere->SetSchemaPath("/no/such/folder");
    fdt::HARTCommXml reader;
    HARTCommDocument document;
    EXPECT_FALSE(reader.LoadXML(text, document, elsewhere));
    EXPECT_NE(reader.errorString().find("FDTHARTCommunicationSchema.xml"), std::string::npos) << reader.errorString();
    EXPECT_FALSE(document.transactionResponse);
}

// A frame's DTMs read their answers in turns: each answer is read twice, with its DTM's cache,
// and between the two readings the other DTMs read theirs. Each cache keeps its own last text.
TEST(HARTCommXml, AnAnswerReadsAlikeAgainAfterOtherCachesReadTheirs) {
    const auto answerOf = [](int number) {
        HARTCommDocument answer;
        answer.transactionResponse = HARTCommDocument::TransactionResponse{
            "{T" + std::to_string(number) + "}", 3, Bytes{1, 2, static_cast<uint8_t>(number)},
            HARTCommDocument::Status{0x40, {}, 0}};
        // Line feeds alone: a text of the frame's own spelling, which only a parse reads.
        std::string text = written(answer);
        std::erase(text, '\r');
        return text;
    };
    std::vector<std::shared_ptr<xml::SchemaCache>> caches;
    for (int number = 0; number < 100; ++number) {
        caches.push_back(std::make_shared<xml::SchemaCache>());
        loaded(answerOf(number), caches.back());
    }
    for (int number = 0; number < 100; ++number) {
        SCOPED_TRACE(number);
        const HARTCommDocument again = loaded(answerOf(number), caches[static_cast<size_t>(number)]);
        ASSERT_TRUE(again.transactionResponse);
        EXPECT_EQ(again.transactionResponse->communicationReference, "{T" + std::to_string(number) + "}");
        EXPECT_EQ(again.transactionResponse->data.value_or(Bytes{}), (Bytes{1, 2, static_cast<uint8_t>(number)}));
    }
    // Caches gone leave nothing that another cache could read.
    caches.resize(1);
    const auto elsewhere = std::make_shared<xml::SchemaCache>();
    elsewhere->SetSchemaPath("/no/such/folder");
    fdt::HARTCommXml reader;
    HARTCommDocument document;
    EXPECT_FALSE(reader.LoadXML(answerOf(5), document, elsewhere));
}

// The text a thread just wrote reads back as the document it was written from, as a parse of it
// would; whatever the parse refuses is still refused: a string that does not read back as
// written, the text changed, a cache that cannot find the schemas.
TEST(HARTCommXml, ATextJustWrittenReadsAsItsParseWouldAndAnythingElseIsStillChecked) {
    const auto cache = std::make_shared<xml::SchemaCache>();
    // The same document in a text of its own, which only a parse reads.
    const auto parsed = [&](std::string text) {
        text.replace(text.size() - 2, 2, "\n");
        return loaded(text, cache);
    };
    HARTCommDocument all = everyPart();
    all.communicationError.reset();
    all.connectResponse->address->tag = "a<&>\"'\t\r\n z \xC3\xA4\xF0\x9F\x98\x80";
    HARTCommDocument request;
    request.transactionRequest = HARTCommDocument::TransactionRequest{"{R}", 65535, Bytes{}};
    for (const HARTCommDocument& document : {all, request, HARTCommDocument{}}) {
        const std::string text = written(document);
        EXPECT_EQ(written(loaded(text, cache)), text);
        EXPECT_EQ(written(parsed(text)), text);
    }

    const struct {
        const char* what;
        std::string reference;
    } refused[] = {
        {"control character", "R\x01"},
        {"cut by a NUL", std::string("R\0S", 3)},
        {"no UTF-8", "R\xC3"},
        {"surrogate", "R\xED\xA0\x80"},
        {"no character", "R\xEF\xBF\xBF"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        HARTCommDocument document;
        document.transactionRequest = HARTCommDocument::TransactionRequest{c.reference, 3, {}};
        const std::string text = written(document);
        fdt::HARTCommXml reader;
        HARTCommDocument back;
        const bool read = reader.LoadXML(text, back, cache);
        // Cut at its NUL the text is a document, but of another reference.
        if (read)
            EXPECT_NE(back.transactionRequest->communicationReference, c.reference);
        else
            EXPECT_FALSE(back.transactionRequest);
    }

    HARTCommDocument document;
    document.transactionRequest = HARTCommDocument::TransactionRequest{"{R}", 3, Bytes{1}};
    std::string text = written(document);
    text.replace(text.find("\"3\""), 3, "\"x\"");
    fdt::HARTCommXml reader;
    HARTCommDocument back;
    EXPECT_FALSE(reader.LoadXML(text, back, cache)) << "changed";

    const auto elsewhere = std::make_shared<xml::SchemaCache>();
    elsewhere->SetSchemaPath("/no/such/folder");
    EXPECT_FALSE(reader.LoadXML(written(document), back, elsewhere)) << "no schemas";
    EXPECT_NE(reader.errorString().find("FDTHARTCommunicationSchema.xml"), std::string::npos) << reader.errorString();
    EXPECT_FALSE(back.transactionRequest);
}

// A text read without a parse is known by its form alone, not by a memory of the texts written
// lately: however many texts were written since (as many DTMs queue at once), the first one still
// reads as its document. Any other spelling of a document is left to the parse, which reads it
// alike or refuses it.
TEST(HARTCommXml, ATextInTheWrittenFormReadsWithoutAParseHoweverManyWereWrittenSince) {
    HARTCommDocument all = everyPart();
    all.communicationError.reset();
    all.connectResponse->address->tag = "a<&>\"'\t\r\n z \xC3\xA4";
    HARTCommDocument request;
    request.transactionRequest = HARTCommDocument::TransactionRequest{"{R}", 3, Bytes{0x0A, 0xFF}};
    HARTCommDocument answer;
    answer.transactionResponse =
        HARTCommDocument::TransactionResponse{"{T}", 48, Bytes{}, HARTCommDocument::Status{0x40, {}, 5}};
    HARTCommDocument bare;
    bare.connectRequest.emplace();
    bare.transactionResponse.emplace().commandNumber = 0;
    std::vector<std::string> texts;
    for (const HARTCommDocument& document : {all, request, answer, bare, HARTCommDocument{}})
        texts.push_back(written(document));
    for (int i = 0; i < 2000; ++i) {
        HARTCommDocument other;
        other.transactionRequest = HARTCommDocument::TransactionRequest{"{O" + std::to_string(i) + "}", 1, Bytes{}};
        written(other);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto read = fdt::detail::readHartCommText(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(written(*read), text);
    }

    const auto cache = std::make_shared<xml::SchemaCache>();
    const std::string text = written(request);
    const auto respelled = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        const auto at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
        bool valid;
    } others[] = {
        {"line feed alone", respelled("?>\r\n", "?>\n"), true},
        {"no line break at the end", text.substr(0, text.size() - 2), true},
        {"attributes swapped", respelled("communicationReference=\"{R}\" commandNumber=\"3\"",
                                         "commandNumber=\"3\" communicationReference=\"{R}\""), true},
        {"single quotes", respelled("commandNumber=\"3\"", "commandNumber='3'"), true},
        {"a blank more", respelled("<Data byteArray", "<Data  byteArray"), true},
        {"character reference", respelled("{R}", "&#123;R}"), true},
        {"leading zero", respelled("\"3\"", "\"03\""), true},
        {"lower-case hex", respelled("0AFF", "0aff"), true},
        {"element not closed at once", respelled("<Data byteArray=\"0AFF\"/>", "<Data byteArray=\"0AFF\"></Data>"), true},
        {"number beyond its type", respelled("\"3\"", "\"65536\""), false},
        {"odd hex", respelled("0AFF", "0AF"), false},
        {"unknown reference", respelled("{R}", "&nbsp;R}"), false},
        {"another namespace", respelled("x-schema:FDTHART", "x-schema:FDTOTHER"), false},
        {"a part twice", respelled("</FDT>", "<Abort/><Abort/></FDT>"), false},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fdt::detail::readHartCommText(c.text)) << c.text;
        fdt::HARTCommXml reader;
        HARTCommDocument back;
        EXPECT_EQ(reader.LoadXML(c.text, back, cache), c.valid) << reader.errorString();
        if (c.valid) {
            EXPECT_EQ(written(back), text);
        }
    }
}

// The text is written straight, without a tree; it is the text the tree of the same parts gives.
TEST(HARTCommXml, TheTextIsTheOneTheTreeOfTheSamePartsWrites) {
    const auto treeText = [](const HARTCommDocument& document) {
        auto root = fdt::detail::newDocumentRoot(HARTCommDocument::kRootName);
        root.setAttribute("xmlns", HARTCommDocument::kNamespace);
        document.StoreElement(root);
        return root.ownerDocument().xml();
    };
    const std::string marked = std::string("a<&>\"'\t\r\n z") + '\0' + "cut";
    HARTCommDocument all = everyPart();
    all.communicationError.reset();
    all.connectResponse->address->tag = marked;
    const struct {
        const char* what;
        std::function<void(HARTCommDocument&)> fill;
    } cases[] = {
        {"nothing", [](HARTCommDocument&) {}},
        {"every part", [&](HARTCommDocument& d) { d = all; }},
        {"bare connect", [](HARTCommDocument& d) { d.connectRequest.emplace(); }},
        {"connect answer without addresses", [&](HARTCommDocument& d) { d.connectResponse.emplace().communicationReference = marked; }},
        {"connect answer with the long address only",
         [](HARTCommDocument& d) { d.connectResponse.emplace().longAddress = HARTCommDocument::LongAddress{1, 2, 3}; }},
        {"disconnect", [&](HARTCommDocument& d) { d.disconnectRequest.emplace().communicationReference = marked; }},
        {"request without data", [](HARTCommDocument& d) { d.transactionRequest.emplace().commandNumber = 3; }},
        {"request with no bytes", [](HARTCommDocument& d) { d.transactionRequest = HARTCommDocument::TransactionRequest{"R", 0, Bytes{}}; }},
        {"answer with status only",
         [](HARTCommDocument& d) {
             d.transactionResponse.emplace().status = HARTCommDocument::Status{0x40, {}, {}};
         }},
        {"answer with response code only",
         [](HARTCommDocument& d) {
             d.transactionResponse = HARTCommDocument::TransactionResponse{"{T}", 9, Bytes{0xAB}, HARTCommDocument::Status{0, {}, 16}};
         }},
        {"abort", [](HARTCommDocument& d) { d.abort = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HARTCommDocument document;
        c.fill(document);
        EXPECT_EQ(written(document), treeText(document));
    }
}

// What a parse with validation reads from the text, the reference for the direct reader.
std::optional<HARTCommDocument> parsed(std::string_view text, const std::shared_ptr<xml::SchemaCache>& cache) {
    std::optional<HARTCommDocument> read;
    const auto failure = com::trap([&] {
        std::string error;
        const auto root = fdt::detail::validatedRoot(text, cache, {HARTCommDocument::kSchema, "FDTDataTypesSchema.xml"},
                                                     HARTCommDocument::kRootName, error);
        if (root && root.namespaceURI() == HARTCommDocument::kNamespace)
            read.emplace().LoadElement(root);
    });
    if (failure)
        read.reset();
    return read;
}

// The channel's answers come indented, with the FDT data types' prefix declared on the root and
// used nowhere: they read straight, as the parse reads them, and so does every other spelling
// the schema takes and the direct reader follows. A spelling it does not follow is left to the
// parse, which reads it alike or refuses it.
TEST(HARTCommXml, EveryFormTheSchemaTakesReadsAsItsParseWould) {
    const std::string channelAnswer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n"
        "\t<TransactionResponse communicationReference=\"{C0}\" commandNumber=\"48\">\n"
        "\t\t<Data byteArray=\"0A0BFF\"/>\n"
        "\t\t<Status fieldDeviceStatus=\"64\">\n"
        "\t\t\t<CommunicationStatus value=\"144\"/>\n"
        "\t\t\t<ResponseCode value=\"5\"/>\n"
        "\t\t</Status>\n"
        "\t</TransactionResponse>\n"
        "</FDT>\n";
    const std::string connectAnswer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n"
        "\t<ConnectResponse communicationReference=\"{C0}\">\n"
        "\t\t<Address pollingAddress=\"0\" tag=\"PT &lt;&amp;&gt; 2\" preambleCount=\"5\"/>\n"
        "\t\t<LongAddress manufacturerId=\"17\" deviceTypeId=\"57587\" deviceId=\"703710\"/>\n"
        "\t</ConnectResponse>\n"
        "</FDT>\n";
    HARTCommDocument request;
    request.transactionRequest = HARTCommDocument::TransactionRequest{"{R}", 3, Bytes{0x0A, 0xFF}};
    const std::string ownRequest = written(request);
    const auto respelled = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
    } forms[] = {
        {"the channel's answer", channelAnswer},
        {"the channel's connect answer", connectAnswer},
        {"the DTM's own request", ownRequest},
        {"no declaration", channelAnswer.substr(channelAnswer.find("<FDT"))},
        {"byte order mark", "\xEF\xBB\xBF" + channelAnswer},
        {"declaration in single quotes, standalone",
         respelled(channelAnswer, "version=\"1.0\" encoding=\"UTF-8\"", "version='1.0'  encoding='utf-8' standalone='yes' ")},
        {"line ends CR LF", respelled(respelled(channelAnswer, "\">\n", "\">\r\n"), "/>\n", "/>\r\n")},
        {"attributes in another order and quotes",
         respelled(channelAnswer, "communicationReference=\"{C0}\" commandNumber=\"48\"", "commandNumber = '48'\n\t communicationReference='{C0}'")},
        {"parts closed late", respelled(respelled(channelAnswer, "<ResponseCode value=\"5\"/>", "<ResponseCode value=\"5\"></ResponseCode >"),
                                        "<Data byteArray=\"0A0BFF\"/>", "<Data byteArray=\"0a0bff\"></Data>")},
        {"namespace declared again below", respelled(channelAnswer, "<Status ", "<Status xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" xmlns:p=\"urn:p\" ")},
        {"references and line ends in a string",
         respelled(connectAnswer, "PT &lt;&amp;&gt; 2", "a&#9;b&#xA;c&quot;&apos;\r\nd\te\xC3\xA4&#x1F600;")},
        {"leading zeros", respelled(channelAnswer, "commandNumber=\"48\"", "commandNumber=\"0048\"")},
        {"empty parts", "<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><Abort></Abort><ConnectRequest/>"
                        "<DisconnectRequest/><TransactionResponse commandNumber='0'><Status/></TransactionResponse></FDT>"},
        {"empty document", "<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'/>"},
    };
    const auto cache = std::make_shared<xml::SchemaCache>();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        const auto reference = parsed(form.text, cache);
        ASSERT_TRUE(reference) << form.text;
        const auto direct = fdt::detail::readHartCommDocument(form.text);
        ASSERT_TRUE(direct) << form.text;
        EXPECT_EQ(written(*direct), written(*reference));
        EXPECT_EQ(written(loaded(form.text, cache)), written(*reference));
    }

    // Any text one change away from these: what the direct reader takes, the parse takes and
    // reads alike; what it leaves, the parse reads or refuses on its own.
    const char kChanges[] = {' ', '\n', '"', '\'', '<', '>', '/', '=', '&', ';', ':', '#', 'x', 'F', '0', '9', '\x01', '\xC3'};
    int taken = 0;
    int changed = 0;
    for (const std::string& base : {channelAnswer, connectAnswer, ownRequest}) {
        for (std::size_t at = 0; at < base.size(); ++at) {
            std::vector<std::string> texts{std::string(base).erase(at, 1)};
            for (const char c : kChanges) {
                texts.push_back(std::string(base).insert(at, 1, c));
                texts.push_back(std::string(base).replace(at, 1, 1, c));
            }
            for (const std::string& text : texts) {
                ++changed;
                const auto direct = fdt::detail::readHartCommDocument(text);
                if (!direct)
                    continue;
                ++taken;
                const auto reference = parsed(text, cache);
                ASSERT_TRUE(reference) << "taken, but the parse refuses:\n" << text;
                EXPECT_EQ(written(*direct), written(*reference)) << text;
            }
        }
    }
    EXPECT_GT(taken, changed / 20);
}

} // namespace
