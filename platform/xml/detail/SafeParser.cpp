#include "xml/detail/SafeParser.h"

#include "xml/detail/TreeBuilder.h"

#include "com/Error.h"
#include "com/TextEncodings.h"
#include "xml/PlainText.h"
#include "os/Files.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace xml::detail {

namespace {

// What the external entity loader lets through on this thread.
enum LoaderMode { PassThrough = 0, RefuseAll = 1, LocalFilesOnly = 2 };
thread_local int loaderMode = PassThrough;
xmlExternalEntityLoader defaultLoader = nullptr;

bool isLocalFile(const char* url) {
    std::string_view text(url);
    if (text.starts_with("file://"))
        return true;
    return text.find("://") == std::string_view::npos && !text.starts_with("ftp:") && !text.starts_with("http:");
}

// The scope of the schema compile running on this thread.
thread_local SafeParser::SchemaFileScope* schemaFiles = nullptr;

// The local path an absolute file URL or path names, as libxml2 opens it: as written, else
// unescaped; nothing for any other form (which libxml2's own loader then reads).
std::vector<std::filesystem::path> localPathsOf(std::string_view url) {
    if (url.starts_with("file://localhost/"))
        url.remove_prefix(16);
    else if (url.starts_with("file:///"))
        url.remove_prefix(7);
    if (!url.starts_with('/'))
        return {};
    std::vector<std::filesystem::path> paths{std::filesystem::path(url)};
    const std::string written(url);
    if (char* unescaped = xmlURIUnescapeString(written.c_str(), 0, nullptr)) {
        if (written != unescaped)
            paths.emplace_back(unescaped);
        xmlFree(unescaped);
    }
    return paths;
}

// A schema file the compiler asks for, from the bytes the scope read: the same input libxml2's
// own loader makes (named and placed as it names and places it), without its several looks at
// the file.
xmlParserInputPtr schemaFileInput(const char* url, xmlParserCtxtPtr context) {
    if (schemaFiles == nullptr || context == nullptr)
        return nullptr;
    const std::string* bytes = nullptr;
    for (const auto& path : localPathsOf(url))
        if ((bytes = schemaFiles->read(path)))
            break;
    if (bytes == nullptr || bytes->size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(bytes->data(), static_cast<int>(bytes->size()), XML_CHAR_ENCODING_NONE);
    if (buffer == nullptr)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
    if (input == nullptr) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    input->filename = reinterpret_cast<char*>(xmlCanonicPath(reinterpret_cast<const xmlChar*>(url)));
    char* directory = xmlParserGetDirectory(url);
    input->directory = directory;
    if (context->directory == nullptr && directory != nullptr)
        context->directory = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(directory)));
    return input;
}

xmlParserInputPtr guardedLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (loaderMode == LocalFilesOnly && url && isLocalFile(url)) {
        if (xmlParserInputPtr input = schemaFileInput(url, context))
            return input;
        return defaultLoader(url, id, context);
    }
    if (loaderMode == PassThrough)
        return defaultLoader(url, id, context);
    return nullptr;
}

void installLoader() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(guardedLoader);
    });
}

class LoaderModeScope {
public:
    explicit LoaderModeScope(int mode) : previous_(loaderMode) {
        installLoader();
        loaderMode = mode;
    }
    ~LoaderModeScope() { loaderMode = previous_; }

private:
    int previous_;
};

// Parse options, chosen here and nowhere else: no network access, no entity substitution
// (which would read external entities), no DTD loading, defaulting or validation, no
// XInclude, the standard size limits; line numbers beyond 65535 kept for messages. Short
// texts (attribute values mostly) are held inside their node instead of in an allocation of
// their own; the libxml2 calls that change or free text content all allow for that.
constexpr int kSafeOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

constexpr std::string_view kDocumentTypeRefused =
    "A document type declaration (<!DOCTYPE ...>) is not allowed: the entities it declares could make a small "
    "document expand without bound.";

struct MemoryReader {
    const char* next;
    const char* end;

    static int read(void* context, char* buffer, int length) {
        auto* self = static_cast<MemoryReader*>(context);
        const auto count = std::min<std::ptrdiff_t>(length, self->end - self->next);
        std::memcpy(buffer, self->next, static_cast<std::size_t>(count));
        self->next += count;
        return static_cast<int>(count);
    }
};

// Called by the parser where a document type declaration starts; the parse's error collector
// is in the context's _private.
void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ErrorCollector*>(parser->_private)->fail(parser->input ? parser->input->line : 0, kDocumentTypeRefused);
    xmlStopParser(parser);
}

// libxml2's limits on what one document holds, said in the system's words: the library's own name
// its internals ("NCName", "AttValue") or an option of its own ("use XML_PARSE_HUGE option") that
// no user can set. Found by the start of the library's message.
struct LimitText {
    std::string_view libraryStart;
    std::string ours;
};

const std::vector<LimitText>& limitTexts() {
    static const std::vector<LimitText> texts = [] {
        const std::string text = std::to_string(XML_MAX_TEXT_LENGTH) + " bytes, the most ";
        return std::vector<LimitText>{
            // The library counts the levels below the first element.
            {"Excessive depth in document", "Elements are nested more than " + std::to_string(xmlParserMaxDepth + 1) +
                                                " levels deep, the most a document may nest."},
            {"Name too long", "A name is longer than " + std::to_string(XML_MAX_NAME_LENGTH) +
                                  " bytes, the most a name may be."},
            {"AttValue length too long", "An attribute value is longer than " + text + "a value may be."},
            // What the library holds at once to read one piece (a text, a value, a comment).
            {"internal error: Huge input lookup", "A part of the document is longer than " + text + "a part may be."},
            {"Comment too big", "A comment is longer than " + text + "a comment may be."},
            {"CData section too big", "A CDATA section is longer than " + text + "a section may be."},
            // The tree builder's own limit on one text, named by the library's internal function.
            {"xmlSAX2Characters: huge text node", "A text is longer than " + text + "a text may be."},
            {"xmlSAX2", "Out of memory while parsing."},
            {"Input is not proper UTF-8", "The document holds a byte that is not UTF-8, though it declares UTF-8 "
                                          "(or no encoding, which means UTF-8)."},
        };
    }();
    return texts;
}

// The system's words for a limit of the library the message tells of; the message as it is else.
std::string_view inOwnWords(std::string_view message) {
    for (const LimitText& limit : limitTexts())
        if (message.starts_with(limit.libraryStart))
            return limit.ours;
    return message;
}

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Whether libxml2 reads the text as UTF-8 by itself, with nothing skipped: its first bytes are
// no byte order mark and no pattern of another encoding (UTF-16, UCS-4, an EBCDIC declaration).
// Such a text is read as it is; telling libxml2 "UTF-8" would put every byte through a
// conversion that changes none.
bool readsAsUtf8ByItself(std::string_view text) {
    const std::string_view head = text.substr(0, 4);
    return head.find('\0') == std::string_view::npos && !head.starts_with("\xEF\xBB\xBF") &&
           !head.starts_with("\xFE\xFF") && !head.starts_with("\xFF\xFE") && head != "\x4C\x6F\xA7\x94";
}

// The first bytes tell a document's encoding as libxml2 tells it: the width of its code units
// and their byte order. utf8: the bytes are read as UTF-8 whatever they start with.
struct UnitForm {
    std::size_t width = 1;
    bool bigEndian = false;

    UnitForm(std::string_view bytes, bool utf8) {
        const std::string_view head = utf8 ? std::string_view() : bytes.substr(0, 4);
        if (head == std::string_view("\x00\x00\xFE\xFF", 4) || head == std::string_view("\x00\x00\x00\x3C", 4)) {
            width = 4;
            bigEndian = true;
        } else if (head == std::string_view("\xFF\xFE\x00\x00", 4) || head == std::string_view("\x3C\x00\x00\x00", 4)) {
            width = 4;
        } else if (head.starts_with("\xFE\xFF") || head.starts_with(std::string_view("\x00\x3C", 2))) {
            width = 2;
            bigEndian = true;
        } else if (head.starts_with("\xFF\xFE") || head.starts_with(std::string_view("\x3C\x00", 2))) {
            width = 2;
        }
    }
};

// The characters of a document's markup as code units of its encoding's width: the markup is
// ASCII, so a unit is found by its value whatever the encoding (UTF-16, UCS-4).
class WideUnits {
public:
    WideUnits(std::string_view bytes, UnitForm form)
        : m_bytes(bytes), m_width(form.width), m_bigEndian(form.bigEndian), m_count(bytes.size() / form.width) {}

    std::size_t count() const { return m_count; }
    uint32_t operator[](std::size_t at) const {
        uint32_t unit = 0;
        const auto* first = reinterpret_cast<const unsigned char*>(m_bytes.data()) + at * m_width;
        for (std::size_t i = 0; i < m_width; ++i)
            unit |= static_cast<uint32_t>(first[i]) << (8 * (m_bigEndian ? m_width - 1 - i : i));
        return unit;
    }
    // Whether the ASCII text stands at the unit.
    bool startsWith(std::size_t at, std::string_view text) const {
        if (at + text.size() > m_count)
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((*this)[at + i] != static_cast<unsigned char>(text[i]))
                return false;
        return true;
    }
    // The first unit of the value at or after the unit; the count when there is none.
    std::size_t find(uint32_t value, std::size_t at) const {
        for (; at < m_count; ++at)
            if ((*this)[at] == value)
                return at;
        return m_count;
    }
    // The unit just past the first end text at or after the unit; the count when there is none.
    std::size_t past(std::size_t at, std::string_view end) const {
        for (; at < m_count; ++at)
            if (startsWith(at, end))
                return at + end.size();
        return m_count;
    }
    std::size_t newlinesBefore(std::size_t at) const {
        std::size_t lines = 0;
        for (std::size_t i = 0; i < at; ++i)
            lines += (*this)[i] == '\n';
        return lines;
    }

private:
    std::string_view m_bytes;
    std::size_t m_width;
    bool m_bigEndian;
    std::size_t m_count;
};

// The same for the one-byte encodings (UTF-8 and the others libxml2 reads byte by byte): the
// bytes themselves, searched with the library's block searches.
class ByteUnits {
public:
    explicit ByteUnits(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t count() const { return m_bytes.size(); }
    uint32_t operator[](std::size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
    bool startsWith(std::size_t at, std::string_view text) const { return m_bytes.substr(at).starts_with(text); }
    std::size_t find(uint32_t value, std::size_t at) const {
        const std::size_t found = m_bytes.find(static_cast<char>(value), at);
        return found == std::string_view::npos ? m_bytes.size() : found;
    }
    std::size_t past(std::size_t at, std::string_view end) const {
        const std::size_t found = m_bytes.find(end, at);
        return found == std::string_view::npos ? m_bytes.size() : found + end.size();
    }
    std::size_t newlinesBefore(std::size_t at) const {
        return static_cast<std::size_t>(std::count(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

private:
    std::string_view m_bytes;
};

// The line of the first element with more attributes than the bound, in one pass that allocates
// nothing: text is skipped to the next "<" at once; comments, CDATA sections and processing
// instructions are skipped; a start tag's attributes are its "=" outside quoted values. Lines
// are counted only for the message. Nothing when every element stays within the bound; a
// document type declaration ends the look, as the parse stops there.
template <class Units>
std::optional<long> lineOfTooManyAttributes(const Units& units, std::size_t most) {
    const std::size_t count = units.count();
    std::size_t at = 0;
    while ((at = units.find('<', at)) < count) {
        if (units.startsWith(at, "<!--")) {
            at = units.past(at, "-->");
        } else if (units.startsWith(at, "<![CDATA[")) {
            at = units.past(at, "]]>");
        } else if (units.startsWith(at, "<?")) {
            at = units.past(at, "?>");
        } else if (units.startsWith(at, "<!")) {
            return std::nullopt;
        } else {
            // A start or end tag, to its ">" outside quoted values.
            std::size_t attributes = 0;
            uint32_t quote = 0;
            for (++at; at < count; ++at) {
                const uint32_t c = units[at];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=' && ++attributes > most) {
                    return static_cast<long>(units.newlinesBefore(at)) + 1;
                } else if (c == '>') {
                    ++at;
                    break;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<long> lineOfTooManyAttributes(std::string_view bytes, bool utf8, std::size_t most) {
    const UnitForm form(bytes, utf8);
    if (form.width == 1)
        return lineOfTooManyAttributes(ByteUnits(bytes), most);
    return lineOfTooManyAttributes(WideUnits(bytes, form), most);
}

} // namespace

std::string SafeParser::beyondBounds(std::string_view bytes, const char* url, bool utf8) {
    if (bytes.size() > kMostBytes)
        return (url ? "The file '" + std::string(url) + "'" : std::string("The document")) + " is larger than " +
               std::to_string(kMostBytes / (1024 * 1024)) + " MB, the most a document may be.";
    if (const auto line = lineOfTooManyAttributes(bytes, utf8, kMostAttributes))
        return "Line " + std::to_string(*line) + ": An element" + (url ? " of '" + std::string(url) + "'" : std::string()) +
               " has more than " + std::to_string(kMostAttributes) + " attributes, the most an element may have.";
    return {};
}

ErrorCollector::ErrorCollector(bool namingFiles)
    : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext), namingFiles_(namingFiles) {
    xmlSetStructuredErrorFunc(this, &ErrorCollector::handler);
}

ErrorCollector::~ErrorCollector() { xmlSetStructuredErrorFunc(previousContext_, previousHandler_); }

void ErrorCollector::handler(void* collector, xmlErrorPtr error) {
    if (error == nullptr || error->level < XML_ERR_ERROR)
        return;
    const std::string message = trimmed(error->message);
    auto* self = static_cast<ErrorCollector*>(collector);
    self->fail(error->line, message.empty() ? "The document is not well-formed." : inOwnWords(message),
               self->namingFiles_ && error->file ? std::string_view(error->file) : std::string_view());
}

void ErrorCollector::fail(long line, std::string_view message, std::string_view file) {
    if (failed_)
        return;
    failed_ = true;
    const std::string number = std::to_string(line);
    if (!file.empty())
        first_ = "'" + std::string(file) + "'" + (line > 0 ? " line " + number : std::string()) + ": ";
    else if (line > 0)
        first_ = "Line " + number + ": ";
    first_ += message;
}

SafeParser::Outcome SafeParser::parseText(std::string_view text, TreeBuilder* builder) {
    // A document written as its declaration of ISO-8859-1 says is read so: one marked so, and one
    // whose bytes are no UTF-8. Only an unmarked one of UTF-8 bytes is an older build's, read as
    // the UTF-8 it is.
    if (isLatin1Name(declaredEncoding(text)) && (isMarkedAsDeclared(text) || !com::isValidUtf8(text)))
        return parse(text, nullptr, "ISO-8859-1", kSafeOptions | XML_PARSE_IGNORE_ENC, builder);
    return parse(text, nullptr, readsAsUtf8ByItself(text) ? nullptr : "UTF-8", kSafeOptions | XML_PARSE_IGNORE_ENC,
                 builder);
}

SafeParser::Outcome SafeParser::parseFileBytes(std::string_view bytes, const std::string& url, TreeBuilder* builder) {
    // A file that holds UTF-8 under a declaration of ISO-8859-1, as stored data sets and exports
    // were written by older builds, keeps its texts; one written as declared carries the mark.
    if (isLatin1Name(declaredEncoding(bytes)) && !isMarkedAsDeclared(bytes) && com::isValidUtf8(bytes))
        return parse(bytes, url.c_str(), "UTF-8", kSafeOptions | XML_PARSE_IGNORE_ENC, builder);
    return parse(bytes, url.c_str(), nullptr, kSafeOptions, builder);
}

SafeParser::Outcome SafeParser::parse(std::string_view bytes, const char* url, const char* encoding, int options,
                                      TreeBuilder* builder) {
    Outcome outcome;
    outcome.error = beyondBounds(bytes, url, (options & XML_PARSE_IGNORE_ENC) != 0);
    if (!outcome.error.empty())
        return outcome;
    LoaderModeScope refuse(RefuseAll);
    ErrorCollector errors;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        outcome.error = "Out of memory while parsing.";
        return outcome;
    }
    if (builder)
        builder->attach(context);
    // Stopped at the declaration itself, before the internal subset is read.
    context->_private = &errors;
    context->sax->internalSubset = &refuseDocumentType;
    // Read from the caller's bytes as the parser goes, rather than from a copy of them all. An
    // encoding given here is set before any byte is read, so the UTF-8 byte order mark that
    // libxml2 would skip in bytes it already holds is skipped here.
    MemoryReader reader{bytes.data(), bytes.data() + bytes.size()};
    if (encoding && bytes.starts_with("\xEF\xBB\xBF"))
        reader.next += 3;
    xmlDocPtr doc = xmlCtxtReadIO(context, &MemoryReader::read, nullptr, &reader, url, encoding, options);
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);
    if (doc == nullptr || !wellFormed || errors.failed()) {
        if (doc)
            xmlFreeDoc(doc);
        outcome.error = errors.failed() ? errors.firstError() : "The document is not well-formed.";
        return outcome;
    }
    if (builder)
        builder->finish(doc);
    outcome.doc = doc;
    return outcome;
}

SafeParser::SchemaFileScope::SchemaFileScope() : previous_(loaderMode), outer_(schemaFiles) {
    installLoader();
    loaderMode = LocalFilesOnly;
    schemaFiles = this;
}

SafeParser::SchemaFileScope::~SchemaFileScope() {
    loaderMode = previous_;
    schemaFiles = outer_;
}

const std::string* SafeParser::SchemaFileScope::read(const std::filesystem::path& file) {
    auto [place, added] = files_.try_emplace(file.lexically_normal());
    if (added) {
        std::string bytes;
        const auto failure = com::trap([&] {
            os::requireReadable(file); // names the cause: a folder, no permission
            bytes = os::readFile(file);
        });
        if (!failure)
            place->second = std::move(bytes);
        else if (firstFailure_.empty())
            firstFailure_ = failure->description();
    }
    return place->second ? &*place->second : nullptr;
}

} // namespace xml::detail
