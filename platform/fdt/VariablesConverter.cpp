/*
 * Turns XML text into a variables document and back. Both directions run inside com::trap, so a
 * raised failure becomes a false answer with its description in m_errorString. Read validates the
 * text and loads the root into an object; Write stores the object into a new tree and takes the
 * text from it.
 */
#include "fdt/VariablesConverter.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/XmlHelper.h"

namespace fdt {

namespace {

constexpr const char* kVariablesConverterFdtSchema = "FDTDataTypesSchema.xml";

} // namespace

bool VariablesConverter::Read(std::string_view xmlText, std::shared_ptr<VariablesDocument>& document,
                              std::shared_ptr<xml::SchemaCache> cache)
{
    bool read = false;
    const auto failure = com::trap([&] {
        const auto root = detail::validatedRoot(xmlText, cache, {kSchema, kVariablesConverterFdtSchema}, kRootName, m_errorString);
        // validatedRoot has already put the reason in m_errorString, and read is still false.
        if (!root)
            return;
        auto result = std::make_shared<VariablesDocument>();
        result->LoadElement(root);
        // Assigned after LoadElement, so a load that raises midway leaves no half-filled document
        // with the caller.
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
        auto root = detail::newDocumentRoot(kRootName);
        root.setAttribute("xmlns", com::concat({"x-schema:", kSchema}));
        root.setAttribute("xmlns:fdt", std::string(io::kFdtNamespace));
        document->StoreElement(root);
        xml::XmlHelper().PrettyFormatXMLDoc(root, "");
        xmlText = root.ownerDocument().xml();
    });
    if (failure) {
        m_errorString = failure->description();
        return false;
    }
    return true;
}

} // namespace fdt
