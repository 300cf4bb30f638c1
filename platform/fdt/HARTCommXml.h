#pragma once
// Reads HART communication documents from XML text and writes them as text. Both directions
// answer a Boolean and keep the reason of the last failure in errorString (a later success does
// not clear it).

#include "fdt/HARTCommDocument.h"

#include "com/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace fdt {

class HARTCommXml : public com::Object {
public:
    const std::string& errorString() const { return m_errorString; }

    // Parses the text with validation against "FDTHARTCommunicationSchema.xml" (registered in
    // the cache, with "FDTDataTypesSchema.xml", when absent; a cache of its own when none is
    // given). A root "FDT" outside that namespace is refused, as it would pass unchecked. On
    // failure the document argument is not touched. A text in the very form GenerateXML writes
    // (valid by construction) reads back as its document without a parse.
    bool LoadXML(std::string_view xmlText, HARTCommDocument& document,
                 std::shared_ptr<xml::SchemaCache> cache = nullptr);
    // Writes the document as a new XML text with its declaration and no indentation. On
    // failure the text argument is not touched.
    bool GenerateXML(std::string& xmlText, const HARTCommDocument& document);

private:
    std::string m_errorString;
};

} // namespace fdt
