#include "fdt/DocumentEntry.h"

#include "fdt/ElementIo.h"

#include "xml/Document.h"

namespace fdt {

namespace {

constexpr const char* kViewerElement = "Viewer";
constexpr const char* kProgramAttribute = "program";

} // namespace

DocumentEntry::DocumentEntry() : m_viewers(std::make_shared<ViewerList>()) {}

void DocumentEntry::setViewers(std::shared_ptr<ViewerList> viewers) {
    m_viewers = viewers ? std::move(viewers) : std::make_shared<ViewerList>();
}

void DocumentEntry::LoadElement(xml::Node node) {
    io::read(node, "path", m_path);
    io::read(node, "name", m_name);
    io::read(node, "label", m_label);
    for (auto viewer : node.selectNodes(kViewerElement)) {
        std::string program;
        io::read(viewer, kProgramAttribute, program);
        m_viewers->Add(std::move(program));
    }
}

void DocumentEntry::StoreElement(xml::Node node) {
    xml::XmlHelper helper;
    io::write(helper, node, "path", m_path);
    io::write(helper, node, "name", m_name);
    io::write(helper, node, "label", m_label);
    for (const std::string& program : *m_viewers) {
        auto viewer = node.ownerDocument().createElement(kViewerElement);
        node.appendChild(viewer);
        io::write(helper, viewer, kProgramAttribute, program);
    }
}

} // namespace fdt
