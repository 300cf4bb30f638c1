#include "fdt/OnlineCompareDocument.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"

namespace fdt {

namespace {

constexpr const char* kOnlineCompareDocumentSource = "OnlineCompareDocument";
constexpr const char* kResult = "CompareResult";
constexpr const char* kOnlineCompareDocumentError = "fdt:CommunicationError";

} // namespace

void OnlineCompareDocument::LoadElement(xml::Node node) {
    io::loadChild(node, kResult, m_result);
    io::loadChild(node, kOnlineCompareDocumentError, m_error);
}

void OnlineCompareDocument::StoreElement(xml::Node node) {
    if (m_error) {
        node.setAttribute("xmlns:fdt", io::kFdtNamespace);
        io::storeChild(node, kOnlineCompareDocumentError, m_error);
        return;
    }
    if (!m_result)
        com::raise(com::err::ObjectNotSet, kOnlineCompareDocumentSource, "The compare document has neither a result nor an error");
    io::storeChild(node, kResult, m_result);
}

} // namespace fdt
