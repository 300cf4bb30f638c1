#include "fdt/UserInformation.h"

#include "fdt/ElementIo.h"

namespace fdt {

void UserInformation::LoadElement(xml::Node node) {
    io::read(node, "userLevel", m_userLevel);
    io::read(node, "userName", m_userName);
    io::read(node, "projectName", m_projectName);
    io::read(node, "administrator", m_administrator);
    io::read(node, "oemService", m_oemService);
}

void UserInformation::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "userLevel", m_userLevel);
    io::write(helper, node, "userName", m_userName);
    io::write(helper, node, "projectName", m_projectName);
    io::write(helper, node, "administrator", m_administrator);
    io::write(helper, node, "oemService", m_oemService);
}

} // namespace fdt
