#pragma once

#include <memory>
#include <string>

#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"

namespace ZEBPDFunctionAccess {

// One device function to execute: the command named by its enumerator entry (number as the
// entry's name, extension as its index) and the request variables with the values to send.
class CXML_DevFunction : public models::Element {
public:
    using DtmVariableCollection = models::Children<fdt::DtmVariable>::CollectionPtr;

    const std::string& nodeId() const { return m_nodeId.value; }
    const std::string& comment() const { return m_comment.value; }
    // The entry when exactly one is held, else nothing.
    std::shared_ptr<fdt::EnumeratorEntry> EnumeratorEntry() { return m_EnumeratorEntry.single(); }
    // The collection itself, created empty when absent.
    const DtmVariableCollection& DtmVariable() { return m_DtmVariable.get(); }

    void nodeId(std::string value) { m_nodeId.put(std::move(value)); }
    void comment(std::string value) { m_comment.put(std::move(value)); }
    // Replaces the entry when exactly one is held, else adds it to those held.
    void EnumeratorEntry(std::shared_ptr<fdt::EnumeratorEntry> value) { m_EnumeratorEntry.putSingle(std::move(value)); }
    // Replaces the held collection; nothing drops it.
    void DtmVariable(DtmVariableCollection value) { m_DtmVariable.put(std::move(value)); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_nodeId;
    models::TextAttribute m_comment;
    models::Children<fdt::EnumeratorEntry> m_EnumeratorEntry;
    models::Children<fdt::DtmVariable> m_DtmVariable;
};

}  // namespace ZEBPDFunctionAccess
