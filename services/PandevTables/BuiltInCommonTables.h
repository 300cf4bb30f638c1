#pragma once

#include "PandevTables/CommonTablesProvider.h"

namespace PandevTables {

// The provider compiled into the library: the English tables, so a machine without any
// tables file still gets texts. A table it does not hold is empty.
class BuiltInCommonTables : public CommonTablesProvider {
public:
    void Initialize(std::shared_ptr<ResourceLanguages> resourceServer) override;
    std::vector<CommonTablesItem> Table(int32_t table) override;
    int16_t TableIndex(int32_t table, int32_t code) override;
};

}  // namespace PandevTables
