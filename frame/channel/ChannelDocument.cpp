#include "frame/channel/ChannelDocument.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/Node.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

#include <charconv>
#include <limits>

namespace frame {

namespace {

constexpr const char* kSource = "frame.ChannelDocument";
constexpr std::string_view kRoot = "FDT";
constexpr std::string_view kError = "CommunicationError";

constexpr std::string_view kElementNames[] = {
    "ConnectRequest",     "ConnectResponse",     "DisconnectRequest", "DisconnectResponse",
    "TransactionRequest", "TransactionResponse", "Abort",
};
static_assert(std::size(kElementNames) == ChannelDocument::kElements);

std::size_t indexOf(ChannelDocument::Element element) {
    return static_cast<std::size_t>(element);
}

std::string_view localName(std::string_view qname) {
    const auto colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool isNamed(const xml::Node& node, std::string_view namespaceUri, std::string_view local) {
    return localName(node.nodeName()) == local && node.namespaceURI() == namespaceUri;
}

// The child element of that namespace and local name; nothing when there is none.
xml::Node childOf(const xml::Node& parent, std::string_view namespaceUri, std::string_view local) {
    for (xml::Node child : parent.childNodes())
        if (child.nodeType() == xml::NodeType::Element && isNamed(child, namespaceUri, local))
            return child;
    return {};
}

// The attribute of that namespace (none for the unqualified ones) and local name.
std::optional<std::string> attributeOf(const xml::Node& element, std::string_view namespaceUri,
                                       std::string_view local) {
    const xml::NamedNodeMap attributes = element.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const xml::Node attribute = attributes.item(i);
        if (isNamed(attribute, namespaceUri, local))
            return attribute.nodeValue();
    }
    return std::nullopt;
}

std::optional<std::string> attributeOf(const xml::Node& element, std::string_view local) {
    return attributeOf(element, {}, local);
}

// A whole number as the schema's integer types write it: blanks around, an optional sign.
// Raises 13 for any other text and 6 for one beyond the range.
template <class Int>
Int numberOf(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() || error == std::errc::invalid_argument)
        com::raise(com::err::TypeMismatch, kSource, "'" + std::string(text) + "' is no whole number");
    if (error != std::errc() || value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        com::raise(com::err::Overflow, kSource, "'" + std::string(text) + "' is out of range");
    return static_cast<Int>(value);
}

template <class Int>
std::optional<Int> numberAttribute(const xml::Node& element, std::string_view namespaceUri, std::string_view local) {
    const auto text = attributeOf(element, namespaceUri, local);
    return text ? std::optional<Int>(numberOf<Int>(*text)) : std::nullopt;
}

template <class Int>
std::optional<Int> numberAttribute(const xml::Node& element, std::string_view local) {
    return numberAttribute<Int>(element, {}, local);
}

ChannelDocument::Address readAddress(const xml::Node& node) {
    return {numberAttribute<uint16_t>(node, "pollingAddress"), attributeOf(node, "tag"),
            numberAttribute<uint16_t>(node, "preambleCount")};
}

ChannelDocument::LongAddress readLongAddress(const xml::Node& node) {
    return {numberAttribute<uint32_t>(node, "manufacturerId").value_or(0),
            numberAttribute<uint32_t>(node, "deviceTypeId").value_or(0),
            numberAttribute<uint32_t>(node, "deviceId").value_or(0)};
}

HartBytes readData(const xml::Node& node) {
    const std::string text = attributeOf(node, "byteArray").value_or("");
    auto bytes = HartEncoding::fromHexText(text);
    if (!bytes)
        com::raise(com::err::TypeMismatch, kSource, "'" + text + "' is no byte array");
    return std::move(*bytes);
}

std::optional<uint8_t> valueOf(const xml::Node& node) {
    return node ? numberAttribute<uint8_t>(node, "value") : std::nullopt;
}

ChannelDocument::Status readStatus(const xml::Node& node) {
    const std::string_view ns = ChannelDocument::kNamespace;
    return {numberAttribute<uint8_t>(node, "fieldDeviceStatus"), valueOf(childOf(node, ns, "CommunicationStatus")),
            valueOf(childOf(node, ns, "ResponseCode"))};
}

ChannelDocument::Part readPart(const xml::Node& node) {
    const std::string_view ns = ChannelDocument::kNamespace;
    ChannelDocument::Part part;
    part.communicationReference = attributeOf(node, "communicationReference");
    part.commandNumber = numberAttribute<uint16_t>(node, "commandNumber");
    if (xml::Node address = childOf(node, ns, "Address"))
        part.address = readAddress(address);
    if (xml::Node longAddress = childOf(node, ns, "LongAddress"))
        part.longAddress = readLongAddress(longAddress);
    if (xml::Node data = childOf(node, ns, "Data"))
        part.data = readData(data);
    if (xml::Node status = childOf(node, ns, "Status"))
        part.status = readStatus(status);
    return part;
}

ChannelDocument::Error readError(const xml::Node& node) {
    const std::string_view ns = ChannelDocument::kFdtNamespace;
    return {numberAttribute<int32_t>(node, ns, "errorCode").value_or(0),
            attributeOf(node, ns, "description").value_or("")};
}

xml::Node appendElement(xml::Node parent, std::string_view name) {
    auto child = parent.ownerDocument().createNode(name, ChannelDocument::kNamespace);
    parent.appendChild(child);
    return child;
}

template <class Number>
void setNumber(xml::Node& node, std::string_view name, const std::optional<Number>& value) {
    if (value)
        node.setAttribute(name, std::to_string(*value));
}

void writeAddress(xml::Node parent, const ChannelDocument::Address& address) {
    xml::Node node = appendElement(parent, "Address");
    setNumber(node, "pollingAddress", address.pollingAddress);
    if (address.tag)
        node.setAttribute("tag", *address.tag);
    setNumber(node, "preambleCount", address.preambleCount);
}

void writeLongAddress(xml::Node parent, const ChannelDocument::LongAddress& address) {
    xml::Node node = appendElement(parent, "LongAddress");
    node.setAttribute("manufacturerId", std::to_string(address.manufacturerId));
    node.setAttribute("deviceTypeId", std::to_string(address.deviceTypeId));
    node.setAttribute("deviceId", std::to_string(address.deviceId));
}

void writeStatus(xml::Node parent, const ChannelDocument::Status& status) {
    xml::Node node = appendElement(parent, "Status");
    setNumber(node, "fieldDeviceStatus", status.fieldDeviceStatus);
    if (status.communicationStatus)
        appendElement(node, "CommunicationStatus").setAttribute("value", std::to_string(*status.communicationStatus));
    if (status.responseCode)
        appendElement(node, "ResponseCode").setAttribute("value", std::to_string(*status.responseCode));
}

// The parts in the order the schema has them: attributes, Address, LongAddress, Data, Status.
void writePart(xml::Node root, std::string_view name, const ChannelDocument::Part& part) {
    xml::Node node = appendElement(root, name);
    if (part.communicationReference)
        node.setAttribute("communicationReference", *part.communicationReference);
    setNumber(node, "commandNumber", part.commandNumber);
    if (part.address)
        writeAddress(node, *part.address);
    if (part.longAddress)
        writeLongAddress(node, *part.longAddress);
    if (part.data)
        appendElement(node, "Data").setAttribute("byteArray", HartEncoding::hexText(*part.data));
    if (part.status)
        writeStatus(node, *part.status);
}

} // namespace

const ChannelDocument::Part* ChannelDocument::find(Element element) const {
    const auto& part = m_parts[indexOf(element)];
    return part ? &*part : nullptr;
}

ChannelDocument::Part& ChannelDocument::set(Element element, Part part) {
    return m_parts[indexOf(element)].emplace(std::move(part));
}

std::string_view ChannelDocument::nameOf(Element element) {
    return kElementNames[indexOf(element)];
}

std::shared_ptr<xml::SchemaCache> ChannelDocument::newSchemaCache() {
    auto cache = std::make_shared<xml::SchemaCache>();
    if (!cache->AddSchema(kSchema))
        com::raise(com::err::FileNotFound, kSource, cache->lastError());
    return cache;
}

std::string ChannelDocument::write() const {
    auto document = xml::Document::create();
    document.appendChild(document.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
    auto root = document.createNode(kRoot, kNamespace);
    document.setDocumentElement(root);
    root.setAttribute("xmlns:fdt", kFdtNamespace);
    for (std::size_t i = 0; i < kElements; ++i)
        if (m_parts[i])
            writePart(root, kElementNames[i], *m_parts[i]);
    if (error) {
        auto node = document.createNode("fdt:CommunicationError", kFdtNamespace);
        root.appendChild(node);
        node.setAttribute("fdt:errorCode", std::to_string(error->code));
        node.setAttribute("fdt:description", error->description);
    }
    xml::XmlHelper().PrettyFormatXMLDoc(root, "\t");
    return document.xml();
}

std::optional<ChannelDocument> ChannelDocument::read(xml::SchemaCache& cache, std::string_view text,
                                                     std::string& why) {
    xml::Document document;
    if (!cache.ParseText(text, document)) {
        why = cache.ParseErrorText(document);
        return std::nullopt;
    }
    const xml::Node root = document.documentElement();
    if (!root || !isNamed(root, kNamespace, kRoot)) {
        why = "The document is no FDT element of the namespace " + std::string(kNamespace);
        return std::nullopt;
    }
    ChannelDocument read;
    const auto failure = com::trap([&] {
        for (xml::Node child : root.childNodes()) {
            if (child.nodeType() != xml::NodeType::Element)
                continue;
            if (isNamed(child, kFdtNamespace, kError)) {
                read.error = readError(child);
                continue;
            }
            for (std::size_t i = 0; i < kElements; ++i)
                if (isNamed(child, kNamespace, kElementNames[i]))
                    read.m_parts[i] = readPart(child);
        }
    });
    if (failure) {
        why = failure->description();
        return std::nullopt;
    }
    return read;
}

std::string ChannelDocument::writeOne(Element element, Part part) {
    // Made on the heap: g++ 12 at -O2 takes the optionals of a local document for uninitialised.
    const auto document = std::make_unique<ChannelDocument>();
    document->set(element, std::move(part));
    return document->write();
}

std::string ChannelDocument::writeError(int32_t code, std::string description) {
    ChannelDocument document;
    document.error = Error{code, std::move(description)};
    return document.write();
}

} // namespace frame
