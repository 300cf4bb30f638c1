#include "plinth/FunctionCall.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "xml/SchemaCache.h"

#include <cmath>

namespace plinth {

namespace {

xml::Node findFunctionCall(const xml::Node& element) {
    if (element.nameIs("FunctionCall") || element.nameIs("fdt:FunctionCall"))
        return element;
    for (const xml::Node& child : element.childNodes()) {
        if (child.nodeType() != xml::NodeType::Element)
            continue;
        if (xml::Node found = findFunctionCall(child))
            return found;
    }
    return {};
}

} // namespace

std::optional<long> FunctionIdOf(std::string_view functionCall, xml::SchemaCache& cache) {
    if (functionCall.empty())
        return std::nullopt;
    xml::Document document;
    if (!cache.ParseText(functionCall, document))
        return std::nullopt;
    const xml::Node root = document.documentElement();
    if (!root)
        return std::nullopt;
    const xml::Node call = findFunctionCall(root);
    const xml::Node id = call ? call.getNamedItem("functionId") : xml::Node();
    if (!id)
        return std::nullopt;
    const std::string text = id.text();
    long number = 0;
    bool whole = false;
    com::resumeNext([&] {
        const double value = com::Val(text);
        // Range first: converting a double beyond the range of long is undefined.
        whole = com::IsNumeric(com::Variant(text)) && value >= -2147483648.0 && value <= 2147483647.0 &&
                value == std::trunc(value);
        if (whole)
            number = static_cast<long>(value);
    });
    if (!whole)
        return std::nullopt;
    return number;
}

} // namespace plinth
