#include "xml/NodeList.h"

#include "xml/Node.h"

namespace xml {

Node NodeList::item(long index) const {
    if (index < 0 || index >= length())
        return Node();
    return Node(nodes_[static_cast<std::size_t>(index)], doc_);
}

Node NodeList::iterator::operator*() const { return Node(list_->nodes_[position_], list_->doc_); }

} // namespace xml
