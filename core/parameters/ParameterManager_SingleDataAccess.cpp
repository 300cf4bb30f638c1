// Single data access as the online engine sees it. No data-access client can connect yet, so
// nothing is ever pending: a client is never found, no request has values or answers of its own,
// and a wrong device only marks the connection.
#include "core/parameters/ParameterManager.h"

#include "core/hart/DeviceIdentity.h"
#include "core/hart/OnlineRequestEntry.h"

#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/DtmVariable.h"

namespace PandevDtm {

std::shared_ptr<dataaccess::IZEBDataAccessCallback> ParameterManager::CallbackForInvokeId(const std::string&) {
    return nullptr;
}

std::shared_ptr<fdt::DtmVariable> ParameterManager::pendingAccessVariable(const std::string&, const std::string&) {
    return nullptr;
}

void ParameterManager::NotifySingleDataAccessClients(const std::string&, long) {}

void ParameterManager::FinishAllPendingSingleDataAccessRequests() {}

void ParameterManager::SingleDataAccessResponse(const OnlineRequestEntry&, bool) {}

void ParameterManager::SetOtherSDAsWithSameItems(const OnlineRequestEntry&) {}

void ParameterManager::tellSingleDataAccessClient(const std::string& invokeId, bool online) {
    if (auto client = CallbackForInvokeId(invokeId))
        client->DTMStatus(online ? -1 : 0);
}

void ParameterManager::PutDeviceIDsInSDA(const DeviceIdentity&) { m_bWrongDevice = true; }

void ParameterManager::SDACommunication(std::vector<com::Variant>&) {}

} // namespace PandevDtm
