#include "core/parameters/ParameterManager.h"

#include "PandevComm/HARTComm.h"
#include "fdt/DtmDeviceType.h"
#include "plinth/Communication.h"

namespace PandevDtm {

namespace {
constexpr const char* kNoDataSet = "The DTM has no data set yet";
}

bool ParameterManager::InvokeDisconnectIfNeeded() { return true; }

void ParameterManager::ResetCommandDefinitions() {}

std::string ParameterManager::GetDeviceStatus() { return {}; }

void ParameterManager::Abort() {}

std::string ParameterManager::Export() { return {}; }

bool ParameterManager::Import(const std::string&) { return false; }

void ParameterManager::InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                                     const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels,
                                     std::shared_ptr<plinth::UserMessageService> userMessageService,
                                     std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_sSystemTag = systemTag;
    m_objContainer = std::move(container);
    m_objUserMessageService = std::move(userMessageService);
    m_objSchemaCache = std::move(schemaCache);
    m_objCommunication.reset();
    for (const auto& weak : communicationKernels) {
        auto kernel = weak.lock();
        if (kernel && kernel->SupportedProtocol() == PandevComm::HARTComm::HartProtocolId) {
            m_objCommunication = kernel;
            break;
        }
    }
}

std::string ParameterManager::GetParameters(const std::string&, const std::string&) { return {}; }

bool ParameterManager::SetParameters(const std::string&, const std::string&, const std::string&) { return false; }

std::string ParameterManager::GetPersistentParameters() {
    m_sErrorText = kNoDataSet;
    return {};
}

bool ParameterManager::SetPersistentParameters(const std::string&) {
    m_sErrorText = kNoDataSet;
    return false;
}

bool ParameterManager::Verify() { return false; }

bool ParameterManager::Compare(const std::string&) { return false; }

std::shared_ptr<com::Object> ParameterManager::GetChannels() { return nullptr; }

void ParameterManager::SetChannels(std::shared_ptr<com::Object>) {}

std::string ParameterManager::GetBusMasterConfiguration() { return {}; }

std::string ParameterManager::GetDocumentation(const std::string&) { return {}; }

std::string ParameterManager::GetErrorMessage() { return m_sErrorText; }

bool ParameterManager::Download(const std::string&, const std::string&) { return false; }

bool ParameterManager::Upload(const std::string&, const std::string&) { return false; }

bool ParameterManager::CancelOnline(const std::string&) { return false; }

std::string ParameterManager::CompareOnline() { return {}; }

std::string ParameterManager::GetChangedParameters() { return {}; }

bool ParameterManager::SetChangedParameters(const std::string&, const std::string&, const std::string&) {
    return false;
}

bool ParameterManager::SetDeviceType(const std::string&) { return false; }

std::string ParameterManager::Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback>) { return {}; }

void ParameterManager::Disconnect(const std::string&) {}

bool ParameterManager::ReadParameter(const std::string&, const std::string&, const std::string&) { return false; }

bool ParameterManager::WriteParameter(const std::string&, const std::string&, const std::string&) { return false; }

bool ParameterManager::ExecuteFunction(const std::string&, const std::string&, const std::string&) { return false; }

std::string ParameterManager::AccessInformation(const std::string&) { return {}; }

void ParameterManager::Abort(const std::string&) {}

std::string ParameterManager::AccessExtendedInformation(const std::string&, int16_t, int16_t) { return {}; }

} // namespace PandevDtm
