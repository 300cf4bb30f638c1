/*
 * Holds the reading and writing steps the document converters share. Reading registers the
 * schemas, parses with validation, finds the root and lets the target load itself; writing builds
 * a tree, lets the source store itself and takes the text at the end. readDocument, writeDocument
 * and writeDocumentText turn a raised failure into false with a reason, while validatedRoot and
 * newDocumentRoot let it through to their caller.
 */
#include "fdt/detail/DocumentIo.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace fdt::detail {

namespace {

// For "ParameterListSchema.xml" this gives "x-schema:ParameterListSchema.xml". Writing the root
// and checking it on reading both use this form, so they have to agree.
std::string namespaceOf(const char* schema) { return std::string("x-schema:") + schema; }

// The root's child of that name: an "fdt:" element in the FDT data types' namespace; any other
// takes the root's namespace as the default one, undeclared.
xml::Node documentElement(xml::Node root, std::string_view element) {
    if (element.starts_with("fdt:"))
        return io::appendChild(root, element);
    auto node = root.ownerDocument().createElement(element);
    root.appendChild(node);
    return node;
}

} // namespace

bool schemasRegistered(xml::SchemaCache& cache, std::initializer_list<const char*> schemas, std::string& error) {
    for (const char* schema : schemas) {
        // AddSchema runs only for a schema the cache lacks. The first one that fails ends the
        // loop, and those added before it stay in the cache.
        if (!cache.HasSchema(schema) && !cache.AddSchema(schema)) {
            error = cache.lastError();
            return false;
        }
    }
    return true;
}

xml::Node validatedRoot(std::string_view text, std::shared_ptr<xml::SchemaCache> cache,
                        std::initializer_list<const char*> schemas, const char* rootName, std::string& error) {
    // A cache made here is not handed back, so a caller that passes none has the schemas
    // registered again on every call.
    if (!cache)
        cache = std::make_shared<xml::SchemaCache>();
    if (!schemasRegistered(*cache, schemas, error))
        return {};
    xml::Document parsed;
    if (!cache->ParseText(text, parsed)) {
        error = cache->ParseErrorText(parsed);
        return {};
    }
    auto root = parsed.selectSingleNode(rootName);
    if (!root)
        error = std::string("The top level node is not '") + rootName + "'";
    // On a wrong root name this is the empty node, returned with the error set just above.
    return root;
}

xml::Node newDocumentRoot(std::string_view rootName) {
    auto document = xml::Document::create();
    // The declaration goes in before the root because XML allows it only at the very start of a
    // document.
    document.appendChild(document.createProcessingInstruction("xml", kDeclaration));
    auto root = document.createElement(rootName);
    document.setDocumentElement(root);
    return root;
}

bool readDocument(std::string_view text, const char* schema, const char* element,
                  std::shared_ptr<xml::SchemaCache> cache, xml::StorableElement& target, std::string& error) {
    bool read = false;
    const auto failure = com::trap([&] {
        const xml::Node root = validatedRoot(text, cache, {schema}, kRootElement, error);
        if (!root)
            return;
        // Whose object is the root itself reads a document of its own schema only: any root
        // "FDT" of another document would read as one without content.
        if (!element && root.namespaceURI() != namespaceOf(schema)) {
            error = std::string("The document is not one of '") + schema + "'";
            return;
        }
        const xml::Node node = element ? root.selectSingleNode(element) : root;
        // For a null element the node is the root, already checked above, so the message below is
        // built only with a real element name.
        if (!node) {
            error = std::string("The document has no '") + element + "'";
            return;
        }
        target.LoadElement(node);
        // Reached only when LoadElement did not raise, so a partly loaded target still answers
        // false.
        read = true;
    });
    if (failure)
        error = failure->description();
    return read;
}

bool writeDocument(const char* schema, const char* element, const char* declaration, xml::StorableElement& source,
                   std::string& text, std::string& error) {
    const auto failure = com::trap([&] {
        auto written = xml::Document::create();
        written.appendChild(written.createProcessingInstruction("xml", declaration));
        auto root = written.createNode(kRootElement, namespaceOf(schema));
        written.setDocumentElement(root);
        source.StoreElement(element ? documentElement(root, element) : root);
        // Formatting follows storing, since it has to indent the finished tree.
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        text = written.xml();
    });
    if (failure) {
        error = failure->description();
        return false;
    }
    return true;
}

bool writeDocumentText(const std::function<void(std::string&)>& write, std::string& text, std::string& error) {
    // The writer fills a string of its own, because one that raises midway leaves a partial text
    // behind.
    std::string written;
    if (const auto failure = com::trap([&] { write(written); })) {
        error = failure->description();
        return false;
    }
    text = std::move(written);
    return true;
}

void loadAttributes(xml::Node node, std::shared_ptr<FunctionAttributes>& attributes) {
    const xml::Node child = node.selectSingleNode(kAttributesElement);
    // Without the child element the caller keeps the attribute set it had.
    if (!child)
        return;
    auto read = std::make_shared<FunctionAttributes>();
    read->LoadElement(child);
    attributes = std::move(read);
}

void storeAttributes(xml::Node node, const std::shared_ptr<FunctionAttributes>& attributes) {
    if (!attributes)
        return;
    auto child = node.ownerDocument().createElement(kAttributesElement);
    node.appendChild(child);
    attributes->StoreElement(child);
}

} // namespace fdt::detail
