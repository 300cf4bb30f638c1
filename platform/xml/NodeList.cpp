/*
 * Keeps listed nodes usable by holding each one in the document's state while the snapshot lives;
 * copies of a list share that snapshot, and the last to go releases the nodes.
 */
#include "xml/NodeList.h"

#include "xml/Node.h"
#include "xml/detail/DocState.h"

namespace xml {

NodeList::Snapshot::Snapshot(std::vector<_xmlNode*> held, std::shared_ptr<detail::DocState> owner)
    : nodes(std::move(held)), state(std::move(owner)) {
    for (_xmlNode* node : nodes)
        state->hold(node);
}

NodeList::Snapshot::~Snapshot() {
    for (_xmlNode* node : nodes)
        state->release(node);
}

NodeList::NodeList(std::vector<_xmlNode*> nodes, std::shared_ptr<detail::DocState> doc)
    : m_snapshot(std::make_shared<const Snapshot>(std::move(nodes), std::move(doc))) {}

// Does no range check: callers stay below length(), which is 0 for a list without a snapshot.
Node NodeList::at(std::size_t index) const { return Node(m_snapshot->nodes[index], m_snapshot->state); }

Node NodeList::item(long index) const {
    if (index < 0 || index >= length())
        return Node();
    return at(static_cast<std::size_t>(index));
}

Node NodeList::iterator::operator*() const { return m_list->at(m_position); }

} // namespace xml
