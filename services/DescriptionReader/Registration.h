#pragma once

#include "com/ClassRegistry.h"

namespace DescriptionReader {

// Registers "SpecReader.CSVD_parser", "SpecReader.CSVD_Sequence" and "SpecReader.CSVD_Scanner"
// with their class ids.
void registerClasses(com::ClassRegistry& registry);

} // namespace DescriptionReader
