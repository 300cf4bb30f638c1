#pragma once
// The functions a DTM offers for one device instance: one root function group. Written by
// FunctionsConverter as a DTM functions document ("DTMFunctionsSchema.xml").

#include "fdt/DocumentConverter.h"
#include "fdt/FunctionGroup.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

class FunctionDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMFunctionsSchema.xml";
    static constexpr const char* kElement = "FunctionGroup";

    // Nothing until one is put or loaded; a put replaces the group held.
    std::shared_ptr<FunctionGroup> RootGroup() const { return m_rootGroup; }
    void setRootGroup(std::shared_ptr<FunctionGroup> group) { m_rootGroup = std::move(group); }

    // On the root group's element. Storing without a root group raises 91.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<FunctionGroup> m_rootGroup;
};

using FunctionsConverter = DocumentConverter<FunctionDocument>;

} // namespace fdt
