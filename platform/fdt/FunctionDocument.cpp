#include "fdt/FunctionDocument.h"

#include "com/Error.h"

namespace fdt {

void FunctionDocument::LoadElement(xml::Node node) {
    auto group = std::make_shared<FunctionGroup>();
    group->LoadElement(node);
    m_rootGroup = std::move(group);
}

void FunctionDocument::StoreElement(xml::Node node) {
    if (!m_rootGroup)
        com::raise(com::err::ObjectNotSet, "FDTDataTypes.FunctionDocument", "The function document has no group");
    m_rootGroup->StoreElement(node);
}

} // namespace fdt
