#pragma once

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include "os/Files.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xml::detail {

// The file's state now (its time and size), or nothing when it is no regular file: a schema file
// rewritten is read and compiled again.
std::optional<std::string> fileState(const std::filesystem::path& file);
// The same state of a file read with its stamp.
std::string fileState(const os::FileStamp& stamp);

// One compiled XSD that covers a set of registered schemas (each with its imports), shared by
// every schema cache that asks for the same files in the same state.
class CompiledSchema {
public:
    using Sources = std::vector<std::pair<std::string, std::filesystem::path>>; // namespace, file

    // The compiled schema of the sources; nullptr with error set when they do not compile. Once
    // compiled, the same files answer the same schema for the life of the process.
    static std::shared_ptr<CompiledSchema> obtain(const Sources& sources, std::string& error);
    // Forgets every compiled schema; the caches that hold one keep it.
    static void forgetAll();

    CompiledSchema(xmlSchemaPtr schema, bool addsAttributes) : schema_(schema), addsAttributes_(addsAttributes) {}
    ~CompiledSchema();
    CompiledSchema(const CompiledSchema&) = delete;
    CompiledSchema& operator=(const CompiledSchema&) = delete;

    // Validates the whole document, or one element and its subtree; the schema's attribute
    // defaults are added to the tree. Empty text when valid, else the first error.
    std::string validate(xmlDocPtr doc) const;
    std::string validate(xmlNodePtr element) const;
    // Whether validating may add attributes (the schema's defaults) to a document: false only
    // when no schema document it is made of gives an attribute a default or a fixed value.
    bool addsAttributes() const { return addsAttributes_; }

private:
    static std::shared_ptr<CompiledSchema> compile(const Sources& sources, std::string& error);
    std::string run(xmlDocPtr doc, xmlNodePtr element) const;

    xmlSchemaPtr schema_;
    bool addsAttributes_;
};

} // namespace xml::detail
