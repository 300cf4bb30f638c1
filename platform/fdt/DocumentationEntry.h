#pragma once
// One documented value (an "Entry" element of a documentation document): a name, a comment,
// the value as shown, and for a value taken from a DTM variable the variable's status
// information.

#include "fdt/EnumeratorEntry.h"

#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class DocumentationEntry : public com::Object, public xml::StorableElement {
public:
    DocumentationEntry();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& comment() const { return m_comment; }
    void setComment(std::string comment) { m_comment = std::move(comment); }
    const std::string& value() const { return m_value; }
    void setValue(std::string value) { m_value = std::move(value); }
    // Never nothing (putting nothing puts an empty list); a put keeps the list itself, not a copy.
    std::shared_ptr<EnumeratorEntryList> StatusInformation() const { return m_statusInformation; }
    void setStatusInformation(std::shared_ptr<EnumeratorEntryList> statusInformation);

    // Loading appends the status entries to the list.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_name;
    std::string m_comment;
    std::string m_value;
    std::shared_ptr<EnumeratorEntryList> m_statusInformation;
};

} // namespace fdt
