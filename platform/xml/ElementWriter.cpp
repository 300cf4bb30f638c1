/*
 * Writes an XML document into a string element by element, without building a tree. openRoot or
 * openChild notes a pending name and its bindings, declare and attribute add to it, begin writes
 * the start tag and pushes the element, and close writes its end and drops its bindings. Two
 * stacks run side by side: elements_ for what is started, scope_ for the prefixes in force.
 * resumeRoot instead takes up the document element of an existing tree and leaves the nodes after
 * it to endDocument. A refused name or position sets declined_, which stays set.
 */
#include "xml/ElementWriter.h"

#include "com/Strings.h"
#include "xml/TypedValue.h"
#include "xml/XmlHelper.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Formatter.h"
#include "xml/detail/Serializer.h"
#include "xml/detail/Tree.h"

#include <algorithm>

namespace xml {

namespace {
constexpr std::size_t kNotOwned = std::string::npos;
}

void ElementWriter::processingInstruction(std::string_view target, std::string_view data) {
    out_ += "<?";
    out_ += target;
    if (!data.empty()) {
        out_ += ' ';
        out_ += data;
    }
    out_ += "?>\r\n";
}

bool ElementWriter::resumeRoot(const Node& root) {
    xmlNodePtr element = root.m_handle.node();
    // Checked before any output: no element may be started yet, and root must be an element
    // directly under the document node.
    if (declined_ || !elements_.empty() || element == nullptr || element->type != XML_ELEMENT_NODE ||
        element->parent == nullptr || element->parent->type != XML_DOCUMENT_NODE) {
        decline();
        return false;
    }
    detail::Serializer serializer(out_);
    for (xmlNodePtr before = element->parent->children; before != element; before = before->next) {
        serializer.write(before);
        out_ += "\r\n";
    }
    serializer.startTag(element);
    out_ += '>';
    const std::size_t contentStart = out_.size();
    detail::DocState& state = *root.state();
    detail::Formatter formatter(state, "\t");
    for (xmlNodePtr child = element->children, next; child; child = next) {
        // Taken first, because detach unhooks the child and its link to the next one would be
        // lost.
        next = child->next;
        if (detail::isBlankText(child)) {
            state.detach(child); // line breaks of an earlier formatting
            continue;
        }
        formatter.format(child, 1);
        // Children of the root stand at the margin, as in begin(), which with one element started
        // asks for 1 - 1 = 0 tabs.
        lineBreak(0);
        serializer.write(child);
    }
    // The scope holds views, so the texts are copied into texts_, a deque whose elements stay put
    // as more are appended.
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
        scope_.push_back({texts_.emplace_back(detail::view(ns->prefix)), texts_.emplace_back(detail::view(ns->href))});
    const std::string_view qname = texts_.emplace_back(detail::qualifiedName(element));
    const std::string_view uri = element->ns ? std::string_view(texts_.emplace_back(detail::view(element->ns->href)))
                                             : std::string_view();
    elements_.push_back({qname, uri, contentStart, 0});
    // A bare pointer: the tree must stay alive until endDocument() has walked the siblings.
    heldRoot_ = element;
    return true;
}

void ElementWriter::endDocument() {
    out_ += "\r\n";
    if (heldRoot_ == nullptr)
        return;
    detail::Serializer serializer(out_);
    for (xmlNodePtr after = heldRoot_->next; after; after = after->next) {
        serializer.write(after);
        out_ += "\r\n";
    }
}

bool ElementWriter::validName(std::string_view qname) {
    if (std::find(validNames_.begin(), validNames_.end(), qname) != validNames_.end())
        return true;
    if (!detail::isQualifiedName(qname))
        return false;
    validNames_.emplace_back(qname);
    return true;
}

bool ElementWriter::openRoot(std::string_view qname) {
    if (!validName(qname)) {
        decline();
        return false;
    }
    pendingName_ = qname;
    pendingUri_ = {};
    pendingScopeStart_ = scope_.size();
    attributes_.clear();
    ownedTexts_.clear();
    return true;
}

void ElementWriter::declare(std::string_view prefix, std::string_view uri) {
    // A prefix declared twice on one element takes the later URI in its first place.
    for (std::size_t i = pendingScopeStart_; i < scope_.size(); ++i) {
        if (scope_[i].prefix == prefix) {
            scope_[i].uri = texts_.emplace_back(uri);
            return;
        }
    }
    if (prefix == "xml" || prefix == "xmlns") {
        decline();
        return;
    }
    const std::string_view ownPrefix = texts_.emplace_back(prefix);
    scope_.push_back({ownPrefix, texts_.emplace_back(uri)});
}

// Searches from the innermost binding outwards, so a redeclared prefix hides the outer one. The
// pointer may go stale at the next push to scope_.
const ElementWriter::Binding* ElementWriter::inScope(std::string_view prefix) const {
    for (auto b = scope_.rbegin(); b != scope_.rend(); ++b)
        if (b->prefix == prefix)
            return &*b;
    return nullptr;
}

// Needs a started element; openChild and storedChild make sure of that by calling childAllowed
// first.
std::string_view ElementWriter::childUri(std::string_view prefix) const {
    return com::equalsNoCase(prefix, "fdt") ? std::string_view(XmlHelper::kFdtNamespace) : elements_.back().uri;
}

bool ElementWriter::childAllowed(std::string_view qname, std::string_view prefix) {
    if (declined_ || elements_.empty() || !validName(qname)) {
        decline();
        return false;
    }
    const std::size_t colon = qname.find(':');
    if (colon != std::string_view::npos && qname.substr(0, colon) == "xml" && !childUri(prefix).empty()) {
        decline(); // the tree binds that prefix to its own namespace only
        return false;
    }
    return true;
}

bool ElementWriter::openChild(std::string_view qname, std::string_view prefix) {
    if (!childAllowed(qname, prefix))
        return false;
    pendingName_ = qname;
    pendingScopeStart_ = scope_.size();
    attributes_.clear();
    ownedTexts_.clear();
    pendingUri_ = childUri(prefix);
    if (pendingUri_.empty())
        return true; // no namespace: the name is written as it is
    const std::size_t colon = qname.find(':');
    const std::string_view own = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    // The prefix looked up is the one in the name; the prefix argument only picked the URI. With
    // the parent in urn:a, a child named b adds a default declaration unless the empty prefix
    // already means urn:a.
    const Binding* found = inScope(own);
    if (found == nullptr || found->uri != pendingUri_)
        scope_.push_back({own, pendingUri_});
    return true;
}

bool ElementWriter::storedChild(std::string_view qname, std::string_view prefix, StorableElement& item) {
    if (!childAllowed(qname, prefix))
        return false;
    // Each prefix as the scope binds it now: the innermost declaration.
    std::vector<std::pair<std::string_view, std::string_view>> bindings;
    for (auto b = scope_.rbegin(); b != scope_.rend(); ++b) {
        const bool seen = std::any_of(bindings.begin(), bindings.end(), [&](const auto& p) { return p.first == b->prefix; });
        if (!seen)
            bindings.emplace_back(b->prefix, b->uri);
    }
    const std::size_t depth = elements_.size();
    // The item may raise here, before anything is added to out_, so there is nothing to take back.
    const std::string text = XmlHelper::StoredElementText(qname, childUri(prefix), bindings, depth, item);
    lineBreak(depth - 1);
    out_ += text;
    return true;
}

void ElementWriter::setAttribute(std::string_view name, std::string_view text, bool own) {
    PendingAttribute value{name, text, kNotOwned, 0};
    if (own) {
        // Converted text is kept as an offset, not a view, because ownedTexts_ may move as it
        // grows: "ab" and then "cde" get offsets 0 and 2.
        value.owned = ownedTexts_.size();
        value.ownedSize = text.size();
        ownedTexts_ += text;
        value.text = {};
    }
    for (PendingAttribute& a : attributes_) {
        if (a.name == name) {
            a = value;
            return;
        }
    }
    attributes_.push_back(value);
}

void ElementWriter::attribute(std::string_view name, std::string_view text, std::string_view xdrType) {
    if (writesTextAsIs(xdrType))
        setAttribute(name, text, false);
    else
        setAttribute(name, toText(com::Variant(std::string(text)), xdrType), true);
}

void ElementWriter::attribute(std::string_view name, const com::Variant& value, std::string_view xdrType) {
    setAttribute(name, toText(value, xdrType), true);
}

void ElementWriter::lineBreak(std::size_t tabs) {
    out_ += "\r\n";
    out_.append(tabs, '\t');
}

void ElementWriter::begin() {
    if (!elements_.empty()) {
        lineBreak(elements_.size() - 1);
    }
    out_ += '<';
    out_ += pendingName_;
    for (std::size_t i = pendingScopeStart_; i < scope_.size(); ++i) {
        out_ += " xmlns";
        if (!scope_[i].prefix.empty()) {
            out_ += ':';
            out_ += scope_[i].prefix;
        }
        out_ += "=\"";
        detail::appendEscaped(out_, scope_[i].uri, true);
        out_ += '"';
    }
    for (const PendingAttribute& a : attributes_) {
        out_ += ' ';
        out_ += a.name;
        out_ += "=\"";
        const std::string_view text =
            a.owned == kNotOwned ? a.text : std::string_view(ownedTexts_).substr(a.owned, a.ownedSize);
        detail::appendEscaped(out_, text, true);
        if (elements_.empty())
            rootAttributes_.emplace_back(a.name, text);
        out_ += '"';
    }
    out_ += '>';
    // The size just after the ">" lets close() tell whether anything followed. The name is still a
    // view, so the caller's text must last until close().
    elements_.push_back({pendingName_, pendingUri_, out_.size(), pendingScopeStart_});
}

void ElementWriter::close() {
    const Open& element = elements_.back();
    // Nothing was written since the start tag, so its ">" becomes "/>". This also holds when every
    // child was rolled back.
    if (out_.size() == element.contentStart) {
        out_.back() = '/';
        out_ += '>';
    } else {
        const std::size_t depth = elements_.size() - 1;
        // The root and its children both end at the margin; a grandchild, at depth 2, gets one
        // tab, the same as its start tag.
        lineBreak(depth == 0 ? 0 : depth - 1);
        out_ += "</";
        out_ += element.qname;
        out_ += '>';
    }
    // element refers into elements_, so its scopeStart is read before the pop.
    scope_.resize(element.scopeStart);
    elements_.pop_back();
}

// Only shrinks: the elements open at the mark must still be open. Take the mark before openChild,
// which may already add a binding. declined_ and texts_ are not taken back.
void ElementWriter::rollback(const Mark& mark) {
    out_.resize(mark.size);
    elements_.resize(mark.elements);
    scope_.resize(mark.scope);
}

} // namespace xml
