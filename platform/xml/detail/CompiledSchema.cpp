#include "xml/detail/CompiledSchema.h"

#include "xml/detail/SafeParser.h"

#include <libxml/uri.h>

#include <map>
#include <mutex>
#include <system_error>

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

// The files as they are now: a rewritten schema file is compiled again.
std::string stateKey(const CompiledSchema::Sources& sources) {
    std::string key;
    for (const auto& [ns, file] : sources)
        key += ns + '\t' + file.string() + '\t' + fileState(file).value_or(std::string()) + '\n';
    return key;
}

// The compiled schemas of the process, by the state of their files.
struct CompiledSchemas {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<CompiledSchema>> byState;
};

CompiledSchemas& compiledSchemas() {
    static CompiledSchemas schemas;
    return schemas;
}

} // namespace

std::optional<std::string> fileState(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(file, ec).time_since_epoch().count();
    const auto size = std::filesystem::file_size(file, ec);
    return std::to_string(time) + '\t' + std::to_string(size);
}

CompiledSchema::~CompiledSchema() { xmlSchemaFree(schema_); }

std::shared_ptr<CompiledSchema> CompiledSchema::obtain(const Sources& sources, std::string& error) {
    const std::string key = stateKey(sources);
    auto& compiled = compiledSchemas();
    std::lock_guard lock(compiled.mutex);
    if (auto found = compiled.byState.find(key); found != compiled.byState.end())
        return found->second;
    auto schema = compile(sources, error);
    if (schema)
        compiled.byState.emplace(key, schema);
    return schema;
}

void CompiledSchema::forgetAll() {
    auto& compiled = compiledSchemas();
    std::lock_guard lock(compiled.mutex);
    compiled.byState.clear();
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
    ErrorCollector errors;
    xmlSchemaParserCtxtPtr context = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    xmlSchemaSetParserStructuredErrors(context, &ErrorCollector::handler, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    xmlSchemaFreeParserCtxt(context);
    if (schema == nullptr || errors.failed()) {
        if (schema)
            xmlSchemaFree(schema);
        error = errors.failed() ? errors.firstError() : "The schema could not be compiled.";
        return nullptr;
    }
    return std::make_shared<CompiledSchema>(schema);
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
