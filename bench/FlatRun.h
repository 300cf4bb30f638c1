#pragma once

// A run of many like steps measured for flatness: the heap after the first window of steps and
// at the end, and the time the first and the last window took. A session that keeps something
// per step, or slows as it goes, shows it here.

#include "BaselineRatio.h"
#include "HeapInUse.h"

#include <cstdint>
#include <functional>

namespace bench {

struct FlatRun {
    double heapAfterFirst = 0;
    double heapAtEnd = 0;
    double firstSeconds = 0;
    double lastSeconds = 0;
    // The step that failed, 0 when every step ran.
    int64_t failedStep = 0;

    double growthKB() const { return (heapAtEnd - heapAfterFirst) / 1024; }
    double lastToFirst() const { return lastSeconds / firstSeconds; }
};

// Runs step(1) to step(count); window is how many steps the first and the last window hold.
inline FlatRun runFlat(int64_t count, int64_t window, const std::function<bool(int64_t)>& step)
{
    FlatRun run;
    for (int64_t n = 1; n <= count; ++n) {
        const double start = cpuSeconds();
        if (!step(n)) {
            run.failedStep = n;
            return run;
        }
        const double seconds = cpuSeconds() - start;
        if (n <= window)
            run.firstSeconds += seconds;
        if (n > count - window)
            run.lastSeconds += seconds;
        if (n == window)
            run.heapAfterFirst = heapBytes();
    }
    run.heapAtEnd = heapBytes();
    return run;
}

} // namespace bench
