#pragma once
// Registers the FDT data-type classes by ProgID ("FDTDataTypes.<Class>", the variables document
// classes as "DTMParameterList.<Class>") and class id.

namespace com {
class ClassRegistry;
}

namespace fdt {

void registerClasses(com::ClassRegistry& registry);

} // namespace fdt
