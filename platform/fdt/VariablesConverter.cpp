#include "fdt/VariablesConverter.h"

#include "fdt/ElementIo.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

#include <exception>

namespace fdt {

namespace {

constexpr const char* kFdtSchema = "FDTDataTypesSchema.xml";

} // namespace

bool VariablesConverter::Read(std::string_view xmlText, std::shared_ptr<VariablesDocument>& document,
                              std::shared_ptr<xml::SchemaCache> cache)
{
    try {
        if (!cache)
            cache = std::make_shared<xml::SchemaCache>();
        // Without its schema a document would only be parsed; refuse rather than read it unchecked.
        for (const char* schema : {kSchema, kFdtSchema}) {
            if (!cache->HasSchema(schema) && !cache->AddSchema(schema)) {
                m_errorString = cache->lastError();
                return false;
            }
        }
        xml::Document parsed;
        if (!cache->ParseText(xmlText, parsed)) {
            m_errorString = cache->ParseErrorText(parsed);
            return false;
        }
        auto root = parsed.selectSingleNode(kRootName);
        if (!root) {
            m_errorString = std::string("The top level node is not '") + kRootName + "'";
            return false;
        }
        auto result = std::make_shared<VariablesDocument>();
        result->LoadElement(root);
        document = std::move(result);
        return true;
    } catch (const std::exception& e) {
        m_errorString = e.what();
        return false;
    }
}

bool VariablesConverter::Write(const std::shared_ptr<VariablesDocument>& document, std::string& xmlText)
{
    if (!document) {
        m_errorString = "No variables document to write";
        return false;
    }
    try {
        auto written = xml::Document::create();
        written.appendChild(written.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
        auto root = written.createElement(kRootName);
        written.setDocumentElement(root);
        root.setAttribute("xmlns", std::string("x-schema:") + kSchema);
        root.setAttribute("xmlns:fdt", std::string(io::kFdtNamespace));
        document->StoreElement(root);
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        xmlText = written.xml();
        return true;
    } catch (const std::exception& e) {
        m_errorString = e.what();
        return false;
    }
}

} // namespace fdt
