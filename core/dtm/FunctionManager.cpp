#include "core/dtm/FunctionManager.h"

namespace PandevDtm {

void FunctionManager::InitFunctions(const std::string& systemTag, const std::string& userParameter,
                                    std::shared_ptr<plinth::UserMessageService> userMessageService,
                                    std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_sSystemTag = systemTag;
    m_sUserParameter = userParameter;
    m_objUserMessageService = std::move(userMessageService);
    m_objSchemaCache = std::move(schemaCache);
    m_bInitialized = true;
}

std::string FunctionManager::GetFunctions(const std::string&) { return {}; }

std::string FunctionManager::ActiveXProgIdForId(long) { return {}; }

std::string FunctionManager::GetErrorMessage() { return {}; }

void FunctionManager::StateChanged() {}

bool FunctionManager::InvokeFunctionRequest(const std::string&, long) { return false; }

std::string FunctionManager::UserName() { return {}; }

long FunctionManager::userLevel() { return 0; }

std::string FunctionManager::TextForUserLevel(long) { return {}; }

std::string FunctionManager::ProjectName() { return {}; }

std::string FunctionManager::ProjectRelatedPath() { return {}; }

void FunctionManager::ResetFunctions() {}

} // namespace PandevDtm
