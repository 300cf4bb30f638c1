#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace xml::detail {

// Tag stored in xmlAttr::_private of an attribute that only a schema default supplied.
extern const char kSchemaDefault;
// Tag stored in xmlAttr::_private of an attribute read from the document text.
extern const char kParsed;

// What a Document handle shares with every Node handle of it: the libxml2 document and the
// nodes that are (or were) outside its tree. Detached nodes are freed with the document, so a
// handle on a removed node stays valid as long as any handle lives.
struct DocState {
    explicit DocState(xmlDocPtr document);
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    void trackDetached(xmlNodePtr node) { detached.push_back(node); }
    // Takes a child node out of its tree, self-contained (the namespaces it uses declared inside
    // it), and keeps it until the document goes, as handles may still hold it.
    void detachChild(xmlNodePtr child);

    xmlDocPtr doc;
    std::vector<xmlNodePtr> detached;
    std::string parseError;
    bool resolveExternals = false;
};

} // namespace xml::detail
