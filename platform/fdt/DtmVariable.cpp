#include "fdt/DtmVariable.h"

#include "fdt/ElementIo.h"

namespace fdt {

DtmVariable::DtmVariable() = default;

std::shared_ptr<EnumeratorEntryList> DtmVariable::StatusInformation() const
{
    if (!m_statusInformation)
        m_statusInformation = std::make_shared<EnumeratorEntryList>();
    return m_statusInformation;
}

void DtmVariable::setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation)
{
    m_statusInformation = statusInformation ? std::move(statusInformation) : std::make_shared<EnumeratorEntryList>();
}

void DtmVariable::LoadElement(xml::Node node)
{
    io::read(node, "fdt:name", m_name);
    io::read(node, "fdt:descriptor", m_descriptor);
    io::read(node, "fdt:index", m_index);
    if (auto child = io::firstChild(node, "fdt:Value")) {
        auto value = std::make_shared<fdt::Value>();
        value->LoadElement(child);
        m_value = std::move(value);
    }
    // The list is made only for an element that carries a status: a changed-variables document
    // holds thousands of variables, nearly all without one.
    if (io::firstChild(node, "fdt:StatusInformation"))
        io::loadStatusInformation(node, *StatusInformation());
}

void DtmVariable::StoreElement(xml::Node node)
{
    xml::XmlHelper helper;
    io::write(helper, node, "fdt:name", m_name);
    if (!m_descriptor.empty())
        io::write(helper, node, "fdt:descriptor", m_descriptor);
    if (m_index != 0)
        io::write(helper, node, "fdt:index", m_index);
    if (m_value)
        m_value->StoreElement(io::appendChild(node, "fdt:Value"));
    if (m_statusInformation)
        io::storeStatusInformation(node, *m_statusInformation);
    else
        io::storeStatusInformation(node, EnumeratorEntryList());
}

} // namespace fdt
