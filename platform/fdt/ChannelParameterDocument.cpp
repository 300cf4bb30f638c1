#include "fdt/ChannelParameterDocument.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

constexpr const char* kChannelParameterDocumentVersionInformation = "fdt:VersionInformation";
constexpr const char* kChannel = "FDTChannel";

} // namespace

void ChannelParameterDocument::LoadElement(xml::Node node) {
    io::loadChild(node, kChannelParameterDocumentVersionInformation, m_channelInformation);
    io::loadChild(node, kChannel, m_channel);
}

void ChannelParameterDocument::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    io::storeChild(node, kChannelParameterDocumentVersionInformation, m_channelInformation);
    io::storeChild(node, kChannel, m_channel);
}

} // namespace fdt
