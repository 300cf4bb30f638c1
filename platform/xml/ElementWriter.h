#pragma once

#include "com/Variant.h"
#include "xml/Node.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

class StorableElement;

// Writes a new document as text straight from the objects that would otherwise write
// themselves into a new tree with XmlHelper: the same text as that tree gives once
// PrettyFormatXMLDoc(root, "") has formatted it and Document::xml() written it, without the
// tree. Elements are opened, given their attributes (SetOrCreateAttribute: a name set again
// keeps its place and takes the new value), started and closed in document order.
//
// A child whose writing raises is taken back whole with rollback(mark()). What the tree would
// refuse (an invalid element name, the reserved "xml" prefix) is not written: the writer
// declines, and the caller takes the tree instead, which raises as it always has.
class ElementWriter {
public:
    explicit ElementWriter(std::string& out) : out_(out) {}

    // A processing instruction at the top of the document.
    void processingInstruction(std::string_view target, std::string_view data);
    // The document element of a document held as a tree, for a rewrite that adds children to
    // the ones it keeps: the nodes before it, its start tag and its children, written as
    // Document::xml() writes them once PrettyFormatXMLDoc(root, "") has formatted them (below
    // each child the tree is formatted in place; the white space between them goes). The
    // children added follow in the scope root declares; close() and endDocument() end the
    // text, the latter with the nodes after the document element. Declines a node that is no
    // document element.
    bool resumeRoot(const Node& root);
    // The document element, in no namespace; declare() binds prefixes on it before begin().
    bool openRoot(std::string_view qname);
    void declare(std::string_view prefix, std::string_view uri);
    // A child element of the started element named qname: in the namespace
    // "x-schema:FDTDataTypesSchema.xml" when prefix is "fdt" (any case), else in the namespace of
    // the started element; declares its prefix itself when the scope binds it otherwise.
    bool openChild(std::string_view qname, std::string_view prefix);
    // A child element of the started element that the item stores into a node: made, stored,
    // formatted and written as in the tree, in a small tree of its own whose scope is the
    // writer's. Raises what the item raises, writing nothing then; declines as openChild does.
    bool storedChild(std::string_view qname, std::string_view prefix, StorableElement& item);

    // The open element's attributes. The texts must live until begin().
    void attribute(std::string_view name, std::string_view text, std::string_view xdrType);
    void attribute(std::string_view name, const com::Variant& value, std::string_view xdrType);

    // Writes the open element's start tag; its children follow, then close().
    void begin();
    void close();
    // After the document element is closed.
    void endDocument();

    struct Mark {
        std::size_t size;
        std::size_t elements;
        std::size_t scope;
    };
    Mark mark() const { return {out_.size(), elements_.size(), scope_.size()}; }
    void rollback(const Mark& mark);

    void decline() { declined_ = true; }
    bool declined() const { return declined_; }

    // The document element's attributes as written (name and text), in their order.
    const std::vector<std::pair<std::string, std::string>>& rootAttributes() const { return rootAttributes_; }

private:
    // Texts that live in static layouts, in the settings or in texts_.
    struct Binding {
        std::string_view prefix;
        std::string_view uri;
    };
    struct Open {
        std::string_view qname;
        std::string_view uri;      // the element's namespace; children without "fdt" take it
        std::size_t contentStart;  // where the content begins once the start tag is written
        std::size_t scopeStart;    // the bindings from here on are the element's own
    };
    struct PendingAttribute {
        std::string_view name;
        std::string_view text;     // used when owned is npos
        std::size_t owned;         // offset of the converted text in ownedTexts_
        std::size_t ownedSize;
    };

    bool validName(std::string_view qname);
    bool childAllowed(std::string_view qname, std::string_view prefix);
    std::string_view childUri(std::string_view prefix) const;
    const Binding* inScope(std::string_view prefix) const;
    void setAttribute(std::string_view name, std::string_view text, bool own);
    void lineBreak(std::size_t tabs);

    std::string& out_;
    bool declined_ = false;
    std::vector<Binding> scope_;
    std::vector<Open> elements_;
    // The element opened and not yet begun.
    std::string_view pendingName_;
    std::string_view pendingUri_;
    std::size_t pendingScopeStart_ = 0;  // the bindings from here on are the pending element's
    std::vector<PendingAttribute> attributes_;
    std::string ownedTexts_;
    // Names already found valid (they live in static layouts, so few and reused).
    std::vector<std::string> validNames_;
    // The declared prefixes and URIs of the document element, kept in place.
    std::deque<std::string> texts_;
    std::vector<std::pair<std::string, std::string>> rootAttributes_;
    // The document element that resumeRoot() took up, whose following siblings end the text.
    _xmlNode* heldRoot_ = nullptr;
};

} // namespace xml
