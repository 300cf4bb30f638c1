#include "fdt/HARTCommXml.h"

#include "fdt/detail/DocumentIo.h"

#include "com/Error.h"
#include "xml/Document.h"

namespace fdt {

namespace {

constexpr const char* kFdtSchema = "FDTDataTypesSchema.xml";

} // namespace

bool HARTCommXml::LoadXML(std::string_view xmlText, HARTCommDocument& document,
                          std::shared_ptr<xml::SchemaCache> cache) {
    bool loaded = false;
    const auto failure = com::trap([&] {
        const auto root = detail::validatedRoot(xmlText, cache, {HARTCommDocument::kSchema, kFdtSchema},
                                                HARTCommDocument::kRootName, m_errorString);
        if (!root)
            return;
        // Another FDT root (of the command definitions, say) or none at all would pass unchecked.
        if (root.namespaceURI() != HARTCommDocument::kNamespace) {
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
        auto root = detail::newDocumentRoot(HARTCommDocument::kRootName);
        root.setAttribute("xmlns", HARTCommDocument::kNamespace);
        document.StoreElement(root);
        xmlText = root.ownerDocument().xml();
    });
    if (failure) {
        m_errorString = failure->description();
        return false;
    }
    return true;
}

} // namespace fdt
