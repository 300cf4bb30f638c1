#pragma once
// One HART communication document: the request or answer that travels between the DTM, its
// communication object and the parent channel. The root "FDT" holds at most one part of each
// kind; an absent part is an empty optional. HARTCommXml turns the document into text and back.
//
// A plain value: copies are independent, except for the communication error, which is the
// shared FDT object that receivers hand on.

#include "fdt/CommunicationError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xml {
class Node;
}

namespace fdt {

// The parts of a HART communication document. Declared at namespace scope, so that each is
// complete, default member values included, before HARTCommDocument holds it in an optional:
// clang takes a nested struct with default member values for not default-constructible there.
namespace hartcomm {

using Bytes = std::vector<std::uint8_t>;

struct Address {
    std::uint16_t pollingAddress = 0;
    std::string tag;
    std::uint16_t preambleCount = 0;
};
struct LongAddress {
    std::uint32_t manufacturerId = 0;
    std::uint32_t deviceTypeId = 0;
    std::uint32_t deviceId = 0;
};
struct Status {
    std::uint8_t fieldDeviceStatus = 0;
    // The whole first status byte as the device sent it (bit 7 set).
    std::optional<std::uint8_t> communicationStatus;
    std::optional<std::uint8_t> responseCode;
};

struct ConnectRequest {
    std::optional<Address> address;
};
struct ConnectResponse {
    std::string communicationReference;
    std::optional<Address> address;
    std::optional<LongAddress> longAddress;
};
struct DisconnectRequest {
    std::string communicationReference;
};
struct DisconnectResponse {
    std::string communicationReference;
};
struct TransactionRequest {
    std::string communicationReference;
    std::uint16_t commandNumber = 0;
    // No bytes is an empty array; no data at all is an empty optional.
    std::optional<Bytes> data;
};
struct TransactionResponse {
    std::string communicationReference;
    std::uint16_t commandNumber = 0;
    std::optional<Bytes> data;
    std::optional<Status> status;
};

} // namespace hartcomm

struct HARTCommDocument {
    static constexpr const char* kSchema = "FDTHARTCommunicationSchema.xml";
    static constexpr const char* kNamespace = "x-schema:FDTHARTCommunicationSchema.xml";
    static constexpr const char* kRootName = "FDT";
    // The FDT HART protocol, the only protocol of these documents.
    static constexpr const char* kProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";

    using Bytes = hartcomm::Bytes;
    using Address = hartcomm::Address;
    using LongAddress = hartcomm::LongAddress;
    using Status = hartcomm::Status;
    using ConnectRequest = hartcomm::ConnectRequest;
    using ConnectResponse = hartcomm::ConnectResponse;
    using DisconnectRequest = hartcomm::DisconnectRequest;
    using DisconnectResponse = hartcomm::DisconnectResponse;
    using TransactionRequest = hartcomm::TransactionRequest;
    using TransactionResponse = hartcomm::TransactionResponse;

    std::optional<ConnectRequest> connectRequest;
    std::optional<ConnectResponse> connectResponse;
    std::optional<DisconnectRequest> disconnectRequest;
    std::optional<DisconnectResponse> disconnectResponse;
    std::optional<TransactionRequest> transactionRequest;
    std::optional<TransactionResponse> transactionResponse;
    bool abort = false;
    std::shared_ptr<CommunicationError> communicationError;

    // Reads the parts of the root element; what it does not carry stays as it was. Raises
    // com::Error when a value is not of its type.
    void LoadElement(xml::Node root);
    // Appends the present parts to the root element, which declares the document's namespace.
    void StoreElement(xml::Node root) const;
};

} // namespace fdt
