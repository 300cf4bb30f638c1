#include "fdt/StandardFunctionEntry.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

StandardFunctionEntry::StandardFunctionEntry() : m_applicationId(std::make_shared<fdt::ApplicationId>()) {}

void StandardFunctionEntry::setApplicationId(std::shared_ptr<fdt::ApplicationId> applicationId) {
    m_applicationId = applicationId ? std::move(applicationId) : std::make_shared<fdt::ApplicationId>();
}

void StandardFunctionEntry::LoadElement(xml::Node node) {
    std::string application;
    io::read(node, "applicationId", application);
    if (!application.empty())
        m_applicationId->setText(application);
    io::read(node, "functionId", m_functionId);
    io::read(node, "name", m_name);
    io::read(node, "label", m_label);
    detail::loadAttributes(node, m_attributes);
}

void StandardFunctionEntry::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "applicationId", m_applicationId->text());
    io::write(helper, node, "functionId", m_functionId);
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "label", m_label);
    detail::storeAttributes(node, m_attributes);
}

} // namespace fdt
