#include "fdt/HARTCommDocument.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/HexBinary.h"
#include "xml/TypedValue.h"

#include <charconv>
#include <limits>

namespace fdt {

namespace {

constexpr const char* kHARTCommDocumentSource = "HARTCommDocument";

constexpr std::string_view kConnectRequest = "ConnectRequest";
constexpr std::string_view kConnectResponse = "ConnectResponse";
constexpr std::string_view kDisconnectRequest = "DisconnectRequest";
constexpr std::string_view kDisconnectResponse = "DisconnectResponse";
constexpr std::string_view kTransactionRequest = "TransactionRequest";
constexpr std::string_view kTransactionResponse = "TransactionResponse";
constexpr std::string_view kAbort = "Abort";
constexpr std::string_view kCommunicationError = "fdt:CommunicationError";
constexpr std::string_view kAddress = "Address";
constexpr std::string_view kLongAddress = "LongAddress";
constexpr std::string_view kData = "Data";
constexpr std::string_view kStatus = "Status";
constexpr std::string_view kCommunicationStatus = "CommunicationStatus";
constexpr std::string_view kResponseCode = "ResponseCode";

constexpr std::string_view kReference = "communicationReference";
constexpr std::string_view kCommandNumber = "commandNumber";
constexpr std::string_view kByteArray = "byteArray";
constexpr std::string_view kHARTCommDocumentValue = "value";

// --- Reading ---

template <class Visit>
void forEachChildElement(xml::Node parent, Visit&& visit) {
    for (auto child = parent.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() == xml::NodeType::Element)
            visit(child);
    }
}

// The attribute's unsigned number; the target stays as it was when the attribute is absent.
template <class Unsigned>
void readUnsigned(xml::Node node, std::string_view name, Unsigned& target) {
    const auto attribute = node.getNamedItem(name);
    if (!attribute)
        return;
    const std::string text = attribute.nodeValue();
    unsigned long long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ptr != end || ec == std::errc::invalid_argument)
        com::raise(com::err::TypeMismatch, kHARTCommDocumentSource, "'" + text + "' is no number of " + std::string(name));
    if (ec == std::errc::result_out_of_range || value > std::numeric_limits<Unsigned>::max())
        com::raise(com::err::Overflow, kHARTCommDocumentSource, "'" + text + "' is too large for " + std::string(name));
    target = static_cast<Unsigned>(value);
}

void readText(xml::Node node, std::string_view name, std::string& target) {
    if (const auto attribute = node.getNamedItem(name))
        target = attribute.nodeValue();
}

HARTCommDocument::Address readAddress(xml::Node node) {
    HARTCommDocument::Address address;
    readUnsigned(node, "pollingAddress", address.pollingAddress);
    readText(node, "tag", address.tag);
    readUnsigned(node, "preambleCount", address.preambleCount);
    return address;
}

HARTCommDocument::LongAddress readLongAddress(xml::Node node) {
    HARTCommDocument::LongAddress address;
    readUnsigned(node, "manufacturerId", address.manufacturerId);
    readUnsigned(node, "deviceTypeId", address.deviceTypeId);
    readUnsigned(node, "deviceId", address.deviceId);
    return address;
}

HARTCommDocument::Bytes readData(xml::Node node) {
    const auto attribute = node.getNamedItem(kByteArray);
    if (!attribute)
        return {};
    return xml::fromText(attribute.nodeValue(), "bin.hex").bytes();
}

std::uint8_t readValue(xml::Node node) {
    std::uint8_t value = 0;
    readUnsigned(node, kHARTCommDocumentValue, value);
    return value;
}

HARTCommDocument::Status readStatus(xml::Node node) {
    HARTCommDocument::Status status;
    readUnsigned(node, "fieldDeviceStatus", status.fieldDeviceStatus);
    forEachChildElement(node, [&](xml::Node child) {
        if (child.nameIs(kCommunicationStatus))
            status.communicationStatus = readValue(child);
        else if (child.nameIs(kResponseCode))
            status.responseCode = readValue(child);
    });
    return status;
}

template <class Transaction>
Transaction readTransaction(xml::Node node) {
    Transaction transaction;
    readText(node, kReference, transaction.communicationReference);
    readUnsigned(node, kCommandNumber, transaction.commandNumber);
    forEachChildElement(node, [&](xml::Node child) {
        if (child.nameIs(kData))
            transaction.data = readData(child);
        if constexpr (requires { transaction.status; }) {
            if (child.nameIs(kStatus))
                transaction.status = readStatus(child);
        }
    });
    return transaction;
}

HARTCommDocument::ConnectResponse readConnectResponse(xml::Node node) {
    HARTCommDocument::ConnectResponse response;
    readText(node, kReference, response.communicationReference);
    forEachChildElement(node, [&](xml::Node child) {
        if (child.nameIs(kAddress))
            response.address = readAddress(child);
        else if (child.nameIs(kLongAddress))
            response.longAddress = readLongAddress(child);
    });
    return response;
}

HARTCommDocument::ConnectRequest readConnectRequest(xml::Node node) {
    HARTCommDocument::ConnectRequest request;
    forEachChildElement(node, [&](xml::Node child) {
        if (child.nameIs(kAddress))
            request.address = readAddress(child);
    });
    return request;
}

// --- Writing ---

xml::Node appendElement(xml::Node parent, std::string_view name) {
    auto element = parent.ownerDocument().createElement(name);
    parent.appendChild(element);
    return element;
}

void writeNumber(xml::Node node, std::string_view name, unsigned long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    node.setAttribute(name, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void writeAddress(xml::Node parent, const HARTCommDocument::Address& address) {
    auto node = appendElement(parent, kAddress);
    writeNumber(node, "pollingAddress", address.pollingAddress);
    node.setAttribute("tag", address.tag);
    writeNumber(node, "preambleCount", address.preambleCount);
}

void writeLongAddress(xml::Node parent, const HARTCommDocument::LongAddress& address) {
    auto node = appendElement(parent, kLongAddress);
    writeNumber(node, "manufacturerId", address.manufacturerId);
    writeNumber(node, "deviceTypeId", address.deviceTypeId);
    writeNumber(node, "deviceId", address.deviceId);
}

void writeData(xml::Node parent, const std::optional<HARTCommDocument::Bytes>& data) {
    if (data)
        appendElement(parent, kData).setAttribute(kByteArray, xml::hexEncode(*data));
}

void writeStatus(xml::Node parent, const HARTCommDocument::Status& status) {
    auto node = appendElement(parent, kStatus);
    writeNumber(node, "fieldDeviceStatus", status.fieldDeviceStatus);
    if (status.communicationStatus)
        writeNumber(appendElement(node, kCommunicationStatus), kHARTCommDocumentValue, *status.communicationStatus);
    if (status.responseCode)
        writeNumber(appendElement(node, kResponseCode), kHARTCommDocumentValue, *status.responseCode);
}

xml::Node writeReferenced(xml::Node root, std::string_view name, const std::string& reference) {
    auto node = appendElement(root, name);
    node.setAttribute(kReference, reference);
    return node;
}

template <class Transaction>
xml::Node writeTransaction(xml::Node root, std::string_view name, const Transaction& transaction) {
    auto node = writeReferenced(root, name, transaction.communicationReference);
    writeNumber(node, kCommandNumber, transaction.commandNumber);
    writeData(node, transaction.data);
    return node;
}

} // namespace

void HARTCommDocument::LoadElement(xml::Node root) {
    forEachChildElement(root, [&](xml::Node child) {
        if (child.nameIs(kTransactionResponse)) {
            transactionResponse = readTransaction<TransactionResponse>(child);
        } else if (child.nameIs(kTransactionRequest)) {
            transactionRequest = readTransaction<TransactionRequest>(child);
        } else if (child.nameIs(kConnectResponse)) {
            connectResponse = readConnectResponse(child);
        } else if (child.nameIs(kConnectRequest)) {
            connectRequest = readConnectRequest(child);
        } else if (child.nameIs(kDisconnectRequest)) {
            disconnectRequest.emplace();
            readText(child, kReference, disconnectRequest->communicationReference);
        } else if (child.nameIs(kDisconnectResponse)) {
            disconnectResponse.emplace();
            readText(child, kReference, disconnectResponse->communicationReference);
        } else if (child.nameIs(kAbort)) {
            abort = true;
        } else if (child.nameIs(kCommunicationError)) {
            auto error = std::make_shared<CommunicationError>();
            error->LoadElement(child);
            communicationError = std::move(error);
        }
    });
}

void HARTCommDocument::StoreElement(xml::Node root) const {
    if (connectRequest) {
        auto node = appendElement(root, kConnectRequest);
        if (connectRequest->address)
            writeAddress(node, *connectRequest->address);
    }
    if (connectResponse) {
        auto node = writeReferenced(root, kConnectResponse, connectResponse->communicationReference);
        if (connectResponse->address)
            writeAddress(node, *connectResponse->address);
        if (connectResponse->longAddress)
            writeLongAddress(node, *connectResponse->longAddress);
    }
    if (disconnectRequest)
        writeReferenced(root, kDisconnectRequest, disconnectRequest->communicationReference);
    if (disconnectResponse)
        writeReferenced(root, kDisconnectResponse, disconnectResponse->communicationReference);
    if (transactionRequest)
        writeTransaction(root, kTransactionRequest, *transactionRequest);
    if (transactionResponse) {
        auto node = writeTransaction(root, kTransactionResponse, *transactionResponse);
        if (transactionResponse->status)
            writeStatus(node, *transactionResponse->status);
    }
    if (abort)
        appendElement(root, kAbort);
    if (communicationError) {
        root.setAttribute("xmlns:fdt", io::kFdtNamespace);
        communicationError->StoreElement(io::appendChild(root, kCommunicationError));
    }
}

} // namespace fdt
