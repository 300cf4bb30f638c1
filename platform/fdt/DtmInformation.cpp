#include "fdt/DtmInformation.h"

#include "fdt/ElementIo.h"

namespace fdt {

namespace {
constexpr const char* kFdtVersionElement = "fdt:FDTVersion";
constexpr const char* kVersionInformationElement = "fdt:VersionInformation";
constexpr const char* kContainerElement = "DtmDeviceTypes";
} // namespace

DtmInformation::DtmInformation() : m_deviceTypeContainers(std::make_shared<DtmDeviceTypesList>()) {}

void DtmInformation::setDeviceTypeContainers(std::shared_ptr<DtmDeviceTypesList> containers) {
    m_deviceTypeContainers = containers ? std::move(containers) : std::make_shared<DtmDeviceTypesList>();
}

void DtmInformation::LoadElement(xml::Node node) {
    if (auto child = io::firstChild(node, kFdtVersionElement)) {
        auto version = std::make_shared<fdt::FdtVersion>();
        version->LoadElement(child);
        m_fdtVersion = std::move(version);
    }
    if (auto child = io::firstChild(node, kVersionInformationElement)) {
        auto versionInformation = std::make_shared<fdt::VersionInformation>();
        versionInformation->LoadElement(child);
        m_versionInformation = std::move(versionInformation);
    }
    detail::loadChildren(node, kContainerElement, *m_deviceTypeContainers);
}

void DtmInformation::StoreElement(xml::Node node) {
    if (m_fdtVersion)
        m_fdtVersion->StoreElement(io::appendChild(node, kFdtVersionElement));
    if (m_versionInformation)
        m_versionInformation->StoreElement(io::appendChild(node, kVersionInformationElement));
    detail::storeChildren(node, kContainerElement, *m_deviceTypeContainers);
}

} // namespace fdt
