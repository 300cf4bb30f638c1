#pragma once

#include <optional>
#include <string_view>

namespace xml {
class SchemaCache;
}

namespace plinth {

// The function id named by a function-call document: the "functionId" attribute of its
// "FunctionCall" element (with or without the "fdt" prefix, at any depth), e.g.
//   <FDT><FunctionCall functionId="108"/></FDT>
// Nothing when the text does not parse or names no whole 32-bit function id.
std::optional<long> FunctionIdOf(std::string_view functionCall, xml::SchemaCache& cache);

} // namespace plinth
