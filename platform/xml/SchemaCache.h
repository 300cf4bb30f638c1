#pragma once

#include "com/Object.h"
#include "xml/Document.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace xml {

namespace detail {
class CompiledSchema;
}

// Registers XSD schemas and parses documents with validation against them. A schema file
// "X.xml" stands for the namespace "x-schema:X.xml"; a parsed document is validated against
// the registered schema of each "x-schema:" namespace it declares, and one that declares no
// registered namespace is only parsed. Parsing never reads anything outside the given text
// or file (no network, no external entities, no external DTD).
class SchemaCache : public com::Object {
public:
    static constexpr const char* kClassId = "{7648F4D0-EFC8-4658-B2D7-42749E9BF596}";

    SchemaCache();
    ~SchemaCache() override;

    // The folder where bare schema file names are looked up; when it is not set they are
    // looked up in the program folder's "\..\XML".
    void SetSchemaPath(std::string_view folder);
    const std::string& schemaPath() const { return schemaPath_; }

    // Registers a schema by bare file name or by full path; a name or path registered before in
    // the process is taken as it was found then. False when the file is missing,
    // is no valid schema (the schemas it imports included) or does not have the target
    // namespace "x-schema:<file name>"; lastError() then says why.
    bool AddSchema(std::string_view fileOrPath);
    // Whether a schema of that file name (or of the file name of that path) is registered.
    bool HasSchema(std::string_view name) const;

    // Parse and validate; out always receives a document (empty when parsing failed), whose
    // ParseErrorText names the line and says what is wrong.
    bool ParseText(std::string_view text, Document& out);
    bool ParseFile(const std::filesystem::path& file, Document& out);
    // The bytes of a stored document, read in the encoding that its byte order mark or its
    // declaration names, as a file is.
    bool ParseBytes(std::string_view bytes, Document& out);
    // The last parse or validation error of a document handed out by this cache; empty when
    // there was none.
    std::string ParseErrorText(const Document& document) const;

    // Why the last AddSchema failed.
    const std::string& lastError() const { return lastError_; }
    // Changes with every schema registered: while it stays, a text that validated once validates
    // again, so a reader may keep what it read.
    uint64_t revision() const { return revision_; }

    // Schemas are found, read and compiled once per process and shared by every cache. This
    // forgets them (the caches that use one keep it), so that the next use finds and compiles
    // them again: for a test that must not see what an earlier test compiled.
    static void forgetCompiledSchemas();

private:
    bool parse(std::string_view bytes, bool fromFile, const std::string& url, Document& out);
    // The schema file's target namespace; false with lastError_ set when it cannot be read.
    bool targetNamespaceOf(const std::filesystem::path& file, std::string& targetNamespace);
    std::shared_ptr<detail::CompiledSchema> schemaFor(const std::string& key);

    std::string schemaPath_;
    std::string lastError_;
    // namespace URI -> absolute schema file path
    std::map<std::string, std::filesystem::path> schemas_;
    // the compiled schema for each combination of namespaces met so far
    std::map<std::string, std::shared_ptr<detail::CompiledSchema>> compiled_;
    uint64_t revision_ = 0;
};

} // namespace xml
