#pragma once

#include "frame/device/HartEncoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace frame {

// A HART communication document as the stand-in channel and the masters in front of it read and
// write it, with the XML layer and the schema "FDTHARTCommunicationSchema.xml":
//
//   <FDT xmlns="x-schema:FDTHARTCommunicationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
//     <TransactionResponse communicationReference="..." commandNumber="3">
//       <Data byteArray="41400000..."/>
//       <Status fieldDeviceStatus="0"><ResponseCode value="0"/></Status>
//     </TransactionResponse>
//   </FDT>
//
// It holds at most one element of each kind and, beside them or alone, an fdt:CommunicationError.
// The channel has this reader and writer of its own, apart from the DTM's document model, so a
// fault there shows up at the channel instead of cancelling out. Elements are found by their
// namespace and local name, whatever prefix a writer chose.
class ChannelDocument {
public:
    static constexpr const char* kSchema = "FDTHARTCommunicationSchema.xml";
    static constexpr const char* kNamespace = "x-schema:FDTHARTCommunicationSchema.xml";
    static constexpr const char* kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";

    // The elements below the root, in the order they are written.
    enum class Element {
        ConnectRequest,
        ConnectResponse,
        DisconnectRequest,
        DisconnectResponse,
        TransactionRequest,
        TransactionResponse,
        Abort,
    };
    static constexpr std::size_t kElements = 7;

    struct Address {
        std::optional<uint16_t> pollingAddress;
        std::optional<std::string> tag;
        std::optional<uint16_t> preambleCount;
    };
    struct LongAddress {
        uint32_t manufacturerId = 0;
        uint32_t deviceTypeId = 0;
        uint32_t deviceId = 0;
    };
    struct Status {
        std::optional<uint8_t> fieldDeviceStatus;
        // The whole first status byte of an answer that reports a communication error (bit 7).
        std::optional<uint8_t> communicationStatus;
        std::optional<uint8_t> responseCode;
    };
    struct Error {
        int32_t code = 0;
        std::string description;
    };

    // What one element holds; a part its kind does not have stays empty and is not written.
    struct Part {
        std::optional<std::string> communicationReference;
        std::optional<uint16_t> commandNumber;
        std::optional<Address> address;
        std::optional<LongAddress> longAddress;
        // Nothing: no Data element, which is not the same as no bytes.
        std::optional<HartBytes> data;
        std::optional<Status> status;
    };

    // The element's parts; nullptr when the document has no such element.
    const Part* find(Element element) const;
    // Adds the element (or replaces it) and hands back its parts.
    Part& set(Element element, Part part = {});

    std::optional<Error> error;

    // A schema cache that validates these documents. Raises com::Error 53 when the schema (or
    // one it imports) cannot be registered.
    static std::shared_ptr<xml::SchemaCache> newSchemaCache();

    // The document as text, with its XML declaration, one element a line.
    std::string write() const;
    // Parses and validates the text against the schema registered in the cache. Nothing when the
    // text is no HART communication document; why then says what is wrong.
    static std::optional<ChannelDocument> read(xml::SchemaCache& cache, std::string_view text, std::string& why);

    static std::string_view nameOf(Element element);

    // A document of one element with its parts, as text.
    static std::string writeOne(Element element, Part part = {});
    // A document holding only a communication error, as text.
    static std::string writeError(int32_t code, std::string description);

private:
    std::array<std::optional<Part>, kElements> m_parts;
};

} // namespace frame
