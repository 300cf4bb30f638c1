#include "xml/SchemaCache.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "xml/detail/CompiledSchema.h"
#include "xml/detail/DocState.h"
#include "xml/detail/SafeParser.h"
#include "xml/detail/Tree.h"
#include "xml/detail/TreeBuilder.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace xml {

using namespace detail;

namespace {

constexpr std::string_view kSchemaPrefix = "x-schema:";

std::string_view fileNameOf(std::string_view fileOrPath) {
    const auto slash = fileOrPath.find_last_of("/\\");
    return slash == std::string_view::npos ? fileOrPath : fileOrPath.substr(slash + 1);
}

// The file's bytes and the stamp of the file that was read; nothing, with why, when it cannot be read.
std::optional<std::string> readAll(const std::filesystem::path& file, os::FileStamp& stamp, std::string& why) {
    std::optional<std::string> bytes;
    if (const auto failure = com::trap([&] {
            os::requireReadable(file); // names the cause: a folder, no permission
            bytes = os::readFile(file, stamp);
        })) {
        // A file beyond the size bound is refused in the words the parser would use.
        if (failure->description() == os::tooLargeText(file))
            why = os::kTooLargeReason;
        else
            why = failure->number() == com::err::FileNotFound ? "was not found." : "cannot be read: " + failure->description();
        return std::nullopt;
    }
    return bytes;
}

// Target namespaces of the schema files read so far, by path, with the state they were read in.
// Every instance of a DTM registers the same schemas; each file is read once while it stays.
struct TargetNamespaces {
    std::mutex mutex;
    std::map<std::filesystem::path, std::pair<std::string, std::string>> byFile;
};

TargetNamespaces& targetNamespaces() {
    static TargetNamespaces known;
    return known;
}

// The schemas registered so far in the process, by the text they were named with (a bare name
// with the folder it was looked up in): each is found and checked once per process, however many
// caches register it.
struct RegisteredSchemas {
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::filesystem::path>> byText; // namespace, file
};

RegisteredSchemas& registeredSchemas() {
    static RegisteredSchemas registered;
    return registered;
}

std::shared_ptr<DocState> failedDocument(std::string error) {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    auto state = std::make_shared<DocState>(doc);
    state->parseError = std::move(error);
    return state;
}

void markSchemaDefaults(xmlNodePtr element) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (originOf(a) == AttributeOrigin::Set)
            setOrigin(a, AttributeOrigin::SchemaDefault);
    for (xmlNodePtr c = element->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            markSchemaDefaults(c);
}

// The declaration as written ("version='1.0' encoding='UTF-8'"), when the bytes begin with one.
std::optional<std::string> declarationOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (!bytes.starts_with("<?xml") || bytes.size() < 6 || std::string_view(" \t\r\n").find(bytes[5]) == std::string_view::npos)
        return std::nullopt;
    const auto end = bytes.find("?>");
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view data = bytes.substr(6, end - 6);
    const auto first = data.find_first_not_of(" \t\r\n");
    const auto last = data.find_last_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(data.substr(first, last - first + 1));
}

// The tree is written as UTF-8, so a declaration naming another encoding is made to name
// UTF-8; else a saved document would be read back in the wrong encoding.
void declareUtf8(std::string& data) {
    const auto name = data.find("encoding");
    const auto quote = name == std::string::npos ? name : data.find_first_of("'\"", name);
    const auto end = quote == std::string::npos ? quote : data.find(data[quote], quote + 1);
    if (end == std::string::npos)
        return;
    if (!com::equalsNoCase(std::string_view(data).substr(quote + 1, end - quote - 1), "UTF-8"))
        data.replace(quote + 1, end - quote - 1, "UTF-8");
}

void keepDeclaration(xmlDocPtr doc, std::string_view bytes) {
    std::optional<std::string> data = declarationOf(bytes);
    if (!data && doc->standalone != -1) { // a declaration in an encoding not readable as bytes
        data = "version=\"" + std::string(view(doc->version)) + "\"";
        if (doc->encoding)
            *data += " encoding=\"UTF-8\"";
    }
    if (data) {
        declareUtf8(*data);
        xmlNodePtr pi = xmlNewDocPI(doc, reinterpret_cast<const xmlChar*>("xml"),
                                    reinterpret_cast<const xmlChar*>(data->c_str()));
        linkChild(reinterpret_cast<xmlNodePtr>(doc), pi, doc->children);
    }
    // The tree holds UTF-8 whatever the text's encoding was, and is written as UTF-8.
    if (doc->encoding)
        xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
}

// Validates the document when its root element is in a registered namespace, else each
// topmost element that is; elements in other namespaces are only parsed.
std::string validateTree(const CompiledSchema& schema, xmlNodePtr element, const std::set<std::string>& registered) {
    if (element->ns && element->ns->href && registered.count(std::string(view(element->ns->href))))
        return element->parent && element->parent->type == XML_DOCUMENT_NODE ? schema.validate(element->doc)
                                                                             : schema.validate(element);
    for (xmlNodePtr c = element->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        std::string error = validateTree(schema, c, registered);
        if (!error.empty())
            return error;
    }
    return {};
}

} // namespace

SchemaCache::SchemaCache() = default;
SchemaCache::~SchemaCache() = default;

void SchemaCache::SetSchemaPath(std::string_view folder) { schemaPath_ = std::string(folder); }

bool SchemaCache::targetNamespaceOf(const std::filesystem::path& file, std::string& targetNamespace) {
    auto& known = targetNamespaces();
    std::optional<std::pair<std::string, std::string>> held;
    {
        std::lock_guard lock(known.mutex);
        if (const auto found = known.byFile.find(file); found != known.byFile.end())
            held = found->second;
    }
    // A file read before is looked at for its state; one never read is only read.
    if (held && fileState(file) == held->first) {
        targetNamespace = held->second;
        return true;
    }
    os::FileStamp stamp;
    std::string why;
    const std::optional<std::string> bytes = readAll(file, stamp, why);
    if (!bytes) {
        lastError_ = "The schema file '" + file.string() + "' " + why;
        return false;
    }
    SafeParser::Outcome parsed = SafeParser::parseFileBytes(*bytes, file.string());
    if (parsed.doc == nullptr) {
        lastError_ = "The schema file '" + file.string() + "' cannot be read: " + parsed.error;
        return false;
    }
    xmlNodePtr root = xmlDocGetRootElement(parsed.doc);
    xmlChar* target = root ? xmlGetProp(root, reinterpret_cast<const xmlChar*>("targetNamespace")) : nullptr;
    targetNamespace = std::string(view(target));
    xmlFree(target);
    xmlFreeDoc(parsed.doc);
    std::lock_guard lock(known.mutex);
    known.byFile.insert_or_assign(file, std::make_pair(fileState(stamp), targetNamespace));
    return true;
}

bool SchemaCache::AddSchema(std::string_view fileOrPath) {
    lastError_.clear();
    const std::string name(fileNameOf(fileOrPath));
    const bool bare = fileOrPath.find_first_of("/\\") == std::string_view::npos && !os::hasDrive(fileOrPath);
    const std::string text = bare ? (schemaPath_.empty() ? os::programFolder() + "\\..\\XML" : schemaPath_) + "\\" + name
                                  : std::string(fileOrPath);
    auto& registered = registeredSchemas();
    {
        std::lock_guard lock(registered.mutex);
        if (const auto found = registered.byText.find(text); found != registered.byText.end()) {
            schemas_[found->second.first] = found->second.second;
            compiled_.clear();
            ++revision_;
            return true;
        }
    }
    const std::filesystem::path file = os::nativePath(text);
    std::string targetNamespace;
    if (!targetNamespaceOf(file, targetNamespace))
        return false;
    const std::string expected = std::string(kSchemaPrefix) + name;
    if (!com::equalsNoCase(targetNamespace, expected)) {
        lastError_ = "The schema file '" + file.string() + "' does not have the target namespace '" + expected + "'.";
        return false;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
    std::string error;
    if (!CompiledSchema::obtain({{targetNamespace, absolute}}, error)) {
        lastError_ = "The schema file '" + file.string() + "' is not valid: " + error;
        return false;
    }
    schemas_[targetNamespace] = absolute;
    compiled_.clear();
    ++revision_;
    std::lock_guard lock(registered.mutex);
    registered.byText.insert_or_assign(text, std::make_pair(targetNamespace, absolute));
    return true;
}

bool SchemaCache::HasSchema(std::string_view name) const {
    // Asked before every parse of a document: the key is built in one allocation.
    const std::string_view fileName = fileNameOf(name);
    std::string key;
    key.reserve(kSchemaPrefix.size() + fileName.size());
    key += kSchemaPrefix;
    key += fileName;
    return schemas_.count(key) != 0;
}

bool SchemaCache::ParseText(std::string_view text, Document& out) { return parse(text, false, {}, out); }

bool SchemaCache::ParseFile(const std::filesystem::path& file, Document& out) {
    os::FileStamp stamp;
    std::string why;
    const std::optional<std::string> bytes = readAll(file, stamp, why);
    if (!bytes) {
        out = Document(failedDocument("The file '" + file.string() + "' " + why));
        return false;
    }
    return parse(*bytes, true, file.string(), out);
}

bool SchemaCache::ParseBytes(std::string_view bytes, Document& out) { return parse(bytes, true, {}, out); }

void SchemaCache::forgetCompiledSchemas() {
    CompiledSchema::forgetAll();
    {
        auto& known = targetNamespaces();
        std::lock_guard lock(known.mutex);
        known.byFile.clear();
    }
    auto& registered = registeredSchemas();
    std::lock_guard lock(registered.mutex);
    registered.byText.clear();
}

std::string SchemaCache::ParseErrorText(const Document& document) const {
    return document ? document.m_state->parseError : std::string();
}

std::shared_ptr<CompiledSchema> SchemaCache::schemaFor(const std::string& key) {
    if (auto found = compiled_.find(key); found != compiled_.end())
        return found->second;
    return nullptr;
}

bool SchemaCache::parse(std::string_view bytes, bool fromFile, const std::string& url, Document& out) {
    // The builder leaves out white-space-only text, tags the attributes from the text (a schema's
    // defaults come later and stay untagged) and lists the declared namespaces.
    TreeBuilder builder;
    SafeParser::Outcome parsed =
        fromFile ? SafeParser::parseFileBytes(bytes, url, &builder) : SafeParser::parseText(bytes, &builder);
    if (parsed.doc == nullptr) {
        out = Document(failedDocument(std::move(parsed.error)));
        return false;
    }
    auto state = std::make_shared<DocState>(parsed.doc);
    xmlDocPtr doc = parsed.doc;
    keepDeclaration(doc, bytes);

    // The registered schemas that the document's namespace declarations name.
    std::set<std::string> used;
    for (const std::string& ns : builder.declaredNamespaces())
        if (schemas_.count(ns))
            used.insert(ns);
    xmlNodePtr root = xmlDocGetRootElement(doc);

    if (!used.empty()) {
        std::string key;
        for (const auto& ns : used) {
            key += ns;
            key += '\n';
        }
        std::shared_ptr<CompiledSchema> schema = schemaFor(key);
        std::string error;
        if (!schema) {
            CompiledSchema::Sources sources;
            for (const auto& ns : used)
                sources.emplace_back(ns, schemas_.at(ns));
            schema = CompiledSchema::obtain(sources, error);
            if (!schema) {
                out = Document(failedDocument(std::move(error)));
                return false;
            }
            compiled_.emplace(key, schema);
        }
        error = validateTree(*schema, root, used);
        if (!error.empty()) {
            out = Document(failedDocument(std::move(error)));
            return false;
        }
        // The attributes added are the schema's defaults: all that the builder did not tag.
        if (schema->addsAttributes())
            markSchemaDefaults(root);
    }
    out = Document(std::move(state));
    return true;
}

} // namespace xml
