#pragma once

// Heap bytes in use now, as malloc counts them: the small blocks handed out and the mapped ones.

#include <malloc.h>

namespace bench {

inline double heapBytes()
{
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

} // namespace bench
