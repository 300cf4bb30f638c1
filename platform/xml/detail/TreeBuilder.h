#pragma once

#include <libxml/parser.h>

#include <string>
#include <vector>

namespace xml::detail {

// Builds a parsed tree as libxml2's own SAX2 builder does, with what a document handed out
// needs done on the way instead of in a walk afterwards: text of nothing but white space is
// left out below elements (a run that turns out to be followed by other text is put back in
// full), attributes read from the text are tagged as parsed, and the namespaces the elements
// declare are listed. Only the events of the context it is attached to are touched; those of
// the contexts libxml2 opens for entity content go to the plain builder.
class TreeBuilder {
public:
    TreeBuilder() = default;
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // Puts the builder's callbacks into the context's SAX handler, for parses on this thread.
    void attach(xmlParserCtxtPtr context);
    // After the parse: the white-space text that had to go into the tree comes out of it.
    void finish(xmlDocPtr doc);

    // The URIs of the namespace declarations met, each once.
    const std::vector<std::string>& declaredNamespaces() const { return namespaces_; }

private:
    struct Callbacks;
    static TreeBuilder* of(void* context);
    void flush();
    void noteElement(xmlNodePtr element);

    xmlParserCtxtPtr context_ = nullptr;
    TreeBuilder* previous_ = nullptr;
    bool attached_ = false;
    // White space held back: the text node it would start is made only when other text follows.
    bool pending_ = false;
    std::string space_;
    // White-space text went into the tree (before a CDATA section, which it keeps apart).
    bool sweep_ = false;
    std::vector<std::string> namespaces_;
};

} // namespace xml::detail
