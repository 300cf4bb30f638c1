#pragma once

#include <cstdint>

namespace DescriptionReader {

// Whether a sequence of a description reads or writes its records.
enum TSequenceType : int32_t {
    sequenceRead = 0,
    sequenceWrite = 1,
};

} // namespace DescriptionReader
