#include "xml/detail/TreeBuilder.h"

#include "xml/detail/DocState.h"
#include "xml/detail/Tree.h"

#include <libxml/SAX2.h>

#include <algorithm>

namespace xml::detail {

namespace {

thread_local TreeBuilder* active = nullptr;

bool isSpace(xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isSpace(const xmlChar* text, int length) {
    return std::all_of(text, text + length, [](xmlChar c) { return isSpace(c); });
}

// The white-space text nodes below element, which a held-back run could not avoid.
void dropBlankText(xmlNodePtr element) {
    for (xmlNodePtr c = element->children, next; c; c = next) {
        next = c->next;
        if (isBlankText(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            dropBlankText(c);
        }
    }
}

} // namespace

// Each callback passes the event on to libxml2's builder; the context's own events first
// settle the held-back white space: a new element, an end tag, a comment, a processing
// instruction or an entity reference leaves it out (the tree would have dropped it), text
// puts it back before itself, and a CDATA section (which would join an earlier CDATA section
// without the text between them) puts it in the tree for the sweep.
struct TreeBuilder::Callbacks {
    static void characters(void* ctx, const xmlChar* text, int length) {
        TreeBuilder* self = of(ctx);
        if (self == nullptr)
            return xmlSAX2Characters(ctx, text, length);
        const bool space = isSpace(text, length);
        if (self->pending_) {
            if (space)
                return void(self->space_.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
            self->flush();
            return xmlSAX2Characters(ctx, text, length);
        }
        xmlNodePtr parent = self->context_->node;
        if (space && parent && parent->type == XML_ELEMENT_NODE && (parent->last == nullptr || parent->last->type != XML_TEXT_NODE)) {
            self->pending_ = true;
            self->space_.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
            return;
        }
        xmlSAX2Characters(ctx, text, length);
    }

    static void cdataBlock(void* ctx, const xmlChar* value, int length) {
        if (TreeBuilder* self = of(ctx); self && self->pending_) {
            self->flush();
            self->sweep_ = true;
        }
        xmlSAX2CDataBlock(ctx, value, length);
    }

    static void startElementNs(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                               int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                               const xmlChar** attributes) {
        TreeBuilder* self = of(ctx);
        if (self)
            self->pending_ = false;
        xmlNodePtr parent = self ? self->context_->node : nullptr;
        xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                              attributes);
        if (self && self->context_->node && self->context_->node != parent)
            self->noteElement(self->context_->node);
    }

    static void endElementNs(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        leaveOutSpace(ctx);
        xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    }

    static void comment(void* ctx, const xmlChar* value) {
        leaveOutSpace(ctx);
        xmlSAX2Comment(ctx, value);
    }

    static void processingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
        leaveOutSpace(ctx);
        xmlSAX2ProcessingInstruction(ctx, target, data);
    }

    static void reference(void* ctx, const xmlChar* name) {
        leaveOutSpace(ctx);
        xmlSAX2Reference(ctx, name);
    }

    static void leaveOutSpace(void* ctx) {
        if (TreeBuilder* self = of(ctx))
            self->pending_ = false;
    }
};

TreeBuilder::~TreeBuilder() {
    if (attached_)
        active = previous_;
}

TreeBuilder* TreeBuilder::of(void* context) {
    return active && context == active->context_ ? active : nullptr;
}

void TreeBuilder::attach(xmlParserCtxtPtr context) {
    context_ = context;
    previous_ = active;
    active = this;
    attached_ = true;
    xmlSAXHandlerPtr sax = context->sax;
    sax->characters = &Callbacks::characters;
    // The same callback for both, so libxml2 never guesses which white space is ignorable.
    sax->ignorableWhitespace = &Callbacks::characters;
    sax->cdataBlock = &Callbacks::cdataBlock;
    sax->startElementNs = &Callbacks::startElementNs;
    sax->endElementNs = &Callbacks::endElementNs;
    sax->comment = &Callbacks::comment;
    sax->processingInstruction = &Callbacks::processingInstruction;
    sax->reference = &Callbacks::reference;
}

void TreeBuilder::finish(xmlDocPtr doc) {
    pending_ = false;
    if (sweep_)
        if (xmlNodePtr root = xmlDocGetRootElement(doc))
            dropBlankText(root);
}

void TreeBuilder::flush() {
    pending_ = false;
    // A std::string ends in a NUL, which libxml2 may read past the given length.
    xmlSAX2Characters(context_, reinterpret_cast<const xmlChar*>(space_.c_str()), static_cast<int>(space_.size()));
}

void TreeBuilder::noteElement(xmlNodePtr element) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        setOrigin(a, AttributeOrigin::Parsed);
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        const std::string_view href = view(ns->href);
        if (ns->href && std::find(namespaces_.begin(), namespaces_.end(), href) == namespaces_.end())
            namespaces_.emplace_back(href);
    }
}

} // namespace xml::detail
