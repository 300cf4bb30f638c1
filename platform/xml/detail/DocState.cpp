#include "xml/detail/DocState.h"

#include "xml/detail/Tree.h"

#include <algorithm>

namespace xml::detail {

const char kSchemaDefault = 'd';
const char kParsed = 'p';

DocState::DocState(xmlDocPtr document) : doc(document) {}

void DocState::detachChild(xmlNodePtr child) {
    xmlUnlinkNode(child);
    keepNamespacesOf(child);
    trackDetached(child);
}

DocState::~DocState() {
    // Only the roots of detached subtrees are freed here; a detached node that was put back
    // into a tree (this document's or another detached subtree) goes with that tree. Every
    // parent pointer is read before anything is freed; a node tracked twice is freed once.
    std::vector<xmlNodePtr> roots;
    roots.reserve(detached.size());
    for (xmlNodePtr node : detached)
        if (node->parent == nullptr)
            roots.push_back(node);
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (xmlNodePtr node : roots) {
        if (node->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
        else
            xmlFreeNode(node);
    }
    xmlFreeDoc(doc);
}

} // namespace xml::detail
