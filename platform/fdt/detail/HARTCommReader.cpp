/*
 * Turns the text of one HART communication document into a HARTCommDocument in a single forward
 * pass, or gives nothing. A cursor over the caller's text hands out names and attribute values as
 * views, so the text must stay in place until the read ends. The functions for the elements check
 * the attributes, decode them into a local value and hand it to the caller's optional once the
 * whole element was read. Two loops, one for ordered children and one for the root's parts, call
 * these functions. A false from any step goes straight up, and the half-filled document is
 * dropped.
 */
#include "fdt/detail/HARTCommReader.h"

#include "com/Strings.h"
#include "com/TextEncodings.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace fdt::detail {

namespace {

using Document = HARTCommDocument;

// The four blanks of XML, whatever the locale; std::isspace would also take vertical tab and form
// feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// ASCII letters and "_" only, so a name that starts with an accented letter ends the read with
// nothing. The ":" is left out because name() handles it by itself.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// The characters of a name after its first: looked up, as every name of every document passes.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> table{};
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                                             (c >= '0' && c <= '9') || c == '-' || c == '.';
    return table;
}();
// Where char is signed, the byte 0xC3 is -61; the cast makes it index 195 instead of one before
// the table.
bool isNameChar(char c) { return kNameChars[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A character XML allows.
bool isXmlChar(std::uint32_t c) {
    // Leaves out zero and the other control characters, the surrogates 0xD800 to 0xDFFF, and
    // 0xFFFE and 0xFFFF. So "&#0;" and "&#xD800;" are refused although their digits are well
    // formed.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a character that isXmlChar takes or one of the five named ones; the range is not checked
// again here.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // 0xE9 goes out as 0xC3 0xA9: the upper bits (3) under the mark 0xC0, the lower six (0x29)
        // under 0x80.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // 0x20AC goes out as 0xE2 0x82 0xAC, that is 2, 2 and 0x2C under their marks.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // 0x1F600 goes out as 0xF0 0x9F 0x98 0x80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A namespace name the parse takes without a word: an absolute URI (a scheme, then ":") of plain
// characters, with neither an authority ("//") nor a query or fragment.
bool isPlainAbsoluteUri(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    // An empty name has no colon, so it is refused before front() is called; keep the tests in
    // this order. A scheme starts with a letter, hence the extra test for "_", which isNameStart
    // takes.
    if (colon == 0 || colon == std::string_view::npos || !isNameStart(uri.front()) || uri.front() == '_' ||
        uri.find("//") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const char c = uri[i];
        // Up to the colon only letters, digits, "-", "." and "+" pass; from the colon on also the
        // marks listed in the next line. "x-schema:b.xml" is taken. "&" is not in the list, so a
        // value with a reference is refused and the raw text can be tested without decoding it.
        const bool scheme = isNameChar(c) && c != '_';
        const bool plain = scheme || c == '+' || std::string_view("_~:/@!$()*,;=").find(c) != std::string_view::npos;
        if (!(i < colon ? scheme || c == '+' : plain))
            return false;
    }
    return true;
}

// The character a reference "&...;" at the start of text stands for, and its length.
bool reference(std::string_view text, std::uint32_t& character, std::size_t& length) {
    // The five names XML itself defines. No others can be declared, as a document type before the
    // root already fails in startTag.
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [name, named] : kNamed) {
        if (text.starts_with(name)) {
            character = static_cast<unsigned char>(named);
            length = name.size();
            return true;
        }
    }
    if (!text.starts_with("&#"))
        return false;
    // Only the small "x" starts a hex reference. "&#X41;" goes the decimal way and fails at the
    // "X".
    const bool hex = text.size() > 2 && text[2] == 'x';
    // Where the digits start. In "&#x41;" that is 3 and the ";" stands at 5, so the value is 0x41
    // and the length 6.
    const std::size_t digits = hex ? 3 : 2;
    const std::size_t end = text.find(';');
    // Seven hex or decimal digits hold every character; more is no character.
    if (end == std::string_view::npos || end == digits || end > digits + 7)
        return false;
    std::uint32_t value = 0;
    // The number must end exactly at the ";": "&#12a;" stops at the "a" and is refused. With seven
    // digits at most the value fits its 32 bits.
    const auto result = std::from_chars(text.data() + digits, text.data() + end, value, hex ? 16 : 10);
    if (result.ec != std::errc() || result.ptr != text.data() + end || !isXmlChar(value))
        return false;
    // Both results are set only on success, so the caller must not use them after a false.
    character = value;
    length = end + 1;
    return true;
}

// A string attribute's value as the parse gives it: references replaced, and each line end, tab
// and line feed written as such a blank. False for a value that is not well-formed.
bool decodedString(std::string_view raw, std::string& out) {
    bool plain = true; // printable ASCII without references: the value as written
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        // A bare "<" may not stand in an attribute value, nor may a control character other than
        // tab, line feed and carriage return.
        if (c == '<' || (byte < 0x20 && !isSpace(c)))
            return false;
        plain = plain && byte >= 0x20 && byte < 0x80 && c != '&';
    }
    if (plain) {
        out.assign(raw);
        return true;
    }
    // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters, so their three bytes are
    // searched for apart from the UTF-8 check.
    if (!com::isValidUtf8(raw) || raw.find("\xEF\xBF\xBE") != std::string_view::npos ||
        raw.find("\xEF\xBF\xBF") != std::string_view::npos)
        return false;
    out.clear();
    // Enough for the whole result: a reference is longer than the UTF-8 bytes it stands for, and
    // the other steps add no length either.
    out.reserve(raw.size());
    // The loop header has no increment, because each branch moves on by a different length.
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            std::uint32_t character = 0;
            std::size_t length = 0;
            if (!reference(raw.substr(i), character, length))
                return false;
            // A referenced character goes in as it is: "&#10;" gives a real line feed, while a
            // line feed written directly becomes a blank below.
            appendUtf8(out, character);
            i += length;
        } else if (c == '\r') {
            out += ' ';
            // Carriage return and line feed together are one line end and give one blank; two line
            // feeds in a row give two.
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else {
            out += isSpace(c) ? ' ' : c;
            ++i;
        }
    }
    return true;
}

// A number of the attribute's type, in plain digits: the only spelling the tree's reader takes.
template <class Unsigned>
bool decodedNumber(std::string_view raw, Unsigned& out) {
    // Without this an empty value would pass the loop below, which has nothing to look at.
    if (raw.empty())
        return false;
    // With digits only, from_chars reads to the end, so its end pointer need not be checked below.
    // Signs and blanks are refused here, leading zeros are not: "007" is 7.
    for (const char c : raw)
        if (!isDigit(c))
            return false;
    unsigned long long value = 0;
    const auto result = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    // Two limits: from_chars reports what exceeds the wide type, the comparison what exceeds the
    // target. For a byte "255" passes and "256" is refused instead of being cut to 0.
    if (result.ec != std::errc() || value > std::numeric_limits<Unsigned>::max())
        return false;
    out = static_cast<Unsigned>(value);
    return true;
}

// An empty value is taken and gives no bytes. Both digit cases are read.
bool decodedBytes(std::string_view raw, Document::Bytes& out) {
    if (raw.size() % 2 != 0)
        return false;
    for (const char c : raw)
        if (!isHexDigit(c))
            return false;
    // Valid only for the hex digits checked above. The bit 0x20 turns a capital into its small
    // letter, so "F" and "f" both give 15.
    const auto digit = [](char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.resize(raw.size() / 2);
    // Two digits make a byte, the high half first: "1F" gives 1 << 4 | 15, which is 31.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(digit(raw[2 * i]) << 4 | digit(raw[2 * i + 1]));
    return true;
}

// Both members are views into the text being read. The value stays undecoded, as only the
// element's function knows whether it is a string, a number or bytes.
struct Attribute {
    std::string_view name;
    std::string_view raw; // between the quotes, as written
};

// A start tag: its name, the attributes other than namespace declarations, and whether it
// closed at once ("/>").
struct StartTag {
    // No element read here takes more than three attributes, so a tag with a fifth can be refused
    // without losing a document. The prefix declarations of a tag have the same limit but are
    // counted apart.
    static constexpr std::size_t kMostAttributes = 4;
    std::string_view name;
    std::array<Attribute, kMostAttributes> attributes;
    std::size_t count = 0;
    bool declaresNamespace = false; // xmlns, which must name the document's namespace
    bool empty = false;

    // With end() this lets a range loop visit the filled entries only; those from count on hold
    // nothing.
    const Attribute* begin() const { return attributes.data(); }
    const Attribute* end() const { return attributes.data() + count; }
};

// A cursor that only moves forward, apart from pseudoAttribute, which can put it back. Other
// methods may stop in the middle of a construct when they fail, so after a false the caller has to
// give up the whole read.
class Reader {
public:
    explicit Reader(std::string_view text) : m_rest(text) {}

    // A byte order mark, the declaration when there is one, and white space.
    bool prolog() {
        // The result is ignored on purpose, as the mark may be there or not.
        take("\xEF\xBB\xBF");
        if (take("<?xml")) {
            std::string_view value;
            // The version is required and comes first. The two calls after it leave the text alone
            // when their name does not follow, so both are optional. In the wrong order one of
            // them stays unread and the test for "?>" fails.
            if (!pseudoAttribute("version", value) || value != "1.0")
                return false;
            if (pseudoAttribute("encoding", value) && !com::equalsNoCase(value, "UTF-8"))
                return false;
            if (pseudoAttribute("standalone", value) && value != "yes" && value != "no")
                return false;
            skipSpace();
            if (!take("?>"))
                return false;
        }
        skipSpace();
        return true;
    }
    // Only blanks may follow the root; a comment or a second element there makes the read fail.
    bool epilog() {
        skipSpace();
        return m_rest.empty();
    }

    // "<name attributes" and "/>" or ">". False for anything else, and for a tag that is not
    // well-formed or declares what this reader does not follow.
    bool startTag(StartTag& tag) {
        // Expects a newly made tag: count and the flags are added to and never reset here.
        if (!take("<") || !name(tag.name))
            return false;
        std::array<std::string_view, StartTag::kMostAttributes> prefixes;
        std::size_t prefixCount = 0;
        for (;;) {
            // Attributes need a blank before them, so a second one directly after a closing quote
            // is refused, while "/>" and ">" may follow without a blank.
            const bool spaced = skipSpace();
            if (take("/>")) {
                tag.empty = true;
                return true;
            }
            if (take(">"))
                return true;
            Attribute attribute;
            if (!spaced || !this->attribute(attribute))
                return false;
            if (attribute.name == "xmlns") {
                // Compared as written, so a namespace spelled with a reference is refused. A
                // second xmlns on the same tag would be a duplicate attribute.
                if (tag.declaresNamespace || attribute.raw != Document::kNamespace)
                    return false;
                tag.declaresNamespace = true;
            } else if (attribute.name.starts_with("xmlns:")) {
                // A prefix no element or attribute read here uses: only well-formed it must be.
                const std::string_view prefix = attribute.name.substr(6);
                // Prefixes that begin with "xml" in any case are reserved by XML. A declaration
                // beyond the size of the array is refused, not dropped.
                if (prefix.empty() || com::equalsNoCase(prefix.substr(0, 3), "xml") || prefixCount == prefixes.size() ||
                    !isPlainAbsoluteUri(attribute.raw))
                    return false;
                // The same prefix twice on one tag is a duplicate attribute, which is not
                // well-formed.
                for (std::size_t i = 0; i < prefixCount; ++i)
                    if (prefixes[i] == prefix)
                        return false;
                prefixes[prefixCount++] = prefix;
            } else {
                // Attributes with a prefix, such as xml:lang, are refused here, so the element
                // functions see plain names only.
                if (tag.count == tag.attributes.size() || attribute.name.find(':') != std::string_view::npos)
                    return false;
                // The element functions rely on this check: they have none of their own and would
                // let the later value win.
                for (const Attribute& other : tag)
                    if (other.name == attribute.name)
                        return false;
                tag.attributes[tag.count++] = attribute;
            }
        }
    }
    // "</name>", white space allowed before the ">".
    bool endTag(std::string_view expected) {
        // The name must match the start tag's exactly, which is how the nesting is checked without
        // a stack.
        std::string_view found;
        if (!take("</") || !name(found) || found != expected)
            return false;
        skipSpace();
        return take(">");
    }
    // The end of an element whose content is empty: no child, not even white space.
    bool emptyContent(const StartTag& tag) { return tag.empty || endTag(tag.name); }

    // Other covers text, comments, CDATA sections and the end of the input; the loops that call
    // next() fail on it.
    enum class Next { Child, End, Other };
    // What comes next in content of elements only, past white space.
    Next next() {
        // Only the blanks are consumed. The tag itself is left for startTag or endTag.
        skipSpace();
        if (m_rest.starts_with("</"))
            return Next::End;
        if (m_rest.size() > 1 && m_rest[0] == '<' && isNameStart(m_rest[1]))
            return Next::Child;
        return Next::Other;
    }

private:
    // Takes the whole literal or nothing, so callers can try one literal after another.
    bool take(std::string_view literal) {
        if (!m_rest.starts_with(literal))
            return false;
        m_rest.remove_prefix(literal.size());
        return true;
    }
    // Tells whether there was a blank at all, which startTag and pseudoAttribute need to keep
    // attributes apart.
    bool skipSpace() {
        std::size_t n = 0;
        while (n < m_rest.size() && isSpace(m_rest[n]))
            ++n;
        m_rest.remove_prefix(n);
        return n > 0;
    }
    // A name of plain letters, digits and "_-.", with at most one ":" inside.
    bool name(std::string_view& out) {
        if (m_rest.empty() || !isNameStart(m_rest.front()))
            return false;
        std::size_t n = 1;
        bool colon = false;
        // A second colon ends the name: "a:b:c" gives "a:b", and the caller then fails on ":c".
        while (n < m_rest.size() && (isNameChar(m_rest[n]) || (m_rest[n] == ':' && !colon))) {
            if (m_rest[n] == ':') {
                colon = true;
                // The part after the colon must start like a name, so "a:" and "a:1" are refused.
                if (n + 1 == m_rest.size() || !isNameStart(m_rest[n + 1]))
                    return false;
            }
            ++n;
        }
        out = m_rest.substr(0, n);
        m_rest.remove_prefix(n);
        return true;
    }
    // name = "value" (or 'value'), blanks allowed around the "=".
    bool attribute(Attribute& out) {
        if (!name(out.name))
            return false;
        skipSpace();
        if (!take("="))
            return false;
        skipSpace();
        if (m_rest.empty() || (m_rest.front() != '"' && m_rest.front() != '\''))
            return false;
        const char quote = m_rest.front();
        // Searches for the same quote that opened the value, so the other kind may stand inside
        // it. For "12" in quotes close is 3: two characters are the value and four are removed.
        const std::size_t close = m_rest.find(quote, 1);
        if (close == std::string_view::npos)
            return false;
        out.raw = m_rest.substr(1, close - 1);
        m_rest.remove_prefix(close + 1);
        return true;
    }
    // A pseudo-attribute of the declaration after blanks; the text stays as it was without one.
    bool pseudoAttribute(std::string_view expected, std::string_view& value) {
        // Kept because a whole attribute may be read before its name turns out to be another one.
        const std::string_view before = m_rest;
        Attribute found;
        if (skipSpace() && attribute(found) && found.name == expected) {
            value = found.raw;
            return true;
        }
        m_rest = before;
        return false;
    }

    // What is still unread. The views handed out point into the same text and stay valid as this
    // one shrinks.
    std::string_view m_rest;
};

// Reads the children of an element of elements only: those of the names given, in that order,
// each at most once; read(index, tag) reads one.
template <class Read>
bool readSequence(Reader& in, const StartTag& parent, std::initializer_list<std::string_view> names, Read&& read) {
    // startTag has already taken the "/>", so there is no end tag left to read.
    if (parent.empty)
        return true;
    // The first name still allowed. It moves past each child read, which keeps the order and
    // refuses repeats.
    std::size_t next = 0;
    for (;;) {
        switch (in.next()) {
        case Reader::Next::End:
            return in.endTag(parent.name);
        case Reader::Next::Other:
            return false;
        case Reader::Next::Child: {
            StartTag tag;
            if (!in.startTag(tag))
                return false;
            // Names may be skipped but not returned to. With Data and Status, a Status alone is
            // found at index 1 and next becomes 2, so a Data after it finds no name.
            std::size_t index = next;
            while (index < names.size() && names.begin()[index] != tag.name)
                ++index;
            // The index is tested first, so read gets valid ones only. It must consume the child
            // up to its end, or the next round starts inside it.
            if (index == names.size() || !read(index, tag))
                return false;
            next = index + 1;
            break;
        }
        }
    }
}

// The attributes may come in any order, and one that is absent leaves its member as a new Address
// has it. An unknown name fails the read.
bool readAddress(Reader& in, const StartTag& tag, std::optional<Document::Address>& out) {
    Document::Address address;
    for (const Attribute& attribute : tag) {
        if (attribute.name == "pollingAddress") {
            if (!decodedNumber(attribute.raw, address.pollingAddress))
                return false;
        } else if (attribute.name == "tag") {
            if (!decodedString(attribute.raw, address.tag))
                return false;
        } else if (attribute.name == "preambleCount") {
            if (!decodedNumber(attribute.raw, address.preambleCount))
                return false;
        } else {
            return false;
        }
    }
    if (!in.emptyContent(tag))
        return false;
    // Assigned last, so a failure above leaves the caller's optional as it was.
    out = std::move(address);
    return true;
}

bool readLongAddress(Reader& in, const StartTag& tag, std::optional<Document::LongAddress>& out) {
    Document::LongAddress address;
    for (const Attribute& attribute : tag) {
        // Picks the member by the attribute's name; a null pointer stands for an unknown name and
        // is tested before it is used.
        std::uint32_t* target = attribute.name == "manufacturerId" ? &address.manufacturerId
                                : attribute.name == "deviceTypeId" ? &address.deviceTypeId
                                : attribute.name == "deviceId"     ? &address.deviceId
                                                                   : nullptr;
        if (!target || !decodedNumber(attribute.raw, *target))
            return false;
    }
    if (!in.emptyContent(tag))
        return false;
    out = address;
    return true;
}

// An element of one required byte "value".
bool readByteValue(Reader& in, const StartTag& tag, std::optional<std::uint8_t>& out) {
    std::uint8_t value = 0;
    // The count is tested first, since attributes[0] means something only when there is one.
    if (tag.count != 1 || tag.attributes[0].name != "value" || !decodedNumber(tag.attributes[0].raw, value) ||
        !in.emptyContent(tag))
        return false;
    out = value;
    return true;
}

bool readStatus(Reader& in, const StartTag& tag, std::optional<Document::Status>& out) {
    Document::Status status;
    for (const Attribute& attribute : tag)
        if (attribute.name != "fieldDeviceStatus" || !decodedNumber(attribute.raw, status.fieldDeviceStatus))
            return false;
    // The index is the position in the list of names, so the list and the choice in the lambda
    // must stay in the same order. Either child may be absent.
    if (!readSequence(in, tag, {"CommunicationStatus", "ResponseCode"}, [&](std::size_t index, const StartTag& child) {
            return readByteValue(in, child, index == 0 ? status.communicationStatus : status.responseCode);
        }))
        return false;
    out = status;
    return true;
}

// An empty byteArray still gives a value, one without bytes, which is not the same as no Data
// element.
bool readData(Reader& in, const StartTag& tag, std::optional<Document::Bytes>& out) {
    Document::Bytes bytes;
    if (tag.count != 1 || tag.attributes[0].name != "byteArray" || !decodedBytes(tag.attributes[0].raw, bytes) ||
        !in.emptyContent(tag))
        return false;
    out = std::move(bytes);
    return true;
}

// The communication reference, the only attribute of a referenced part besides the command
// number of a transaction.
template <class Part>
bool readPartAttributes(const StartTag& tag, Part& part) {
    // Remembers that the command number was there, as a transaction without it is refused. A
    // missing communication reference is not.
    bool command = false;
    for (const Attribute& attribute : tag) {
        if (attribute.name == "communicationReference") {
            if (!decodedString(attribute.raw, part.communicationReference))
                return false;
        } else if constexpr (requires { part.commandNumber; }) {
            // Compiled only for parts that have a commandNumber; for the others any second name
            // goes to the refusal below.
            if (attribute.name != "commandNumber" || !decodedNumber(attribute.raw, part.commandNumber))
                return false;
            command = true;
        } else {
            return false;
        }
    }
    if constexpr (requires { part.commandNumber; })
        return command;
    return true;
}

bool readConnectRequest(Reader& in, const StartTag& tag, std::optional<Document::ConnectRequest>& out) {
    Document::ConnectRequest request;
    // ConnectRequest takes no attributes apart from namespace declarations, which startTag does
    // not count.
    if (tag.count != 0 || !readSequence(in, tag, {"Address"}, [&](std::size_t, const StartTag& child) {
            return readAddress(in, child, request.address);
        }))
        return false;
    out = std::move(request);
    return true;
}

bool readConnectResponse(Reader& in, const StartTag& tag, std::optional<Document::ConnectResponse>& out) {
    Document::ConnectResponse response;
    if (!readPartAttributes(tag, response) ||
        !readSequence(in, tag, {"Address", "LongAddress"}, [&](std::size_t index, const StartTag& child) {
            return index == 0 ? readAddress(in, child, response.address)
                              : readLongAddress(in, child, response.longAddress);
        }))
        return false;
    out = std::move(response);
    return true;
}

// For parts that have nothing but their reference: the two disconnect parts. A child, or even a
// blank between the tags, is refused.
template <class Part>
bool readReferenced(Reader& in, const StartTag& tag, std::optional<Part>& out) {
    Part part;
    if (!readPartAttributes(tag, part) || !in.emptyContent(tag))
        return false;
    out = std::move(part);
    return true;
}

bool readTransactionRequest(Reader& in, const StartTag& tag, std::optional<Document::TransactionRequest>& out) {
    Document::TransactionRequest request;
    if (!readPartAttributes(tag, request) || !readSequence(in, tag, {"Data"}, [&](std::size_t, const StartTag& child) {
            return readData(in, child, request.data);
        }))
        return false;
    out = std::move(request);
    return true;
}

bool readTransactionResponse(Reader& in, const StartTag& tag, std::optional<Document::TransactionResponse>& out) {
    Document::TransactionResponse response;
    if (!readPartAttributes(tag, response) ||
        !readSequence(in, tag, {"Data", "Status"}, [&](std::size_t index, const StartTag& child) {
            return index == 0 ? readData(in, child, response.data) : readStatus(in, child, response.status);
        }))
        return false;
    out = std::move(response);
    return true;
}

// The root's parts, in any order, each at most once.
bool readParts(Reader& in, const StartTag& root, Document& document) {
    if (root.empty)
        return true;
    // One bit for each part already read, bit 0 for ConnectRequest up to bit 6 for Abort.
    unsigned seen = 0;
    for (;;) {
        switch (in.next()) {
        case Reader::Next::End:
            return in.endTag(root.name);
        case Reader::Next::Other:
            return false;
        case Reader::Next::Child:
            break;
        }
        StartTag tag;
        if (!in.startTag(tag))
            return false;
        static constexpr std::string_view kParts[] = {"ConnectRequest",      "ConnectResponse",    "DisconnectRequest",
                                                      "DisconnectResponse",  "TransactionRequest", "TransactionResponse",
                                                      "Abort"};
        // The position in kParts is both the bit in seen and the case below, so a name moved or
        // added there needs its case changed as well.
        std::size_t part = 0;
        while (part < std::size(kParts) && kParts[part] != tag.name)
            ++part;
        if (part == std::size(kParts) || (seen & (1u << part)) != 0)
            return false;
        seen |= 1u << part;
        bool read = false;
        switch (part) {
        case 0:
            read = readConnectRequest(in, tag, document.connectRequest);
            break;
        case 1:
            read = readConnectResponse(in, tag, document.connectResponse);
            break;
        case 2:
            read = readReferenced(in, tag, document.disconnectRequest);
            break;
        case 3:
            read = readReferenced(in, tag, document.disconnectResponse);
            break;
        case 4:
            read = readTransactionRequest(in, tag, document.transactionRequest);
            break;
        case 5:
            read = readTransactionResponse(in, tag, document.transactionResponse);
            break;
        default:
            // Abort, the one name left. The flag is set even when read is false, but the caller
            // then drops the document.
            read = tag.count == 0 && in.emptyContent(tag);
            document.abort = true;
            break;
        }
        if (!read)
            return false;
    }
}

} // namespace

std::optional<HARTCommDocument> readHartCommDocument(std::string_view text) {
    Reader in(text);
    StartTag root;
    // The root must declare the namespace itself, without a prefix; for the elements below a
    // repeated declaration is optional.
    if (!in.prolog() || !in.startTag(root) || root.name != Document::kRootName || !root.declaresNamespace ||
        root.count != 0)
        return std::nullopt;
    Document document;
    // The parts end with the root's end tag, so the check for leftover text has to come after
    // them.
    if (!readParts(in, root, document) || !in.epilog())
        return std::nullopt;
    return document;
}

} // namespace fdt::detail
