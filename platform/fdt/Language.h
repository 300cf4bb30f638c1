#pragma once
// One supported language of a device type, by its language id.

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <cstdint>

namespace fdt {

class Language : public com::Object, public xml::StorableElement {
public:
    std::int32_t languageId() const { return m_languageId; }
    void setLanguageId(std::int32_t languageId) { m_languageId = languageId; }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::int32_t m_languageId = 0;
};

} // namespace fdt
