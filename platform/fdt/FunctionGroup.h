#pragma once
// A group of functions (a "FunctionGroup" element of the DTM functions document): three texts, an
// attribute set (sub-groups only), and four ordered lists: function entries, standard function
// entries, document entries and sub-groups.

#include "fdt/DocumentEntry.h"
#include "fdt/FunctionAttributes.h"
#include "fdt/FunctionEntry.h"
#include "fdt/StandardFunctionEntry.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class FunctionGroup;

using FunctionEntryList = com::Collection<std::shared_ptr<FunctionEntry>>;
using StandardFunctionEntryList = com::Collection<std::shared_ptr<StandardFunctionEntry>>;
using DocumentEntryList = com::Collection<std::shared_ptr<DocumentEntry>>;
using FunctionGroupList = com::Collection<std::shared_ptr<FunctionGroup>>;

class FunctionGroup : public com::Object, public xml::StorableElement {
public:
    FunctionGroup();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& descriptor() const { return m_descriptor; }
    void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
    // Nothing until one is put or loaded.
    std::shared_ptr<FunctionAttributes> Attributes() const { return m_attributes; }
    void setAttributes(std::shared_ptr<FunctionAttributes> attributes) { m_attributes = std::move(attributes); }

    // The lists are never nothing (putting nothing puts an empty list).
    std::shared_ptr<FunctionEntryList> Functions() const { return m_functions; }
    void setFunctions(std::shared_ptr<FunctionEntryList> functions);
    std::shared_ptr<StandardFunctionEntryList> StandardFunctions() const { return m_standardFunctions; }
    void setStandardFunctions(std::shared_ptr<StandardFunctionEntryList> standardFunctions);
    std::shared_ptr<DocumentEntryList> Documents() const { return m_documents; }
    void setDocuments(std::shared_ptr<DocumentEntryList> documents);
    std::shared_ptr<FunctionGroupList> FunctionGroups() const { return m_functionGroups; }
    void setFunctionGroups(std::shared_ptr<FunctionGroupList> functionGroups);

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_name;
    std::string m_label;
    std::string m_descriptor;
    std::shared_ptr<FunctionAttributes> m_attributes;
    std::shared_ptr<FunctionEntryList> m_functions;
    std::shared_ptr<StandardFunctionEntryList> m_standardFunctions;
    std::shared_ptr<DocumentEntryList> m_documents;
    std::shared_ptr<FunctionGroupList> m_functionGroups;
};

} // namespace fdt
