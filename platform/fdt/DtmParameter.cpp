#include "fdt/DtmParameter.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kVariables = "Variables";
constexpr const char* kVariable = "fdt:DtmVariable";
constexpr const char* kBusAddress = "BusAddress";
constexpr const char* kHartAddress = "HARTAddress";

} // namespace

void DtmParameter::LoadElement(xml::Node node) {
    io::read(node, "tag", m_tag);
    io::read(node, "readAccess", m_readAccess);
    io::read(node, "writeAccess", m_writeAccess);
    if (auto variables = io::firstChild(node, kVariables)) {
        auto list = std::make_shared<VariableList>();
        std::string name;
        io::read(variables, "name", name);
        list->setName(std::move(name));
        detail::loadChildren(variables, kVariable, *list->DtmVariables());
        m_variables = std::move(list);
    }
    if (auto address = io::firstChild(node, kBusAddress))
        io::loadChild(address, kHartAddress, m_busAddress);
}

void DtmParameter::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "tag", m_tag);
    io::write(helper, node, "readAccess", m_readAccess);
    io::write(helper, node, "writeAccess", m_writeAccess);
    if (m_variables) {
        auto variables = io::appendElement(node, kVariables);
        if (!m_variables->name().empty())
            io::write(helper, variables, "name", m_variables->name());
        helper.CreateElements(variables, kVariable, *m_variables->DtmVariables(), "fdt");
    }
    if (m_busAddress)
        io::storeChild(io::appendElement(node, kBusAddress), kHartAddress, m_busAddress);
}

} // namespace fdt
