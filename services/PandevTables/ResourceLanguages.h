#pragma once

#include <cstdint>

namespace PandevTables {

// What the tables server needs of the framework's resource server: its current and its
// default language id. The resource server (or a thin adapter over it) implements this.
class ResourceLanguages {
public:
    virtual ~ResourceLanguages() = default;
    virtual int32_t languageId() const = 0;
    virtual int32_t DefaultLanguageId() const = 0;
};

}  // namespace PandevTables
