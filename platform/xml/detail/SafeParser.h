#pragma once

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace xml::detail {

class TreeBuilder;

// Collects the first error that libxml2 reports while the collector is alive (warnings are
// not errors), worded with its line number. Naming files, it also names the file the error is
// in: where several files are read together (a schema and the schemas it imports), the one at
// fault.
class ErrorCollector {
public:
    explicit ErrorCollector(bool namingFiles = false);
    ~ErrorCollector();
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    static void handler(void* collector, xmlErrorPtr error);
    // Records a failure (one found outside libxml2's own checks too) unless one came first.
    void fail(long line, std::string_view message, std::string_view file = {});

    bool failed() const { return failed_; }
    const std::string& firstError() const { return first_; }

private:
    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
    bool namingFiles_;
    bool failed_ = false;
    std::string first_;
};

// The one place where documents are parsed and the parse options are chosen. Nothing outside
// the given bytes is ever read: no network, no external entity, no external DTD, whatever a
// document asks for. A document with a document type declaration is refused where the
// declaration starts, before any entity it declares can be expanded: no document read here
// needs one, and an internal entity referenced many times can blow a few kilobytes up to
// gigabytes.
//
// What a document may hold is bounded before libxml2 sees it, where libxml2's cost would grow
// faster than the document: its size (kMostBytes), and the attributes of one element
// (kMostAttributes; libxml2 compares each attribute with every one before it). A document beyond
// a bound is refused in one pass over its bytes, the message naming the file and the bound.
class SafeParser {
public:
    static constexpr std::size_t kMostBytes = 64 * 1024 * 1024;
    static constexpr std::size_t kMostAttributes = 256;

    struct Outcome {
        xmlDocPtr doc = nullptr; // owned by the caller; null when parsing failed
        std::string error;
    };

    // Text held in memory as UTF-8: an encoding named by its declaration is ignored, but for
    // ISO-8859-1, whose bytes (xml::bytesAsDeclared) are read as such unless they are UTF-8. A
    // builder, when given, builds the tree.
    static Outcome parseText(std::string_view text, TreeBuilder* builder = nullptr);
    // The bytes of a file: its declaration's encoding applies, but UTF-8 under a declaration of
    // ISO-8859-1 is read as UTF-8; url names it in messages.
    static Outcome parseFileBytes(std::string_view bytes, const std::string& url, TreeBuilder* builder = nullptr);

    // While alive, libxml2 may read local files named by the schemas it compiles (their
    // xs:import and xs:include); nothing remote. Each local file is read once in the scope, and
    // what was read serves every later look at the same file in the scope.
    class SchemaFileScope {
    public:
        SchemaFileScope();
        ~SchemaFileScope();
        SchemaFileScope(const SchemaFileScope&) = delete;
        SchemaFileScope& operator=(const SchemaFileScope&) = delete;

        // The file's bytes, read now unless this scope read them already; null when it cannot be read.
        const std::string* read(const std::filesystem::path& file);
        // Why the first file asked for could not be read, naming it; empty when none failed.
        const std::string& firstFailure() const { return firstFailure_; }

    private:
        int previous_;
        SchemaFileScope* outer_;
        std::map<std::filesystem::path, std::optional<std::string>> files_;
        std::string firstFailure_;
    };

private:
    // Why the bytes are beyond a bound, naming the file when url is given; empty when within.
    // utf8: the bytes are read as UTF-8, whatever their first bytes look like.
    static std::string beyondBounds(std::string_view bytes, const char* url, bool utf8);
    static Outcome parse(std::string_view bytes, const char* url, const char* encoding, int options,
                         TreeBuilder* builder);
};

} // namespace xml::detail
