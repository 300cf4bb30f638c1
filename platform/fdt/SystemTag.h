#pragma once
// One DTM instance of the frame's project, named by its system tag (a "SystemTag" element with
// the attribute systemTag).

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <string>

namespace fdt {

class SystemTag : public com::Object, public xml::StorableElement {
public:
    const std::string& systemTag() const { return m_systemTag; }
    void setSystemTag(std::string systemTag) { m_systemTag = std::move(systemTag); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_systemTag;
};

} // namespace fdt
