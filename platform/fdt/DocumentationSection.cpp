#include "fdt/DocumentationSection.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kDocumentationSectionSection = "Section";
constexpr const char* kDocumentationSectionEntry = "Entry";
constexpr const char* kPicture = "Picture";

} // namespace

DocumentationSection::DocumentationSection()
    : m_sections(std::make_shared<DocumentationSectionList>()), m_entries(std::make_shared<DocumentationEntryList>()),
      m_pictures(std::make_shared<DocumentationPictureList>()) {}

void DocumentationSection::LoadElement(xml::Node node) {
    io::read(node, "keyText", m_keyText);
    detail::loadChildren(node, kDocumentationSectionSection, *m_sections);
    detail::loadChildren(node, kDocumentationSectionEntry, *m_entries);
    detail::loadChildren(node, kPicture, *m_pictures);
}

void DocumentationSection::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "keyText", m_keyText);
    detail::storeChildren(node, kDocumentationSectionSection, *m_sections);
    detail::storeChildren(node, kDocumentationSectionEntry, *m_entries);
    detail::storeChildren(node, kPicture, *m_pictures);
}

} // namespace fdt
