#include "core/parameters/SingleDataAccess.h"

#include "core/dtm/Main.h"
#include "fdt/ISingleDataAccessResponse.h"
#include "plinth/PlinthDtmMain.h"

namespace PandevDtm {

void SingleDataAccess::Initialize(const std::shared_ptr<Main>& dtm,
                                  std::weak_ptr<fdt::ISingleDataAccessResponse> fdtSingleDataAccess) {
    m_dtm = dtm;
    m_objResponder = std::move(fdtSingleDataAccess);
    m_sSystemTag = dtm ? dtm->systemTag() : std::string();
    const auto kernel = dtm ? dtm->DtmKernel() : nullptr;
    m_objSchemaCache = kernel ? kernel->SchemaCache() : nullptr;
}

void SingleDataAccess::Release() {
    m_dtm.reset();
    m_objResponder.reset();
    m_objSchemaCache.reset();
}

std::string SingleDataAccess::GetItemInfoList() { return {}; }

bool SingleDataAccess::ReadRequest(const std::string&, const std::string&, const std::string&) { return false; }

bool SingleDataAccess::WriteRequest(const std::string&, const std::string&, const std::string&) { return false; }

} // namespace PandevDtm
