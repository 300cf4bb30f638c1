#include "PandevTables/ResourceServerLanguages.h"

#include "plinth/ResourceServer.h"

namespace PandevTables {

ResourceServerLanguages::ResourceServerLanguages(std::shared_ptr<plinth::ResourceServer> server)
    : server_(std::move(server)) {}

// Read on every call, so a language the host sets after Initialize is still seen by the provider.
int32_t ResourceServerLanguages::LanguageId() const {
    return static_cast<int32_t>(server_->LanguageId());
}

int32_t ResourceServerLanguages::DefaultLanguageId() const {
    return static_cast<int32_t>(server_->DefaultLanguageId());
}

}  // namespace PandevTables
