#pragma once

#include <memory>
#include <string>

#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "fdt/EnumeratorEntry.h"

namespace ZEBPDAccessInformation {

// One device function, that is one HART command of the device type: the enumerator entry
// names the command number (its name, decimal text) and extension (its index).
class CXML_DevFunction : public models::Element {
public:
    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& comment() const { return m_comment.value; }
    // The entry when exactly one is held, else nothing.
    std::shared_ptr<fdt::EnumeratorEntry> EnumeratorEntry() { return m_EnumeratorEntry.single(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void comment(std::string value) { m_comment.put(std::move(value)); }
    // Replaces the entry when exactly one is held, else adds it to those held.
    void EnumeratorEntry(std::shared_ptr<fdt::EnumeratorEntry> value) { m_EnumeratorEntry.putSingle(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_comment;
    models::Children<fdt::EnumeratorEntry> m_EnumeratorEntry;
};

}  // namespace ZEBPDAccessInformation
