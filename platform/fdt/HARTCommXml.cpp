#include "fdt/HARTCommXml.h"

#include "fdt/ElementIo.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace fdt {

namespace {

constexpr const char* kFdtSchema = "FDTDataTypesSchema.xml";

} // namespace

bool HARTCommXml::LoadXML(std::string_view xmlText, HARTCommDocument& document,
                          std::shared_ptr<xml::SchemaCache> cache) {
    bool loaded = false;
    const auto failure = com::trap([&] {
        if (!cache)
            cache = std::make_shared<xml::SchemaCache>();
        for (const char* schema : {HARTCommDocument::kSchema, kFdtSchema}) {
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
        const auto root = parsed.documentElement();
        if (!root || !root.nameIs(HARTCommDocument::kRootName) || root.namespaceURI() != HARTCommDocument::kNamespace) {
            m_errorString = std::string("The top level node is not '") + HARTCommDocument::kRootName + "' of '" +
                            HARTCommDocument::kNamespace + "'";
            return;
        }
        HARTCommDocument read;
        read.LoadElement(root);
        document = std::move(read);
        loaded = true;
    });
    if (failure)
        m_errorString = failure->description();
    return loaded;
}

bool HARTCommXml::GenerateXML(std::string& xmlText, const HARTCommDocument& document) {
    const auto failure = com::trap([&] {
        auto written = xml::Document::create();
        written.appendChild(written.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'"));
        auto root = written.createElement(HARTCommDocument::kRootName);
        written.setDocumentElement(root);
        root.setAttribute("xmlns", HARTCommDocument::kNamespace);
        document.StoreElement(root);
        xmlText = written.xml();
    });
    if (failure) {
        m_errorString = failure->description();
        return false;
    }
    return true;
}

} // namespace fdt
