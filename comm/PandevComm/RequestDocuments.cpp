#include "PandevComm/RequestDocuments.h"

#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "xml/SchemaCache.h"

#include <deque>
#include <functional>
#include <unordered_map>

namespace PandevComm {

namespace {

std::string written(const fdt::HARTCommDocument& document) {
    std::string text;
    fdt::HARTCommXml().GenerateXML(text, document);
    return text;
}

// The transaction requests this thread checked lately, by their text. A command's request is
// written alike at every send of the same data, so each shape of request is read and checked
// once while its cache stays as it was, not at every transaction. A few dozen shapes cover an
// upload's and a download's commands; past that, the oldest is read again when it comes back.
class CheckedRequests {
public:
    using Request = fdt::HARTCommDocument::TransactionRequest;

    const Request* find(std::string_view text, const std::shared_ptr<xml::SchemaCache>& cache) const {
        const auto found = m_byText.find(text);
        if (found == m_byText.end() || found->second.cache.lock() != cache ||
            found->second.revision != cache->revision())
            return nullptr;
        return &found->second.request;
    }
    void keep(std::string_view text, const std::shared_ptr<xml::SchemaCache>& cache, const Request& request) {
        if (m_byText.size() >= kMostShapes && !m_byText.contains(text)) {
            m_byText.erase(m_byText.find(m_order.front()));
            m_order.pop_front();
        }
        const auto [entry, added] = m_byText.insert_or_assign(std::string(text), Checked{cache, cache->revision(), request});
        if (added)
            m_order.push_back(entry->first);
    }

private:
    static constexpr std::size_t kMostShapes = 64;
    struct Checked {
        std::weak_ptr<xml::SchemaCache> cache;
        uint64_t revision = 0;
        Request request;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Checked, TextHash, std::equal_to<>> m_byText;
    std::deque<std::string_view> m_order; // the texts as kept, oldest first
};

CheckedRequests& checkedRequests() {
    thread_local CheckedRequests checked;
    return checked;
}

} // namespace

std::string DisconnectRequestDocument(std::string_view communicationReference) {
    fdt::HARTCommDocument document;
    document.disconnectRequest = fdt::HARTCommDocument::DisconnectRequest{std::string(communicationReference)};
    return written(document);
}

std::string TransactionRequestDocument(std::string_view requestData, std::string_view communicationReference,
                                       const std::shared_ptr<xml::SchemaCache>& schemaCache) {
    // A text that cannot be read leaves the document empty: no transaction request to send.
    fdt::HARTCommDocument document;
    if (const auto* checked = schemaCache ? checkedRequests().find(requestData, schemaCache) : nullptr) {
        document.transactionRequest = *checked;
    } else {
        fdt::HARTCommXml().LoadXML(requestData, document, schemaCache);
        if (!document.transactionRequest)
            return {};
        // Only a request alone: another part would be lost at the next send of the same text.
        if (schemaCache && !document.connectRequest && !document.connectResponse && !document.disconnectRequest &&
            !document.disconnectResponse && !document.transactionResponse && !document.abort &&
            !document.communicationError)
            checkedRequests().keep(requestData, schemaCache, *document.transactionRequest);
    }
    document.transactionRequest->communicationReference = std::string(communicationReference);
    return written(document);
}

std::string AbortRequestDocument() {
    fdt::HARTCommDocument document;
    document.abort = true;
    return written(document);
}

} // namespace PandevComm
