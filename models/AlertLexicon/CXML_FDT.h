#pragma once

#include <string>

#include "AlertLexicon/CXML_MessageEntry.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace AlertLexicon {

// The root "FDT" of a status-text file: its node id and version, then the entries.
class CXML_FDT : public models::Element {
public:
    using MessageEntryCollection = models::Children<CXML_MessageEntry>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    // The collection itself, created empty when absent.
    const MessageEntryCollection& MessageEntry() { return m_MessageEntry.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    // Replaces the held collection; nothing drops it.
    void MessageEntry(MessageEntryCollection value) { m_MessageEntry.put(std::move(value)); }

    // Major number, a point and minor number.
    const std::string& version() const { return m_version.value; }
    void version(std::string value) { m_version.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_version;
    models::Children<CXML_MessageEntry> m_MessageEntry;
};

}  // namespace AlertLexicon
