#pragma once

#include "xml/Node.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace xml {

namespace detail {
struct DocState;
}

// A DOM document: a value handle with shared ownership, so copies are cheap and every Node
// keeps its document alive. A default-constructed Document is "nothing".
class Document {
public:
    Document() = default;
    // A new, empty document.
    static Document create();

    explicit operator bool() const noexcept { return m_state != nullptr; }
    bool operator==(const Document& other) const noexcept { return m_state == other.m_state; }

    // The document node itself.
    Node node() const;
    Node documentElement() const;
    // Replaces the document element (or adds it after the nodes already there).
    void setDocumentElement(const Node& element);

    // An element without a namespace; a prefix in qname is kept as written.
    Node createElement(std::string_view qname);
    // An element in the namespace, its prefix (if any) bound to it. Once inserted, it is
    // serialised without declarations its new place already has in scope.
    Node createNode(std::string_view qname, std::string_view namespaceUri);
    Node createProcessingInstruction(std::string_view target, std::string_view data);
    Node createAttribute(std::string_view qname);
    Node createTextNode(std::string_view text);

    // The document element when its qualified name is qname; nothing otherwise.
    Node selectSingleNode(std::string_view qname) const;
    Node firstChild() const;
    NodeList childNodes() const;
    Node insertBefore(const Node& newChild, const Node& ref);
    Node appendChild(const Node& newChild);

    // The whole text, the XML declaration or processing instruction included; each top-level
    // node is followed by CR LF.
    std::string xml() const;
    // Writes xml() as UTF-8; raises com::Error when the file cannot be written.
    void save(const std::filesystem::path& file) const;
    // Writes a text as save writes xml(), with the same error.
    static void saveText(const std::filesystem::path& file, std::string_view text);

    // Kept for callers that set it; external resources are never loaded whatever it says.
    bool resolveExternals() const;
    void setResolveExternals(bool on);

private:
    friend class Node;
    friend class SchemaCache;
    explicit Document(std::shared_ptr<detail::DocState> state) : m_state(std::move(state)) {}
    detail::DocState& checked() const;
    // A handle on a node just made outside the tree, which lives as long as handles reach it.
    Node adopted(_xmlNode* node) const;

    std::shared_ptr<detail::DocState> m_state;
};

} // namespace xml
