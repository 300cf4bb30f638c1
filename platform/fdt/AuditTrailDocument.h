#pragma once
// An audit-trail document (the "AuditTrail" element of an FDT audit-trail document,
// "DTMAuditTrailSchema.xml"): its entries in order. AuditTrailConverter turns it into text and
// back.

#include "fdt/AuditTrailEntry.h"
#include "fdt/DocumentConverter.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

using AuditTrailEntryList = com::Collection<std::shared_ptr<AuditTrailEntry>>;

class AuditTrailDocument : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMAuditTrailSchema.xml";
    static constexpr const char* kElement = "AuditTrail";

    AuditTrailDocument();

    // Never nothing (putting nothing puts an empty list).
    std::shared_ptr<AuditTrailEntryList> AuditTrailEntries() const { return m_entries; }
    void setAuditTrailEntries(std::shared_ptr<AuditTrailEntryList> entries);

    // Loading appends the entries to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<AuditTrailEntryList> m_entries;
};

using AuditTrailConverter = DocumentConverter<AuditTrailDocument>;

} // namespace fdt
