#include "fdt/DtmDeviceType.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {

// Appends one new T per child element of that name below the list element, when present.
template <class T>
void loadList(xml::Node node, std::string_view listName, std::string_view itemName, com::Collection<std::shared_ptr<T>>& list)
{
    auto listNode = io::firstChild(node, listName);
    if (!listNode)
        return;
    for (auto child : listNode.selectNodes(itemName)) {
        auto item = std::make_shared<T>();
        item->LoadElement(child);
        list.Add(std::move(item));
    }
}

} // namespace

DtmDeviceType::DtmDeviceType()
    : m_supportedLanguages(std::make_shared<LanguageList>()), m_protocols(std::make_shared<ProtocolList>())
{
}

void DtmDeviceType::setSupportedLanguages(std::shared_ptr<LanguageList> languages)
{
    m_supportedLanguages = languages ? std::move(languages) : std::make_shared<LanguageList>();
}

void DtmDeviceType::setProtocols(std::shared_ptr<ProtocolList> protocols)
{
    m_protocols = protocols ? std::move(protocols) : std::make_shared<ProtocolList>();
}

void DtmDeviceType::LoadElement(xml::Node node)
{
    io::read(node, "fdt:nodeId", m_nodeId);
    io::read(node, "fdt:supported", m_supported);
    io::read(node, "fdt:obsolete", m_obsolete);
    io::read(node, "fdt:manufacturerId", m_manufacturerId);
    io::read(node, "fdt:deviceTypeId", m_deviceTypeId);
    io::read(node, "fdt:name", m_name);
    if (auto child = io::firstChild(node, "fdt:VersionInformation")) {
        auto versionInformation = std::make_shared<fdt::VersionInformation>();
        versionInformation->LoadElement(child);
        m_versionInformation = std::move(versionInformation);
    }
    loadList(node, "fdt:SupportedLanguages", "fdt:Language", *m_supportedLanguages);
    loadList(node, "fdt:Protocols", "fdt:Protocol", *m_protocols);
}

void DtmDeviceType::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    if (m_nodeId)
        io::write(helper, node, "fdt:nodeId", *m_nodeId);
    io::write(helper, node, "fdt:supported", m_supported);
    io::write(helper, node, "fdt:obsolete", m_obsolete);
    io::write(helper, node, "fdt:manufacturerId", m_manufacturerId);
    io::write(helper, node, "fdt:deviceTypeId", m_deviceTypeId);
    if (!m_name.empty())
        io::write(helper, node, "fdt:name", m_name);
    if (m_versionInformation)
        m_versionInformation->StoreElement(io::appendChild(node, "fdt:VersionInformation"));
    if (m_supportedLanguages->Count() > 0)
        helper.CreateElements(io::appendChild(node, "fdt:SupportedLanguages"), "fdt:Language", *m_supportedLanguages, "fdt");
    if (m_protocols->Count() > 0)
        helper.CreateElements(io::appendChild(node, "fdt:Protocols"), "fdt:Protocol", *m_protocols, "fdt");
}

} // namespace fdt
