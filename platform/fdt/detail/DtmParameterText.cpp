/*
 * Writes a DTM parameter document straight into a string as XML, without building a tree. The
 * write functions walk the objects from the data set down and drive one ElementText, whose stack
 * of open elements decides line breaks, indents and how each element is closed. For each element
 * the order is open, attributes, children, close; an attribute written after a child would land
 * outside its start tag. Names, order and omitted values follow the StoreElement methods of Value,
 * Variant and VersionInformation, so both sides have to change together.
 */
#include "fdt/detail/DtmParameterText.h"

#include "fdt/DtmParameterDocument.h"
#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

#include "com/Strings.h"
#include "xml/AttributeText.h"
#include "xml/Base64.h"
#include "xml/TypedValue.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace fdt::detail {

namespace {

// A name of the document as the text writer puts it in, made when compiled: an element's
// "<name" and "</name>", an attribute's ' name="'. Each piece goes into the text in one append.
template <std::size_t N>
struct Name {
    // N counts the terminating null, so "tag" has N = 4. The longest pieces, the closing tag and
    // the attribute start, then take 6 characters each, which is N + 2.
    std::array<char, N + 2> element{};
    std::array<char, N + 2> closing{};
    std::array<char, N + 2> attribute{};

    // Lets a string literal serve as a template argument, as in text<"tag">. For that the arrays
    // have to stay public members.
    consteval Name(const char (&name)[N]) {
        element[0] = '<';
        closing[0] = '<';
        closing[1] = '/';
        attribute[0] = ' ';
        // Stops before the terminating null: for "tag", i runs from 0 to 2.
        for (std::size_t i = 0; i + 1 < N; ++i) {
            element[i + 1] = name[i];
            closing[i + 2] = name[i];
            attribute[i + 1] = name[i];
        }
        // For "tag" the bracket goes to index 5, the equals sign to 4 and the quote to 5, right
        // behind the copied letters.
        closing[N + 1] = '>';
        attribute[N] = '=';
        attribute[N + 1] = '"';
    }
    // Only N characters, "<tag" for "tag"; the last two places of the array stay unused.
    std::string_view start() const { return {element.data(), N}; }
    std::string_view end() const { return {closing.data(), N + 2}; }
    std::string_view assignment() const { return {attribute.data(), N + 2}; }
};

// Elements as the tree's writer writes them once formatted: attributes in the order set, values
// rendered as the typed-value table renders them; an element without children closed at once;
// each child on a line of its own behind the indent of its parent's depth (none at the root's),
// and a closing tag behind the indent of the depth above.
class ElementText {
public:
    explicit ElementText(std::string& out) : m_out(out) {}

    template <Name name>
    void open() {
        // A start tag is left without its ">" until the first child arrives, because only then is
        // it known that the element does not end in "/>".
        if (!m_open.empty()) {
            Open& parent = m_open.back();
            // The tabs are one fewer than the elements already open: DataSet below FDT gets none,
            // fdt:DtmDeviceType below DataSet gets one.
            lineBreak(m_open.size() - 1, !parent.hasChildren);
            // Has to happen before the push_back below, which may move the stack's items and leave
            // the parent reference dangling.
            parent.hasChildren = true;
        }
        m_out += name.start();
        // The stored closing tag is only a view. It stays valid because a template argument object
        // lives as long as the program.
        m_open.push_back({name.end(), false});
    }
    void close() {
        // Needs an open element, so each close has to pair with an open. The entry is copied
        // because pop_back destroys it.
        const Open element = m_open.back();
        m_open.pop_back();
        if (!element.hasChildren) {
            m_out += "/>";
            return;
        }
        // With the element popped, the count of its ancestors gives the same tabs as when it was
        // opened. Its start tag was already ended by the first child.
        lineBreak(m_open.empty() ? 0 : m_open.size() - 1, false);
        m_out += element.closing;
    }

    template <Name name>
    void text(std::string_view value) {
        m_out += name.assignment();
        xml::appendAttributeText(m_out, value);
        m_out += '"';
    }
    template <Name name>
    void flag(bool value) {
        m_out += name.assignment();
        // The digit and the closing quote go in as one piece of two characters.
        m_out.append(value ? "1\"" : "0\"", 2);
    }
    template <Name name>
    void integer(std::int32_t value) {
        // The longest value, "-2147483648", takes 11 characters, so the conversion always fits and
        // its error code needs no check. One place is held back for the closing quote.
        char buffer[16];
        auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
        *written++ = '"';
        m_out += name.assignment();
        m_out.append(buffer, written);
    }
    template <Name name>
    void floating(double value) {
        text<name>(xml::floatingText(value));
    }
    template <Name name>
    void time(const com::Date& value) {
        text<name>(value.toIso8601Millis());
    }
    template <Name name>
    void bytes(const std::vector<std::uint8_t>& value) {
        text<name>(xml::base64Encode(value));
    }

private:
    struct Open {
        std::string_view closing;
        bool hasChildren;
    };

    // CR LF and the indent, behind the ">" that ends the parent's start tag when this is its
    // first child; in one piece while the depth allows.
    void lineBreak(std::size_t tabs, bool endStartTag) {
        static constexpr std::string_view kBreaks = ">\r\n\t\t\t\t\t\t\t\t\t\t\t\t";
        const std::size_t skipped = endStartTag ? 0 : 1;
        // With two tabs, a first child takes 5 characters from the start of the literal, and a
        // later child or a closing tag takes 4, skipping the ">".
        if (tabs + 3 <= kBreaks.size()) {
            m_out.append(kBreaks.data() + skipped, tabs + 3 - skipped);
            return;
        }
        // Deeper than the literal reaches, the break comes from it and the tabs are appended
        // separately.
        m_out.append(kBreaks.data() + skipped, 3 - skipped);
        m_out.append(tabs, '\t');
    }

    std::string& m_out;
    std::vector<Open> m_open;
};

void writeVersionInformation(ElementText& out, const VersionInformation& information) {
    out.open<"fdt:VersionInformation">();
    out.flag<"fdt:supported">(information.supported());
    out.flag<"fdt:obsolete">(information.obsolete());
    out.text<"fdt:name">(information.name());
    if (!information.vendor().empty())
        out.text<"fdt:vendor">(information.vendor());
    out.text<"fdt:version">(information.version());
    if (!information.date().isZero())
        out.time<"fdt:date">(information.date());
    out.close();
}

void writeProtocol(ElementText& out, const Protocol& protocol) {
    out.open<"fdt:Protocol">();
    out.text<"fdt:protocolId">(protocol.protocolId());
    // Null items are skipped here and in the other lists; the list itself has to exist.
    for (const auto& subProtocol : *protocol.SubProtocols()) {
        if (!subProtocol)
            continue;
        out.open<"fdt:SubProtocol">();
        out.floating<"fdt:number">(subProtocol->number());
        out.close();
    }
    out.close();
}

void writeDeviceType(ElementText& out, const DtmDeviceType& type) {
    out.open<"fdt:DtmDeviceType">();
    // Tested for presence, not for content, so a node id that is present but empty is still
    // written, unlike the empty name below.
    if (type.nodeId())
        out.text<"fdt:nodeId">(*type.nodeId());
    out.flag<"fdt:supported">(type.supported());
    out.flag<"fdt:obsolete">(type.obsolete());
    out.integer<"fdt:manufacturerId">(type.manufacturerId());
    out.integer<"fdt:deviceTypeId">(type.deviceTypeId());
    if (!type.name().empty())
        out.text<"fdt:name">(type.name());
    if (const auto information = type.VersionInformation())
        writeVersionInformation(out, *information);
    // A list of items that are all nothing still writes its element, empty.
    if (const auto& languages = *type.SupportedLanguages(); languages.Count() > 0) {
        out.open<"fdt:SupportedLanguages">();
        for (const auto& language : languages) {
            if (!language)
                continue;
            out.open<"fdt:Language">();
            out.integer<"fdt:languageId">(language->languageId());
            out.close();
        }
        out.close();
    }
    // As with the languages, the count includes null items: a list of two nulls gives an empty
    // fdt:Protocols element.
    if (const auto& protocols = *type.Protocols(); protocols.Count() > 0) {
        out.open<"fdt:Protocols">();
        for (const auto& protocol : protocols)
            if (protocol)
                writeProtocol(out, *protocol);
        out.close();
    }
    out.close();
}

void writeVariant(ElementText& out, const Variant& variant) {
    out.open<"fdt:Variant">();
    if (variant.dataType() != fdt_dataType_Ndef)
        out.text<"fdt:dataType">(DataTypeToText(variant.dataType()));
    if (variant.byteLength() != 0)
        out.integer<"fdt:byteLength">(variant.byteLength());
    // At most one getter answers an object, so the order of these tests does not change the
    // output. With none held, the element has attributes at most.
    if (const auto number = variant.NumberData()) {
        out.open<"fdt:NumberData">();
        out.floating<"fdt:number">(number->number());
        out.close();
    } else if (const auto text = variant.StringData()) {
        out.open<"fdt:StringData">();
        out.text<"fdt:string">(text->text());
        out.close();
    } else if (const auto time = variant.TimeData()) {
        out.open<"fdt:TimeData">();
        out.time<"fdt:time">(time->time());
        out.close();
    } else if (const auto binary = variant.BinaryData()) {
        out.open<"fdt:BinaryData">();
        out.bytes<"fdt:binary">(binary->binary());
        out.close();
    }
    out.close();
}

void writeVariable(ElementText& out, const DtmVariable& variable) {
    out.open<"fdt:DtmVariable">();
    out.text<"fdt:name">(variable.name());
    if (!variable.descriptor().empty())
        out.text<"fdt:descriptor">(variable.descriptor());
    // Index 0 is left out here, while the enumerator entries below write theirs whatever its
    // value.
    if (variable.index() != 0)
        out.integer<"fdt:index">(variable.index());
    if (const auto value = variable.Value()) {
        out.open<"fdt:Value">();
        out.flag<"fdt:readAccess">(value->readAccess());
        out.flag<"fdt:writeAccess">(value->writeAccess());
        if (const auto variant = value->XML_Variant())
            writeVariant(out, *variant);
        out.close();
    }
    // A null answer and an empty list both leave the element out.
    if (const auto* status = variable.statusInformationIfMade(); status && status->Count() > 0) {
        out.open<"fdt:StatusInformation">();
        for (const auto& entry : *status) {
            if (!entry)
                continue;
            out.open<"fdt:EnumeratorEntry">();
            out.integer<"fdt:index">(entry->index());
            out.text<"fdt:name">(entry->name());
            if (!entry->descriptor().empty())
                out.text<"fdt:descriptor">(entry->descriptor());
            out.close();
        }
        out.close();
    }
    out.close();
}

void writeParameter(ElementText& out, const DtmParameter& parameter) {
    // From here on, names without the "fdt:" prefix fall under the default namespace declared on
    // the root; the variables inside return to the prefix.
    out.open<"DtmParameter">();
    out.text<"tag">(parameter.tag());
    out.flag<"readAccess">(parameter.readAccess());
    out.flag<"writeAccess">(parameter.writeAccess());
    if (const auto variables = parameter.Variables()) {
        out.open<"Variables">();
        if (!variables->name().empty())
            out.text<"name">(variables->name());
        // Asking for the variables runs a deferred maker, so a list nobody has read yet is made at
        // this point. A failure raised there leaves the text unfinished.
        for (const auto& variable : *variables->DtmVariables())
            if (variable)
                writeVariable(out, *variable);
        out.close();
    }
    if (const auto address = parameter.BusAddress()) {
        out.open<"BusAddress">();
        out.open<"HARTAddress">();
        out.integer<"pollingAddress">(address->pollingAddress());
        out.flag<"readAccess">(address->readAccess());
        out.flag<"writeAccess">(address->writeAccess());
        // Closes HARTAddress first, then BusAddress.
        out.close();
        out.close();
    }
    out.close();
}

} // namespace

void writeDataSetText(const DtmParameterDocument& document, std::string_view declaration, std::string& text) {
    // The text is appended to, not replaced, so the caller has to pass an empty string for the
    // declaration to come first.
    text += "<?xml ";
    text += declaration;
    text += "?>\r\n";
    // Name takes only literals, not the const char pointers of the constants, so the two names are
    // repeated below. This check stops the build when they drift apart.
    static_assert(std::string_view(kRootElement) == "FDT" && std::string_view(DtmParameterDocument::kElement) == "DataSet");
    ElementText out(text);
    out.open<"FDT">();
    out.text<"xmlns">(com::concat({"x-schema:", DtmParameterDocument::kSchema}));
    out.open<"DataSet">();
    // Declared on DataSet, the prefix covers all the "fdt:" elements and attributes written inside
    // it.
    out.text<"xmlns:fdt">(io::kFdtNamespace);
    out.integer<"dataSetState">(document.dataSetState());
    out.integer<"storageState">(document.storageState());
    if (const auto type = document.DtmDeviceType())
        writeDeviceType(out, *type);
    if (const auto parameter = document.DtmParameter())
        writeParameter(out, *parameter);
    out.close();
    out.close();
    text += "\r\n";
}

} // namespace fdt::detail
