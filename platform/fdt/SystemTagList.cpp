#include "fdt/SystemTagList.h"

namespace fdt {

namespace {
constexpr const char* kSystemTag = "SystemTag";
}

SystemTagList::SystemTagList() : m_systemTags(std::make_shared<SystemTagCollection>()) {}

void SystemTagList::setSystemTags(std::shared_ptr<SystemTagCollection> systemTags) {
    m_systemTags = systemTags ? std::move(systemTags) : std::make_shared<SystemTagCollection>();
}

void SystemTagList::LoadElement(xml::Node node) { detail::loadChildren(node, kSystemTag, *m_systemTags); }

void SystemTagList::StoreElement(xml::Node node) { detail::storeChildren(node, kSystemTag, *m_systemTags); }

} // namespace fdt
