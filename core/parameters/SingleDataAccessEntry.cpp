/*
 * Tracks one pending request: the transaction ids still open and, separately, the ids already
 * answered to the client. Adding an open id creates its collection on demand, while querying or
 * removing one never does. The two records are independent, so removing an open id does not mark
 * it as answered.
 */
#include "core/parameters/SingleDataAccessEntry.h"

#include "core/dtm/MemoryCount.h"

#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDFunctionAccess/CXML_Values.h"
#include "ZEBPDParameterAccess/CXML_Access.h"
#include "com/Strings.h"
#include "dataaccess/IZEBDataAccessCallback.h"

namespace PandevDtm {

namespace {
// Shared by constructor and destructor, so both counts are reported under the same name.
constexpr std::string_view kSingleDataAccessEntryClassName = "SingleDataAccessEntry";
}

SingleDataAccessEntry::SingleDataAccessEntry() { MemoryCountInitialized(kSingleDataAccessEntryClassName); }

SingleDataAccessEntry::~SingleDataAccessEntry() { MemoryCountTerminated(kSingleDataAccessEntryClassName); }

void SingleDataAccessEntry::FunctionDocument(std::shared_ptr<ZEBPDFunctionAccess::CXML_Values> value) {
    m_functionDocument = std::move(value);
}

void SingleDataAccessEntry::InformationDocument(std::shared_ptr<ZEBPDAccessInformation::CXML_Information> value) {
    m_informationDocument = std::move(value);
}

void SingleDataAccessEntry::AccessDocument(std::shared_ptr<ZEBPDParameterAccess::CXML_Access> value) {
    m_accessDocument = std::move(value);
}

const std::shared_ptr<SingleDataAccessEntry::InvokeIdCollection>& SingleDataAccessEntry::InvokeIds() {
    // Callers get the same collection each time, so a held pointer also sees ids added later.
    if (!m_invokeIds)
        m_invokeIds = std::make_shared<InvokeIdCollection>();
    return m_invokeIds;
}

void SingleDataAccessEntry::AddInvokeId(const std::string& id) { InvokeIds()->Add(id, id); }

// Each id is its own key, and keys compare without regard to case.
void SingleDataAccessEntry::RemoveInvokeId(std::string_view id) {
    // The check also covers a collection not yet created, which makes the dereference below valid.
    if (IncludesInvokeID(id))
        m_invokeIds->Remove(id);
}

bool SingleDataAccessEntry::IncludesInvokeID(std::string_view id) const { return m_invokeIds && m_invokeIds->Exists(id); }

// Ids are stored case-folded and looked up the same way: after noting "U1", asking for "u1" finds
// it. Noting an id twice leaves one entry.
void SingleDataAccessEntry::NoteAnsweredId(std::string_view id) { m_answeredIds.insert(com::foldCase(id)); }

bool SingleDataAccessEntry::AnsweredId(std::string_view id) const {
    return m_answeredIds.contains(com::foldCase(id));
}

} // namespace PandevDtm
