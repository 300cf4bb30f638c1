#include "fdt/HARTCommXml.h"

#include "fdt/detail/DocumentIo.h"
#include "fdt/detail/HARTCommReader.h"
#include "fdt/detail/HARTCommText.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace fdt {

namespace {

constexpr const char* kHARTCommXmlFdtSchema = "FDTDataTypesSchema.xml";

// The last text each caller's cache read on this thread, and what it read. An answer is read
// twice: the communication object checks it before it hands the same text on, and its caller
// reads it when the hand-over comes. Kept per cache (each DTM has its own), the second read
// finds it however many other DTMs read their answers in between. The cache's revision tells
// whether the text would still validate.
struct LastRead {
    std::weak_ptr<xml::SchemaCache> cache;
    uint64_t revision = 0;
    std::string text;
    HARTCommDocument document;
    // The revision at which the cache had both schemas: it only gains schemas, so they are
    // looked up once, not at every document read.
    std::optional<uint64_t> schemasAt;

    bool holds(std::string_view xmlText, const std::shared_ptr<xml::SchemaCache>& by) const {
        return by && cache.lock() == by && revision == by->revision() && text == xmlText;
    }
};

class LastReads {
public:
    // The entry of the cache; a new one when the cache has none, or only one of a cache gone
    // whose address it now has.
    LastRead& of(const std::shared_ptr<xml::SchemaCache>& cache) {
        if (m_byCache.size() >= m_sweepAt) {
            // The entries of caches gone are dropped once the map has doubled: a constant share
            // of a sweep per cache.
            std::erase_if(m_byCache, [](const auto& entry) { return entry.second.cache.expired(); });
            m_sweepAt = std::max(kFirstSweep, 2 * m_byCache.size());
        }
        auto& entry = m_byCache[cache.get()];
        if (entry.cache.lock() != cache) {
            entry = LastRead{};
            entry.cache = cache;
        }
        return entry;
    }

private:
    static constexpr size_t kFirstSweep = 64;
    std::unordered_map<const xml::SchemaCache*, LastRead> m_byCache;
    size_t m_sweepAt = kFirstSweep;
};

LastReads& lastReads() {
    thread_local LastReads reads;
    return reads;
}

} // namespace

bool HARTCommXml::LoadXML(std::string_view xmlText, HARTCommDocument& document,
                          std::shared_ptr<xml::SchemaCache> cache) {
    LastRead* last = cache ? &lastReads().of(cache) : nullptr;
    if (last && last->holds(xmlText, cache)) {
        document = last->document;
        return true;
    }
    // A text the schema takes in a form the direct reader follows (the DTM's own requests, the
    // channel's indented answers) is read and checked in one pass; anything else is parsed and
    // validated.
    if (cache) {
        if (auto read = detail::readHartCommDocument(xmlText)) {
            // The cache still has to find the schemas, as for a text it parses.
            if (!last->schemasAt || *last->schemasAt != cache->revision()) {
                if (!detail::schemasRegistered(*cache, {HARTCommDocument::kSchema, kHARTCommXmlFdtSchema},
                                               m_errorString))
                    return false;
                last->schemasAt = cache->revision();
            }
            document = std::move(*read);
            return true;
        }
    }
    bool loaded = false;
    const auto failure = com::trap([&] {
        const auto root = detail::validatedRoot(xmlText, cache, {HARTCommDocument::kSchema, kHARTCommXmlFdtSchema},
                                                HARTCommDocument::kRootName, m_errorString);
        if (!root)
            return;
        // Another FDT root (of the command definitions, say) or none at all would pass unchecked.
        if (root.namespaceURI() != HARTCommDocument::kNamespace) {
            m_errorString = com::concat({"The top level node is not '", HARTCommDocument::kRootName, "' of '",
                                          HARTCommDocument::kNamespace, "'"});
            return;
        }
        HARTCommDocument read;
        read.LoadElement(root);
        // A communication error is an object of its own: kept, it would outlive its reader.
        if (last && !read.communicationError) {
            last->revision = cache->revision();
            last->text.assign(xmlText);
            last->document = read;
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
