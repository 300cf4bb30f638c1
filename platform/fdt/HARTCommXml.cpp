#include "fdt/HARTCommXml.h"

#include "fdt/detail/DocumentIo.h"
#include "fdt/detail/HARTCommText.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace fdt {

namespace {

constexpr const char* kFdtSchema = "FDTDataTypesSchema.xml";

// The last text this thread read with a caller's cache, and what it read. An answer is read
// twice in a row: the communication object checks it before it hands the same text on, and its
// caller reads it at once. The cache's revision tells whether the text would still validate.
struct LastRead {
    std::weak_ptr<xml::SchemaCache> cache;
    uint64_t revision = 0;
    std::string text;
    HARTCommDocument document;

    bool holds(std::string_view xmlText, const std::shared_ptr<xml::SchemaCache>& by) const {
        return by && cache.lock() == by && revision == by->revision() && text == xmlText;
    }
};

LastRead& lastRead() {
    thread_local LastRead last;
    return last;
}

} // namespace

bool HARTCommXml::LoadXML(std::string_view xmlText, HARTCommDocument& document,
                          std::shared_ptr<xml::SchemaCache> cache) {
    LastRead& last = lastRead();
    if (last.holds(xmlText, cache)) {
        document = last.document;
        return true;
    }
    bool loaded = false;
    const auto failure = com::trap([&] {
        const auto root = detail::validatedRoot(xmlText, cache, {HARTCommDocument::kSchema, kFdtSchema},
                                                HARTCommDocument::kRootName, m_errorString);
        if (!root)
            return;
        // Another FDT root (of the command definitions, say) or none at all would pass unchecked.
        if (root.namespaceURI() != HARTCommDocument::kNamespace) {
            m_errorString = std::string("The top level node is not '") + HARTCommDocument::kRootName + "' of '" +
                            HARTCommDocument::kNamespace + "'";
            return;
        }
        HARTCommDocument read;
        read.LoadElement(root);
        // A communication error is an object of its own: kept, it would outlive its reader.
        if (cache && !read.communicationError) {
            last.cache = cache;
            last.revision = cache->revision();
            last.text.assign(xmlText);
            last.document = read;
        }
        document = std::move(read);
        loaded = true;
    });
    if (failure)
        m_errorString = failure->description();
    return loaded;
}

bool HARTCommXml::GenerateXML(std::string& xmlText, const HARTCommDocument& document) {
    if (detail::writeHartCommText(document, xmlText))
        return true;
    const auto failure = com::trap([&] {
        auto root = detail::newDocumentRoot(HARTCommDocument::kRootName);
        root.setAttribute("xmlns", HARTCommDocument::kNamespace);
        document.StoreElement(root);
        xmlText = root.ownerDocument().xml();
    });
    if (failure) {
        m_errorString = failure->description();
        return false;
    }
    return true;
}

} // namespace fdt
