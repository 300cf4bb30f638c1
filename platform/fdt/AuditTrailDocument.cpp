/*
 * Loads and stores the audit-trail entries through one shared list, which always exists, so both
 * directions use it without a null check.
 */
#include "fdt/AuditTrailDocument.h"

#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kAuditTrailDocumentEntry = "AuditTrailEntry";

} // namespace

AuditTrailDocument::AuditTrailDocument() : m_entries(std::make_shared<AuditTrailEntryList>()) {}

void AuditTrailDocument::setAuditTrailEntries(std::shared_ptr<AuditTrailEntryList> entries) {
    // The list is shared, not copied: later changes by the caller show in the document.
    m_entries = entries ? std::move(entries) : std::make_shared<AuditTrailEntryList>();
}

void AuditTrailDocument::LoadElement(xml::Node node) { detail::loadChildren(node, kAuditTrailDocumentEntry, *m_entries); }

void AuditTrailDocument::StoreElement(xml::Node node) { detail::storeChildren(node, kAuditTrailDocumentEntry, *m_entries); }

} // namespace fdt
