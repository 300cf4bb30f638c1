/*
 * Turns a tree of trace objects into the text of one record, by way of an XML document that is
 * built on first use. GenerateXML prepares the document and finds its root element; storeRoot then
 * fills it and reads the record back.
 */
#include "WireLog/CXML_Helper.h"

#include "WireLog/CXML_FDT.h"

#include "com/Error.h"

namespace WireLog {

namespace {

constexpr const char* kRootElement = "FdtTrace";

xml::Document newTraceDocument() {
    xml::Document document = xml::Document::create();
    document.setResolveExternals(true);
    document.appendChild(document.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
    document.setDocumentElement(document.createElement(kRootElement));
    return document;
}

} // namespace

bool CXML_Helper::GenerateXML(std::string& text, const std::shared_ptr<CXML_FDT>& root) {
    // Only the first call takes the root; later calls store m_root again, whatever they are given.
    if (!m_document) {
        m_document = newTraceDocument();
        m_root = root;
    }
    const xml::Node node = m_document.selectSingleNode(kRootElement);
    if (!node) {
        m_errorString = "The top level node is not 'FdtTrace'";
        return false;
    }
    return storeRoot(node, text);
}

bool CXML_Helper::storeRoot(const xml::Node& node, std::string& text) {
    // The text is collected here and moved out only after success, so a failure halfway leaves the
    // caller's string alone.
    std::string written;
    const auto failure = com::trap([&] {
        if (!m_root)
            com::raise(com::err::ObjectNotSet);
        m_root->StoreElement(node);
        // A record that could not be stored leaves the root empty: there is no text to give.
        written = node.firstChild().xml();
    });
    if (failure) {
        m_errorString = "The structure doesn't conform to FDTTraceSchema.xml";
        return false;
    }
    text = std::move(written);
    return true;
}

} // namespace WireLog
