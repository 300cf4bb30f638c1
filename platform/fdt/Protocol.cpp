#include "fdt/Protocol.h"

#include "fdt/ElementIo.h"

namespace fdt {

Protocol::Protocol() : m_subProtocols(std::make_shared<SubProtocolList>()) {}

void Protocol::setSubProtocols(std::shared_ptr<SubProtocolList> subProtocols)
{
    m_subProtocols = subProtocols ? std::move(subProtocols) : std::make_shared<SubProtocolList>();
}

void Protocol::LoadElement(xml::Node node)
{
    io::read(node, "fdt:protocolId", m_protocolId);
    for (auto child : node.selectNodes("fdt:SubProtocol")) {
        auto subProtocol = std::make_shared<SubProtocol>();
        subProtocol->LoadElement(child);
        m_subProtocols->Add(std::move(subProtocol));
    }
}

void Protocol::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:protocolId", m_protocolId);
    helper.CreateElements(node, "fdt:SubProtocol", *m_subProtocols, "fdt");
}

} // namespace fdt
