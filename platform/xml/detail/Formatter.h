#pragma once

#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "xml/detail/DocState.h"

namespace xml::detail {

// Line breaks (CR LF) and TAB indents below a node, as PrettyFormatXMLDoc puts them: each child
// of an element is preceded by a line break and the element's indent, the element's closing tag
// by a line break and the indent less one TAB. White-space text that an earlier formatting left
// is taken out first, so formatting twice gives the same tree.
//
// The texts of one depth are the same everywhere, so a document with a dictionary keeps each of
// them once and the text nodes only point at it.
class Formatter {
public:
    // indent: that of the nodes format() is given.
    Formatter(DocState& state, std::string indent) : state_(state), dict_(state.doc->dict), indent_(std::move(indent)) {}

    // Formats below node, which lies at depth (the element formatted from is at 0).
    void format(xmlNodePtr node, std::size_t depth);

private:
    // "\r\n" and the indent of the depth; the closing one has one character less.
    xmlNodePtr lineBreak(std::size_t depth, bool closing);

    DocState& state_;
    xmlDictPtr dict_;
    std::string indent_;
    std::vector<std::array<const xmlChar*, 2>> texts_;
};

} // namespace xml::detail
