#pragma once
// The instances the frame's topology names for an instance, its parents or its children, in the
// frame's order (the "SystemTagList" element of a topology document, "DTMTopologySchema.xml").
// TopologyConverter turns it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/SystemTag.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

using SystemTagCollection = com::Collection<std::shared_ptr<SystemTag>>;

class SystemTagList : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMTopologySchema.xml";
    static constexpr const char* kElement = "SystemTagList";

    SystemTagList();

    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<SystemTagCollection> SystemTags() const { return m_systemTags; }
    void setSystemTags(std::shared_ptr<SystemTagCollection> systemTags);

    // Loading appends the system tags to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<SystemTagCollection> m_systemTags;
};

using TopologyConverter = DocumentConverter<SystemTagList>;

} // namespace fdt
