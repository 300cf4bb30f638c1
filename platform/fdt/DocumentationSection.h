#pragma once
// A section of a documentation document (a "Section" element): the key text through which the
// style sheet knows it, and in insertion order its sub-sections, its entries and its pictures.

#include "fdt/DocumentationEntry.h"
#include "fdt/DocumentationPicture.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>
#include <string>

namespace fdt {

class DocumentationSection;

using DocumentationSectionList = com::Collection<std::shared_ptr<DocumentationSection>>;
using DocumentationEntryList = com::Collection<std::shared_ptr<DocumentationEntry>>;
using DocumentationPictureList = com::Collection<std::shared_ptr<DocumentationPicture>>;

class DocumentationSection : public com::Object, public xml::StorableElement {
public:
    DocumentationSection();

    const std::string& keyText() const { return m_keyText; }
    void setKeyText(std::string keyText) { m_keyText = std::move(keyText); }
    // The lists are never nothing.
    std::shared_ptr<DocumentationSectionList> Sections() const { return m_sections; }
    std::shared_ptr<DocumentationEntryList> Entries() const { return m_entries; }
    std::shared_ptr<DocumentationPictureList> Pictures() const { return m_pictures; }

    // Loading appends to the lists.
    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::string m_keyText;
    std::shared_ptr<DocumentationSectionList> m_sections;
    std::shared_ptr<DocumentationEntryList> m_entries;
    std::shared_ptr<DocumentationPictureList> m_pictures;
};

} // namespace fdt
