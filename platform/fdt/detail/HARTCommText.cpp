#include "fdt/detail/HARTCommText.h"

#include "fdt/detail/DocumentIo.h"
#include "xml/AttributeText.h"
#include "xml/HexBinary.h"

#include <charconv>
#include <string_view>

namespace fdt::detail {

namespace {

// An element at a time, as the tree's writer writes it: attributes in the order set, an element
// without children closed at once, no white space between elements.
class TextWriter {
public:
    explicit TextWriter(std::string& out) : m_out(out) {}

    void open(std::string_view name) {
        m_out += '<';
        m_out += name;
    }
    void attribute(std::string_view name, std::string_view value) {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        xml::appendAttributeText(m_out, value);
        m_out += '"';
    }
    void number(std::string_view name, unsigned long value) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        attribute(name, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
    void empty() { m_out += "/>"; }
    void begin() { m_out += '>'; }
    void end(std::string_view name) {
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

private:
    std::string& m_out;
};

void writeAddress(TextWriter& out, const HARTCommDocument::Address& address) {
    out.open("Address");
    out.number("pollingAddress", address.pollingAddress);
    out.attribute("tag", address.tag);
    out.number("preambleCount", address.preambleCount);
    out.empty();
}

void writeLongAddress(TextWriter& out, const HARTCommDocument::LongAddress& address) {
    out.open("LongAddress");
    out.number("manufacturerId", address.manufacturerId);
    out.number("deviceTypeId", address.deviceTypeId);
    out.number("deviceId", address.deviceId);
    out.empty();
}

void writeStatus(TextWriter& out, const HARTCommDocument::Status& status) {
    out.open("Status");
    out.number("fieldDeviceStatus", status.fieldDeviceStatus);
    if (!status.communicationStatus && !status.responseCode)
        return out.empty();
    out.begin();
    if (status.communicationStatus) {
        out.open("CommunicationStatus");
        out.number("value", *status.communicationStatus);
        out.empty();
    }
    if (status.responseCode) {
        out.open("ResponseCode");
        out.number("value", *status.responseCode);
        out.empty();
    }
    out.end("Status");
}

void writeConnectRequest(TextWriter& out, const HARTCommDocument::ConnectRequest& request) {
    out.open("ConnectRequest");
    if (!request.address)
        return out.empty();
    out.begin();
    writeAddress(out, *request.address);
    out.end("ConnectRequest");
}

void writeConnectResponse(TextWriter& out, const HARTCommDocument::ConnectResponse& response) {
    out.open("ConnectResponse");
    out.attribute("communicationReference", response.communicationReference);
    if (!response.address && !response.longAddress)
        return out.empty();
    out.begin();
    if (response.address)
        writeAddress(out, *response.address);
    if (response.longAddress)
        writeLongAddress(out, *response.longAddress);
    out.end("ConnectResponse");
}

void writeReferenced(TextWriter& out, std::string_view name, const std::string& reference) {
    out.open(name);
    out.attribute("communicationReference", reference);
    out.empty();
}

template <class Transaction>
void writeTransaction(TextWriter& out, std::string_view name, const Transaction& transaction,
                      const std::optional<HARTCommDocument::Status>& status) {
    out.open(name);
    out.attribute("communicationReference", transaction.communicationReference);
    out.number("commandNumber", transaction.commandNumber);
    if (!transaction.data && !status)
        return out.empty();
    out.begin();
    if (transaction.data) {
        out.open("Data");
        out.attribute("byteArray", xml::hexEncode(*transaction.data));
        out.empty();
    }
    if (status)
        writeStatus(out, *status);
    out.end(name);
}

bool hasParts(const HARTCommDocument& document) {
    return document.connectRequest || document.connectResponse || document.disconnectRequest ||
           document.disconnectResponse || document.transactionRequest || document.transactionResponse ||
           document.abort;
}

} // namespace

bool writeHartCommText(const HARTCommDocument& document, std::string& text) {
    if (document.communicationError)
        return false;
    std::string written = "<?xml ";
    written += kDeclaration;
    written += "?>\r\n";
    TextWriter out(written);
    out.open(HARTCommDocument::kRootName);
    out.attribute("xmlns", HARTCommDocument::kNamespace);
    if (!hasParts(document)) {
        out.empty();
    } else {
        out.begin();
        if (document.connectRequest)
            writeConnectRequest(out, *document.connectRequest);
        if (document.connectResponse)
            writeConnectResponse(out, *document.connectResponse);
        if (document.disconnectRequest)
            writeReferenced(out, "DisconnectRequest", document.disconnectRequest->communicationReference);
        if (document.disconnectResponse)
            writeReferenced(out, "DisconnectResponse", document.disconnectResponse->communicationReference);
        if (document.transactionRequest)
            writeTransaction(out, "TransactionRequest", *document.transactionRequest, std::nullopt);
        if (document.transactionResponse)
            writeTransaction(out, "TransactionResponse", *document.transactionResponse,
                             document.transactionResponse->status);
        if (document.abort) {
            out.open("Abort");
            out.empty();
        }
        out.end(HARTCommDocument::kRootName);
    }
    written += "\r\n";
    text = std::move(written);
    return true;
}

} // namespace fdt::detail
