#include "core/dtm/TypeManager.h"

namespace PandevDtm {

void TypeManager::InitTypes(const std::string& systemTag,
                            std::weak_ptr<plinth::PlinthDtmMessageHandler> messageHandler,
                            std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_sSystemTag = systemTag;
    m_objMessageHandler = std::move(messageHandler);
    m_objSchemaCache = std::move(schemaCache);
}

std::string TypeManager::GetInformation() { return {}; }

std::string TypeManager::GetErrorMessage() { return {}; }

} // namespace PandevDtm
