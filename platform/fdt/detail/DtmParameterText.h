#pragma once

#include <string>
#include <string_view>

namespace fdt {
class DtmParameterDocument;
}

namespace fdt::detail {

// Writes a data set straight as text: the text that the tree DtmParameterDocument::StoreElement
// fills gives when formatted and written, without building the tree (the DTM stores its data set,
// a thousand variables and more, at every save). The declaration is the data of the text's "xml"
// processing instruction. Appends to text; raises what the parts' writing raises (a variable
// list made when first asked for raises what its maker raises).
void writeDataSetText(const DtmParameterDocument& document, std::string_view declaration, std::string& text);

} // namespace fdt::detail
