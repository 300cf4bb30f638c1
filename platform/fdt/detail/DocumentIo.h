#pragma once
// What the converters of the FDT documents share: reading a text with validation and starting
// a new document; for the documents with a namespace of their own, a root "FDT" in the
// namespace "x-schema:<schema>" holding one element, and the child lists of those elements in
// the same namespace with unqualified attributes.

#include "fdt/FunctionAttributes.h"

#include "com/Collection.h"
#include "xml/Node.h"
#include "xml/StorableElement.h"
#include "xml/XmlHelper.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace fdt::detail {

inline constexpr const char* kRootElement = "FDT";
inline constexpr const char* kAttributesElement = "Attributes";
inline constexpr const char* kDeclaration = "version='1.0' encoding='UTF-8'";

// Registers each schema the cache does not have yet; false, with the reason in error, for one
// it cannot find.
bool schemasRegistered(xml::SchemaCache& cache, std::initializer_list<const char*> schemas, std::string& error);
// The root element of the text, parsed with validation against the schemas (registered in the
// cache when absent; a cache of its own when none is given). Without its schema a document
// would only be parsed, so a schema that cannot be registered refuses the text, and so does a
// root of another name. An empty node on failure, with the reason in error.
xml::Node validatedRoot(std::string_view text, std::shared_ptr<xml::SchemaCache> cache,
                        std::initializer_list<const char*> schemas, const char* rootName, std::string& error);
// The empty root element, without a namespace, of a new document that starts with the XML
// declaration; the node keeps its document alive.
xml::Node newDocumentRoot(std::string_view rootName);

// Parses the text with validation against the schema (registered in the cache when absent; a
// cache of its own when none is given) and lets the target read the root's child element of
// that name, or the root itself for no name. False with the reason in error when the text does
// not parse or validate, has no root "FDT" or no such element (for no name: no root in the
// schema's namespace), or the target cannot read it; the target may then hold part of the
// document.
bool readDocument(std::string_view text, const char* schema, const char* element,
                  std::shared_ptr<xml::SchemaCache> cache, xml::StorableElement& target, std::string& error);
// Writes a new indented document with the declaration (the data of its "xml" processing
// instruction): the root "FDT" in the schema's namespace and the source in the child element of
// that name (an "fdt:" name in the FDT data types' namespace), or in the root itself for no
// name. On failure False with the reason in error, and the text is not touched.
bool writeDocument(const char* schema, const char* element, const char* declaration, xml::StorableElement& source,
                   std::string& text, std::string& error);
// Writes a document whose whole text write puts together straight, without a tree. On failure
// (write raises) False with the reason in error, and the text is not touched.
bool writeDocumentText(const std::function<void(std::string&)>& write, std::string& text, std::string& error);

// The attribute set below an element: read into a new set when present, written when held.
void loadAttributes(xml::Node node, std::shared_ptr<FunctionAttributes>& attributes);
void storeAttributes(xml::Node node, const std::shared_ptr<FunctionAttributes>& attributes);

// Appends one new T per child element of that name.
template <class T>
void loadChildren(xml::Node node, std::string_view name, com::Collection<std::shared_ptr<T>>& list) {
    for (auto child : node.selectNodes(name)) {
        auto item = std::make_shared<T>();
        item->LoadElement(child);
        list.Add(std::move(item));
    }
}

// One child element of that name per item, in the node's namespace.
template <class T>
void storeChildren(xml::Node node, std::string_view name, const com::Collection<std::shared_ptr<T>>& list) {
    if (list.Count() > 0)
        xml::XmlHelper().CreateElements(node, name, list, "");
}

} // namespace fdt::detail
