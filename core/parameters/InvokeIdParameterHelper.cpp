#include "core/parameters/InvokeIdParameterHelper.h"

#include "core/dtm/MemoryCount.h"

#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "com/Strings.h"

namespace PandevDtm {

namespace {
constexpr std::string_view kInvokeIdParameterHelperClassName = "InvokeIdParameterHelper";
}

InvokeIdParameterHelper::InvokeIdParameterHelper() { MemoryCountInitialized(kInvokeIdParameterHelperClassName); }

InvokeIdParameterHelper::~InvokeIdParameterHelper() { MemoryCountTerminated(kInvokeIdParameterHelperClassName); }

std::string InvokeIdParameterHelper::KeyOf(std::string_view id) { return com::UCase(com::Trim(id)); }

const std::shared_ptr<InvokeIdParameterHelper::ParameterCollection>& InvokeIdParameterHelper::Parameters() {
    if (!m_parameters)
        m_parameters = std::make_shared<ParameterCollection>();
    return m_parameters;
}

const std::shared_ptr<InvokeIdParameterHelper::ItemIdCollection>& InvokeIdParameterHelper::ItemIds() {
    if (!m_itemIds)
        m_itemIds = std::make_shared<ItemIdCollection>();
    return m_itemIds;
}

void InvokeIdParameterHelper::AddItemId(const std::string& id) {
    const std::string key = KeyOf(id);
    const auto& ids = ItemIds();
    if (!ids->Exists(key))
        ids->Add(id, key);
}

} // namespace PandevDtm
