#pragma once

#include <cstdint>

namespace PandevTables {

// What the tables server needs of the framework's resource server: its current and its
// default language id (ResourceServerLanguages adapts the framework's resource server).
class ResourceLanguages {
public:
    virtual ~ResourceLanguages() = default;
    virtual int32_t LanguageId() const = 0;
    virtual int32_t DefaultLanguageId() const = 0;
};

}  // namespace PandevTables
