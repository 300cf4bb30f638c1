#pragma once

#include "com/Collection.h"
#include "com/Variant.h"
#include "xml/Node.h"
#include "xml/QualifiedNames.h"
#include "xml/StorableElement.h"

#include <forward_list>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace xml {

// The XML writer of the model element classes: typed attributes, child elements from
// collections, and the indentation of a written document.
class XmlHelper {
public:
    static constexpr const char* kClassId = "{1B863C5A-87A5-41D2-B238-BB4D4AF84DC9}";
    static constexpr const char* kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";

    // Sets the attribute to the value rendered by its XDR type, creating it when absent or
    // when only a schema default supplied it.
    void SetOrCreateAttribute(Node node, std::string_view name, const com::Variant& value,
                              std::string_view xdrType);
    // The same for a value held as text: as SetOrCreateAttribute(node, name, Variant(text), xdrType),
    // without copying the text on the way when the type writes it as it is.
    void SetOrCreateAttribute(const Node& node, std::string_view name, std::string_view text,
                              std::string_view xdrType);
    // The same when defined; leaves the node unchanged otherwise.
    void SetOrCreateAttributeIfDefined(Node node, std::string_view name, const com::Variant& value,
                                       bool defined, std::string_view xdrType);

    // Replaces the node's child elements named name by one new element per item, in order:
    // in the namespace "x-schema:FDTDataTypesSchema.xml" when prefix is "fdt" (any case), else
    // in the node's own namespace. Each item writes itself into its element; a null item or one
    // whose StoreElement raises is left out and the next one is written.
    void CreateElements(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                        std::string_view prefix);
    template <class T>
    void CreateElements(Node node, std::string_view name, const com::Collection<std::shared_ptr<T>>& items,
                        std::string_view prefix) {
        std::vector<StorableElement*> elements;
        elements.reserve(static_cast<std::size_t>(items.Count()));
        for (const auto& item : items) {
            if constexpr (std::is_base_of_v<StorableElement, T>)
                elements.push_back(item.get());
            else
                elements.push_back(dynamic_cast<StorableElement*>(item.get()));
        }
        CreateElements(std::move(node), name, elements, prefix);
    }

    // Breaks lines (CR LF) and indents with TABs below the node: each child of an element is
    // preceded by a line break and the element's indent, and the element's closing tag by a
    // line break and the indent less one TAB. White-space text left by an earlier formatting
    // is removed first, so formatting twice gives the same text.
    void PrettyFormatXMLDoc(Node node, std::string indent);

    // The text of one element that item stores into a node, made as CreateElements makes it in
    // the namespace namespaceUri below an element of that depth (the root's is 0) in whose
    // scope the bindings (prefix, URI) are declared, then formatted as PrettyFormatXMLDoc
    // formats it there. Raises what the item raises.
    static std::string StoredElementText(std::string_view qname, std::string_view namespaceUri,
                                         const std::vector<std::pair<std::string_view, std::string_view>>& bindings,
                                         std::size_t depth, StorableElement& item);

    // Reading, for the model element classes, without a handle on every attribute and list.
    // The value of the element's attribute whose qualified name as written is qname, as
    // Node::text() gives it; nothing when there is none. The view points into the document, or
    // into scratch when the value has to be put together.
    static std::optional<std::string_view> AttributeText(const Node& element, std::string_view qname,
                                                         std::string& scratch);
    // The values of the element's attributes that names lists, found in one pass: texts[i] gets
    // what AttributeText gives for name i (the first attribute of the name counts) and is left
    // empty when there is none. A value that has to be put together is kept in scratch.
    static void AttributeTexts(const Node& element, const QualifiedNames& names,
                               std::span<std::optional<std::string_view>> texts,
                               std::forward_list<std::string>& scratch);
    // Hands each child element named qname to read, in document order, as selectNodes lists them.
    static void ForEachChild(const Node& element, std::string_view qname,
                             const std::function<void(const Node&)>& read);

private:
    template <class RenderText>
    static void setAttribute(const Node& node, std::string_view name, const RenderText& render);
};

} // namespace xml
