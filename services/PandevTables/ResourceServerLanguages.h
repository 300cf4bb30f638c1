#pragma once

#include "PandevTables/ResourceLanguages.h"

#include <memory>

namespace plinth {
class ResourceServer;
}

namespace PandevTables {

// The framework's resource server seen through what the tables server asks of it.
class ResourceServerLanguages : public ResourceLanguages {
public:
    explicit ResourceServerLanguages(std::shared_ptr<plinth::ResourceServer> server);

    int32_t LanguageId() const override;
    int32_t DefaultLanguageId() const override;

private:
    std::shared_ptr<plinth::ResourceServer> server_;
};

}  // namespace PandevTables
