#include "fdt/VariablesConverter.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"
#include "xml/XmlHelper.h"

namespace fdt {

namespace {

constexpr const char* kFdtSchema = "FDTDataTypesSchema.xml";

} // namespace

bool VariablesConverter::Read(std::string_view xmlText, std::shared_ptr<VariablesDocument>& document,
                              std::shared_ptr<xml::SchemaCache> cache)
{
    bool read = false;
    const auto failure = com::trap([&] {
        if (!cache)
            cache = std::make_shared<xml::SchemaCache>();
        // Without its schema a document would only be parsed; refuse rather than read it unchecked.
        for (const char* schema : {kSchema, kFdtSchema}) {
            if (!cache->HasSchema(schema) && !cache->AddSchema(schema)) {
                m_errorString = cache->lastError();
                return;
            }
        }
        xml::Document parsed;
        if (!cache->ParseText(xmlText, parsed)) {
            m_errorString = cache->ParseErrorText(parsed);
            return;
        }
        auto root = parsed.selectSingleNode(kRootName);
        if (!root) {
            m_errorString = std::string("The top level node is not '") + kRootName + "'";
            return;
        }
        auto result = std::make_shared<VariablesDocument>();
        result->LoadElement(root);
        document = std::move(result);
        read = true;
    });
    if (failure)
        m_errorString = failure->description();
    return read;
}

bool VariablesConverter::Write(const std::shared_ptr<VariablesDocument>& document, std::string& xmlText)
{
    if (!document) {
        m_errorString = "No variables document to write";
        return false;
    }
    const auto failure = com::trap([&] {
        auto written = xml::Document::create();
        written.appendChild(written.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
        auto root = written.createElement(kRootName);
        written.setDocumentElement(root);
        root.setAttribute("xmlns", std::string("x-schema:") + kSchema);
        root.setAttribute("xmlns:fdt", std::string(io::kFdtNamespace));
        document->StoreElement(root);
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        xmlText = written.xml();
    });
    if (failure) {
        m_errorString = failure->description();
        return false;
    }
    return true;
}

} // namespace fdt
