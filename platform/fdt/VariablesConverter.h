#pragma once
// Turns a variables document into XML text and back. Both directions answer a Boolean and keep
// the reason of the last failure in errorString (a later success does not clear it).

#include "fdt/VariablesDocument.h"

#include "com/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace fdt {

class VariablesConverter : public com::Object {
public:
    static constexpr const char* kSchema = "ParameterListSchema.xml";
    static constexpr const char* kRootName = "Variables";

    const std::string& errorString() const { return m_errorString; }

    // Parses the text with validation against "ParameterListSchema.xml" (registered in the
    // cache, with "FDTDataTypesSchema.xml", when absent; a cache of its own when none is given)
    // and hands out a new document object. On failure the document argument is not touched.
    bool Read(std::string_view xmlText, std::shared_ptr<VariablesDocument>& document,
              std::shared_ptr<xml::SchemaCache> cache = nullptr);
    // Writes the document as a new indented XML text with its declaration. On failure the text
    // argument is not touched.
    bool Write(const std::shared_ptr<VariablesDocument>& document, std::string& xmlText);

private:
    std::string m_errorString;
};

} // namespace fdt
