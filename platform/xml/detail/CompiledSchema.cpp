#include "xml/detail/CompiledSchema.h"

#include "xml/detail/SafeParser.h"
#include "xml/detail/Tree.h"

#include "com/Error.h"
#include "os/Files.h"

#include <libxml/uri.h>

#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace xml::detail {

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The files without their state: a set of sources compiled once is not looked at again.
std::string filesKey(const CompiledSchema::Sources& sources) {
    std::string key;
    for (const auto& [ns, file] : sources)
        key += ns + '\t' + file.string() + '\n';
    return key;
}

// The compiled schemas of the process, by their files: the schemas of a process are found and
// compiled once, however many instances ask for them.
struct CompiledSchemas {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<CompiledSchema>> byFiles;
};

CompiledSchemas& compiledSchemas() {
    static CompiledSchemas schemas;
    return schemas;
}

constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool isXsd(xmlNodePtr element, std::string_view name) {
    return element->ns && view(element->ns->href) == kXsdNamespace && view(element->name) == name;
}

bool hasAttribute(xmlNodePtr element, const char* name) {
    return xmlHasNsProp(element, reinterpret_cast<const xmlChar*>(name), nullptr) != nullptr;
}

// The local file that a schema document's include, import or redefine names, resolved against
// the document's own location as the schema compiler resolves it; nothing when it names none.
std::optional<std::filesystem::path> referencedFile(const std::filesystem::path& from, xmlNodePtr reference) {
    xmlChar* location = xmlGetNoNsProp(reference, reinterpret_cast<const xmlChar*>("schemaLocation"));
    if (location == nullptr)
        return std::nullopt;
    xmlChar* base = xmlPathToURI(reinterpret_cast<const xmlChar*>(from.c_str()));
    xmlChar* built = xmlBuildURI(location, base);
    xmlFree(base);
    xmlFree(location);
    std::optional<std::filesystem::path> file;
    if (xmlURIPtr uri = built ? xmlParseURI(reinterpret_cast<const char*>(built)) : nullptr) {
        const bool local = (uri->scheme == nullptr || std::string_view(uri->scheme) == "file") &&
                           (uri->server == nullptr || *uri->server == 0);
        if (local && uri->path && uri->path[0] == '/')
            file = std::filesystem::path(uri->path).lexically_normal();
        xmlFreeURI(uri);
    }
    xmlFree(built);
    return file;
}

// Notes what one schema element and those below it tell: whether one gives an attribute a default
// or a fixed value (or changes the base that references resolve against, which is not followed),
// and the files that are included, imported or redefined.
void survey(xmlNodePtr element, const std::filesystem::path& file, bool& gives,
            std::vector<std::filesystem::path>& referenced) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (a->ns && view(a->ns->href) == kXmlNamespace && view(a->name) == "base")
            gives = true;
    if (isXsd(element, "attribute") && (hasAttribute(element, "default") || hasAttribute(element, "fixed")))
        gives = true;
    if (isXsd(element, "include") || isXsd(element, "import") || isXsd(element, "redefine") ||
        isXsd(element, "override")) {
        if (auto found = referencedFile(file, element))
            referenced.push_back(std::move(*found));
        else
            gives = true;
    }
    for (xmlNodePtr c = element->children; c && !gives; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            survey(c, file, gives, referenced);
}

// Whether the schema file, or one it includes, imports or redefines, gives an attribute a default
// or a fixed value: only then can validation add an attribute to a document. A file that cannot
// be read or followed counts as one that does.
bool givesAttributeValues(const std::filesystem::path& file, std::set<std::filesystem::path>& seen,
                          SafeParser::SchemaFileScope& files) {
    if (!seen.insert(file).second)
        return false;
    const std::string* bytes = files.read(file);
    if (bytes == nullptr)
        return true;
    SafeParser::Outcome parsed = SafeParser::parseFileBytes(*bytes, file.string());
    if (parsed.doc == nullptr)
        return true;
    bool gives = false;
    std::vector<std::filesystem::path> referenced;
    if (xmlNodePtr root = xmlDocGetRootElement(parsed.doc))
        survey(root, file, gives, referenced);
    xmlFreeDoc(parsed.doc);
    for (const auto& next : referenced)
        gives = gives || givesAttributeValues(next, seen, files);
    return gives;
}

} // namespace

std::optional<std::string> fileState(const std::filesystem::path& file) {
    const auto stamp = os::fileStamp(file);
    if (!stamp)
        return std::nullopt;
    return fileState(*stamp);
}

std::string fileState(const os::FileStamp& stamp) {
    return std::to_string(stamp.written) + '\t' + std::to_string(stamp.size);
}

CompiledSchema::~CompiledSchema() { xmlSchemaFree(schema_); }

std::shared_ptr<CompiledSchema> CompiledSchema::obtain(const Sources& sources, std::string& error) {
    const std::string files = filesKey(sources);
    auto& compiled = compiledSchemas();
    std::lock_guard lock(compiled.mutex);
    if (auto found = compiled.byFiles.find(files); found != compiled.byFiles.end())
        return found->second;
    auto schema = compile(sources, error);
    if (schema)
        compiled.byFiles.emplace(files, schema);
    return schema;
}

void CompiledSchema::forgetAll() {
    auto& compiled = compiledSchemas();
    std::lock_guard lock(compiled.mutex);
    compiled.byFiles.clear();
}

std::shared_ptr<CompiledSchema> CompiledSchema::compile(const Sources& sources, std::string& error) {
    // One schema that imports each source, so a document may use several namespaces.
    std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    for (const auto& [ns, file] : sources) {
        xmlChar* uri = xmlPathToURI(reinterpret_cast<const xmlChar*>(file.c_str()));
        text += "<xs:import namespace=\"" + escaped(ns) + "\" schemaLocation=\"" +
                escaped(reinterpret_cast<const char*>(uri)) + "\"/>";
        xmlFree(uri);
    }
    text += "</xs:schema>";

    SafeParser::SchemaFileScope localFiles;
    ErrorCollector errors(true);
    xmlSchemaParserCtxtPtr context = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    xmlSchemaSetParserStructuredErrors(context, &ErrorCollector::handler, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    xmlSchemaFreeParserCtxt(context);
    if (schema == nullptr || errors.failed()) {
        if (schema)
            xmlSchemaFree(schema);
        // A schema file that could not be read (missing, a folder, not permitted) is the cause,
        // whatever libxml2 made of its absence.
        error = !localFiles.firstFailure().empty() ? localFiles.firstFailure()
                : errors.failed()                 ? errors.firstError()
                                                  : "The schema could not be compiled.";
        return nullptr;
    }
    std::set<std::filesystem::path> seen;
    bool addsAttributes = false;
    for (const auto& source : sources)
        addsAttributes = addsAttributes || givesAttributeValues(source.second, seen, localFiles);
    return std::make_shared<CompiledSchema>(schema, addsAttributes);
}

std::string CompiledSchema::validate(xmlDocPtr doc) const { return run(doc, nullptr); }

std::string CompiledSchema::validate(xmlNodePtr element) const { return run(nullptr, element); }

std::string CompiledSchema::run(xmlDocPtr doc, xmlNodePtr element) const {
    ErrorCollector errors;
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema_);
    xmlSchemaSetValidOptions(context, XML_SCHEMA_VAL_VC_I_CREATE);
    xmlSchemaSetValidStructuredErrors(context, &ErrorCollector::handler, &errors);
    const int result = doc ? xmlSchemaValidateDoc(context, doc) : xmlSchemaValidateOneElement(context, element);
    xmlSchemaFreeValidCtxt(context);
    if (result == 0 && !errors.failed())
        return {};
    return errors.failed() ? errors.firstError() : "The document does not conform to its schema.";
}

} // namespace xml::detail
