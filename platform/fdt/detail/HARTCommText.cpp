/*
 * Writes a HARTCommDocument as text in one fixed spelling and reads that spelling back, both
 * without a tree. The writer puts the parts in a set order; the reader asks for them in the same
 * order and takes a part that does not come next as absent. What was read is written again and
 * compared with the text, so the reading functions need not check each detail. Writer and reader
 * therefore have to change together: where they differ, readHartCommText gives nothing.
 */
#include "fdt/detail/HARTCommText.h"

#include "fdt/detail/DocumentIo.h"
#include "xml/AttributeText.h"
#include "xml/HexBinary.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

namespace fdt::detail {

namespace {

// An element at a time, as the tree's writer writes it: attributes in the order set, an element
// without children closed at once, no white space between elements.
class TextWriter {
public:
    // Keeps a reference, so the string must outlive the writer.
    explicit TextWriter(std::string& out) : m_out(out) {}

    // Leaves the start tag unfinished: attributes must follow now, then either empty() or begin().
    // Nothing checks this order.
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
        // Room for any unsigned long, whose largest 64-bit value has 20 digits, so to_chars cannot
        // run out of space. It writes no terminating zero; the length comes from its end pointer.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        attribute(name, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
    void empty() { m_out += "/>"; }
    void begin() { m_out += '>'; }
    // Has to get the name given to open(), as the writer keeps no stack of open elements.
    void end(std::string_view name) {
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

private:
    std::string& m_out;
};

// The three attributes are written even when zero or empty, and the reader requires them in just
// this order.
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
    // Without children the element must end in "/>", as the reader's comparison would refuse an
    // empty pair of tags. The same choice returns in the other elements with optional children.
    if (!status.communicationStatus && !status.responseCode)
        return out.empty();
    out.begin();
    if (status.communicationStatus) {
        out.open("CommunicationStatus");
        out.number("value", *status.communicationStatus);
        out.empty();
    }
    // A code of 0 is written too: the test asks whether there is a value, not what it is.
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
    // The order is fixed, Address before LongAddress, and readConnectResponse asks for them that
    // way.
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

// The status is an argument of its own so that one template serves both directions: a request
// passes none, a response passes its member.
template <class Transaction>
void writeTransaction(TextWriter& out, std::string_view name, const Transaction& transaction,
                      const std::optional<HARTCommDocument::Status>& status) {
    out.open(name);
    out.attribute("communicationReference", transaction.communicationReference);
    out.number("commandNumber", transaction.commandNumber);
    if (!transaction.data && !status)
        return out.empty();
    out.begin();
    // Tests for presence, not length: data without bytes still gets its element.
    if (transaction.data) {
        out.open("Data");
        out.attribute("byteArray", xml::hexEncode(*transaction.data));
        out.empty();
    }
    if (status)
        writeStatus(out, *status);
    out.end(name);
}

// A part added to the document must be added here as well, or a document with that part alone
// would be written as a closed root without content.
bool hasParts(const HARTCommDocument& document) {
    return document.connectRequest || document.connectResponse || document.disconnectRequest ||
           document.disconnectResponse || document.transactionRequest || document.transactionResponse ||
           document.abort;
}


// Reads the form TextWriter writes, in the order writeHartCommText writes the parts. It need not
// refuse every other form: what it reads is written again and compared with the text.
class TextReader {
public:
    explicit TextReader(std::string_view text) : m_rest(text) {}

    bool atEnd() const { return m_rest.empty(); }
    // Takes the literal when the text goes on with it.
    bool take(std::string_view literal) {
        if (!m_rest.starts_with(literal))
            return false;
        m_rest.remove_prefix(literal.size());
        return true;
    }
    // An element's start "<name" when the text goes on with it.
    bool open(std::string_view name) {
        // On a false nothing is consumed, so the caller can go on and ask for the next optional
        // element.
        if (!m_rest.starts_with('<') || !m_rest.substr(1).starts_with(name))
            return false;
        const std::string_view after = m_rest.substr(1 + name.size());
        // The name must end here, or "Data" would also match the start of a longer name.
        if (after.empty() || (after.front() != ' ' && after.front() != '/' && after.front() != '>'))
            return false;
        m_rest = after;
        return true;
    }
    // May take a piece of the tag and then fail, which does no harm because the callers give up on
    // a false.
    bool end(std::string_view name) { return take("</") && take(name) && take(">"); }
    // The value of the attribute that follows, with its references read.
    std::optional<std::string> attribute(std::string_view name) {
        // Exactly one blank, no blanks around the "=" and double quotes, as TextWriter writes it.
        if (!take(" ") || !take(name) || !take("=\""))
            return std::nullopt;
        // The first quote ends the value, so one that belongs to the value has to come as
        // "&quot;".
        const auto quote = m_rest.find('"');
        if (quote == std::string_view::npos)
            return std::nullopt;
        std::string value;
        if (!unescaped(m_rest.substr(0, quote), value))
            return std::nullopt;
        m_rest.remove_prefix(quote + 1);
        return value;
    }
    template <class Number>
    std::optional<Number> number(std::string_view name) {
        const auto text = attribute(name);
        unsigned long value = 0;
        if (!text || text->empty())
            return std::nullopt;
        const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
        // Refuses trailing characters and values too big for the type, such as 256 for a byte.
        // "007" passes here as 7 but fails the final comparison, where it is written as "7".
        if (result.ec != std::errc() || result.ptr != text->data() + text->size() ||
            value > std::numeric_limits<Number>::max())
            return std::nullopt;
        return static_cast<Number>(value);
    }

private:
    static bool unescaped(std::string_view text, std::string& value) {
        // A reference that is not in this list, "&apos;" for one, makes the read fail.
        static constexpr std::pair<std::string_view, char> kReferences[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'}};
        value.reserve(text.size());
        while (!text.empty()) {
            const auto amp = text.find('&');
            // Without an "&" the position is npos and substr gives the whole rest, which ends the
            // loop in the next line.
            value.append(text.substr(0, amp));
            if (amp == std::string_view::npos)
                return true;
            text.remove_prefix(amp);
            bool known = false;
            for (const auto& [reference, character] : kReferences) {
                if (!text.starts_with(reference))
                    continue;
                // The replaced character is not looked at again, so "&amp;lt;" gives the text
                // "&lt;" and not "<".
                value += character;
                text.remove_prefix(reference.size());
                known = true;
                break;
            }
            if (!known)
                return false;
        }
        return true;
    }

    std::string_view m_rest;
};

// As in the functions below, true means read or absent; absent leaves the optional empty. False is
// for an element that starts but does not go on as expected.
bool readAddress(TextReader& in, std::optional<HARTCommDocument::Address>& address) {
    if (!in.open("Address"))
        return true;
    // Each call moves the reader on, so the three stand as separate statements in the order of the
    // text.
    const auto polling = in.number<std::uint16_t>("pollingAddress");
    auto tag = in.attribute("tag");
    const auto preambles = in.number<std::uint16_t>("preambleCount");
    if (!polling || !tag || !preambles || !in.take("/>"))
        return false;
    // Filled by position, so the values must follow the order of the members in Address.
    address = HARTCommDocument::Address{*polling, std::move(*tag), *preambles};
    return true;
}

bool readLongAddress(TextReader& in, std::optional<HARTCommDocument::LongAddress>& address) {
    if (!in.open("LongAddress"))
        return true;
    const auto manufacturer = in.number<std::uint32_t>("manufacturerId");
    const auto deviceType = in.number<std::uint32_t>("deviceTypeId");
    const auto device = in.number<std::uint32_t>("deviceId");
    if (!manufacturer || !deviceType || !device || !in.take("/>"))
        return false;
    address = HARTCommDocument::LongAddress{*manufacturer, *deviceType, *device};
    return true;
}

bool readByteValue(TextReader& in, std::string_view name, std::optional<std::uint8_t>& value) {
    if (!in.open(name))
        return true;
    // Set before the end of the element is checked. After a false the value does not count, as the
    // document is dropped.
    value = in.number<std::uint8_t>("value");
    return value && in.take("/>");
}

bool readStatus(TextReader& in, std::optional<HARTCommDocument::Status>& status) {
    if (!in.open("Status"))
        return true;
    const auto fieldDevice = in.number<std::uint8_t>("fieldDeviceStatus");
    if (!fieldDevice)
        return false;
    auto& read = status.emplace();
    read.fieldDeviceStatus = *fieldDevice;
    if (in.take("/>"))
        return true;
    // The && runs from left to right and stops at the first failure, which is the order of the
    // text. A pair of tags without children gets through here, but the writer would close the
    // element at once and the comparison refuses it.
    return in.take(">") && readByteValue(in, "CommunicationStatus", read.communicationStatus) &&
           readByteValue(in, "ResponseCode", read.responseCode) && in.end("Status");
}

bool readData(TextReader& in, std::optional<HARTCommDocument::Bytes>& data) {
    if (!in.open("Data"))
        return true;
    const auto hex = in.attribute("byteArray");
    if (!hex || !in.take("/>"))
        return false;
    data = xml::hexDecode(*hex);
    // An empty result of the decoding is an error here, although an absent Data is not.
    return data.has_value();
}

// A null status means that the element takes no Status. One that is there all the same is not
// asked for, and the test for the end tag fails on it.
template <class Transaction>
bool readTransaction(TextReader& in, std::string_view name, std::optional<Transaction>& transaction,
                     std::optional<HARTCommDocument::Status>* status) {
    if (!in.open(name))
        return true;
    auto reference = in.attribute("communicationReference");
    const auto command = in.number<std::uint16_t>("commandNumber");
    if (!reference || !command)
        return false;
    // Filled in place, as the children are read straight into it.
    auto& read = transaction.emplace();
    read.communicationReference = std::move(*reference);
    read.commandNumber = *command;
    if (in.take("/>"))
        return true;
    // Data is asked for before Status, as the writer puts them. With no status pointer the middle
    // test is true at once.
    return in.take(">") && readData(in, read.data) && (!status || readStatus(in, *status)) && in.end(name);
}

bool readConnectRequest(TextReader& in, std::optional<HARTCommDocument::ConnectRequest>& request) {
    if (!in.open("ConnectRequest"))
        return true;
    auto& read = request.emplace();
    if (in.take("/>"))
        return true;
    return in.take(">") && readAddress(in, read.address) && in.end("ConnectRequest");
}

bool readConnectResponse(TextReader& in, std::optional<HARTCommDocument::ConnectResponse>& response) {
    if (!in.open("ConnectResponse"))
        return true;
    auto reference = in.attribute("communicationReference");
    if (!reference)
        return false;
    auto& read = response.emplace();
    read.communicationReference = std::move(*reference);
    if (in.take("/>"))
        return true;
    return in.take(">") && readAddress(in, read.address) && readLongAddress(in, read.longAddress) &&
           in.end("ConnectResponse");
}

// The part's type comes from the optional passed in; its communicationReference is the only member
// used.
template <class Referenced>
bool readReferenced(TextReader& in, std::string_view name, std::optional<Referenced>& part) {
    if (!in.open(name))
        return true;
    auto reference = in.attribute("communicationReference");
    if (!reference || !in.take("/>"))
        return false;
    part.emplace().communicationReference = std::move(*reference);
    return true;
}

bool readParts(TextReader& in, HARTCommDocument& document) {
    // Read into a local first: when readTransaction is called, the response that will own the
    // status does not exist yet.
    std::optional<HARTCommDocument::Status> status;
    // Must name the parts in the order writeHartCommText writes them. A part out of turn is taken
    // as absent, and its text then stops the root's end tag from matching.
    if (!readConnectRequest(in, document.connectRequest) || !readConnectResponse(in, document.connectResponse) ||
        !readReferenced(in, "DisconnectRequest", document.disconnectRequest) ||
        !readReferenced(in, "DisconnectResponse", document.disconnectResponse) ||
        !readTransaction(in, "TransactionRequest", document.transactionRequest, nullptr) ||
        !readTransaction(in, "TransactionResponse", document.transactionResponse, &status))
        return false;
    if (status && document.transactionResponse)
        document.transactionResponse->status = std::move(status);
    if (in.open("Abort")) {
        if (!in.take("/>"))
            return false;
        document.abort = true;
    }
    return true;
}

} // namespace

// Returns false for a document with a communication error, which this writer has no form for, and
// leaves text as it was. On success text is replaced, not appended to.
bool writeHartCommText(const HARTCommDocument& document, std::string& text) {
    if (document.communicationError)
        return false;
    // Built in a string of its own, so text stays untouched if something throws on the way.
    std::string written = "<?xml ";
    written += kDeclaration;
    written += "?>\r\n";
    TextWriter out(written);
    out.open(HARTCommDocument::kRootName);
    out.attribute("xmlns", HARTCommDocument::kNamespace);
    // A root without parts is closed at once; readHartCommText has a matching way for it.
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
    // The text ends with a line end, which the reader requires before the end of the input.
    written += "\r\n";
    text = std::move(written);
    return true;
}

std::optional<HARTCommDocument> readHartCommText(std::string_view text) {
    TextReader in(text);
    // The same start the writer makes, character for character, so another declaration or a byte
    // order mark gives nothing.
    std::string start = "<?xml ";
    start += kDeclaration;
    start += "?>\r\n";
    if (!in.take(start) || !in.open(HARTCommDocument::kRootName))
        return std::nullopt;
    const auto space = in.attribute("xmlns");
    if (!space || *space != HARTCommDocument::kNamespace)
        return std::nullopt;
    HARTCommDocument document;
    // A root closed at once is a document without parts. Otherwise the parts and the end tag must
    // follow directly.
    if (!in.take("/>") &&
        !(in.take(">") && readParts(in, document) && in.end(HARTCommDocument::kRootName)))
        return std::nullopt;
    // Nothing may come after the last line end, not even another blank.
    if (!in.take("\r\n") || !in.atEnd())
        return std::nullopt;
    // Only a text written as this one is: other spellings of the same document are parsed.
    std::string again;
    // The final check on everything the functions above let through. It costs a second writing of
    // the document, and the string is used for nothing else.
    if (!writeHartCommText(document, again) || again != text)
        return std::nullopt;
    return document;
}

} // namespace fdt::detail
