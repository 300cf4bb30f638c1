#pragma once

#include "xml/Document.h"
#include "xml/XmlHelper.h"

#include <memory>
#include <string>

namespace WireLog {

class CXML_FDT;

// The writer of trace documents: the typed attributes and child elements of xml::XmlHelper,
// and the generation of one record's text. It holds the document it builds, so a second
// generation stores into the same document and root object; Trace_Xml takes a new writer per
// record.
class CXML_Helper : public xml::XmlHelper {
public:
    // Stores the root's tree below the document element "FdtTrace" and gives the XML of the
    // record element alone: no declaration, no root, no added white space. Never raises; on a
    // failure the text is left as it was and errorString says why.
    bool GenerateXML(std::string& text, const std::shared_ptr<CXML_FDT>& root);

    const std::string& errorString() const { return m_errorString; }

private:
    bool storeRoot(const xml::Node& node, std::string& text);

    xml::Document m_document;
    std::shared_ptr<CXML_FDT> m_root;
    std::string m_errorString;
};

} // namespace WireLog
