#pragma once
// The value part of a variable: its access flags and its variant.

#include "fdt/Variant.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class Value : public com::Object, public xml::StorableElement {
public:
    bool readAccess() const { return m_readAccess; }
    void setReadAccess(bool readAccess) { m_readAccess = readAccess; }
    bool writeAccess() const { return m_writeAccess; }
    void setWriteAccess(bool writeAccess) { m_writeAccess = writeAccess; }
    // Nothing until one is put or loaded.
    std::shared_ptr<fdt::Variant> XML_Variant() const { return m_variant; }
    void setXML_Variant(std::shared_ptr<fdt::Variant> variant) { m_variant = std::move(variant); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    bool m_readAccess = false;
    bool m_writeAccess = false;
    std::shared_ptr<fdt::Variant> m_variant;
};

} // namespace fdt
