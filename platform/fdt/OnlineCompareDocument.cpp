#include "fdt/OnlineCompareDocument.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"

namespace fdt {

namespace {

constexpr const char* kSource = "OnlineCompareDocument";
constexpr const char* kResult = "CompareResult";
constexpr const char* kError = "fdt:CommunicationError";

} // namespace

void OnlineCompareDocument::LoadElement(xml::Node node) {
    io::loadChild(node, kResult, m_result);
    io::loadChild(node, kError, m_error);
}

void OnlineCompareDocument::StoreElement(xml::Node node) {
    if (m_error) {
        node.setAttribute("xmlns:fdt", io::kFdtNamespace);
        io::storeChild(node, kError, m_error);
        return;
    }
    if (!m_result)
        com::raise(com::err::ObjectNotSet, kSource, "The compare document has neither a result nor an error");
    io::storeChild(node, kResult, m_result);
}

} // namespace fdt
