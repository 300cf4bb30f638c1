#pragma once

#include "PandevTables/ResourceLanguages.h"

#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PandevTables {

// One row as a provider hands it over.
struct CommonTablesItem {
    std::string text;
    int32_t code = 0;
};

// Where a Server takes its tables from when no tables file can be used.
class CommonTablesProvider : public com::Object {
public:
    // Called once, when the server switches to the provider; resourceServer may be null.
    virtual void Initialize(std::shared_ptr<ResourceLanguages> resourceServer) = 0;
    // The rows of a table in table order.
    virtual std::vector<CommonTablesItem> Table(int32_t table) = 0;
    // The 0-based position of the first row with the code; 0 when there is none.
    virtual int16_t TableIndex(int32_t table, int32_t code) = 0;
};

}  // namespace PandevTables
