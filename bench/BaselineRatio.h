#pragma once

// A benchmark's ratio to its baseline: both run in turns in the same process and are timed on
// the process's CPU time, so a machine busy with other work slows neither one alone.

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench {

inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU time of each side, summed over rounds taken in turns: at least the given rounds, and more
// until each side has used minSeconds of CPU time, so that short steps are not decided by a few
// slow rounds.
struct TurnTimes {
    int rounds = 0;
    double measuredSeconds = 0;
    double baselineSeconds = 0;
};

template <class Measured, class Baseline>
TurnTimes timesInTurns(Measured&& measured, Baseline&& baseline, int rounds, double minSeconds = 0)
{
    TurnTimes times;
    for (; times.rounds < rounds || times.measuredSeconds < minSeconds || times.baselineSeconds < minSeconds;
         ++times.rounds) {
        const double start = cpuSeconds();
        measured();
        const double middle = cpuSeconds();
        baseline();
        times.baselineSeconds += cpuSeconds() - middle;
        times.measuredSeconds += middle - start;
    }
    return times;
}

// CPU time of measured over CPU time of baseline, taken in turns as above.
template <class Measured, class Baseline>
double ratioToBaseline(Measured&& measured, Baseline&& baseline, int rounds, double minSeconds = 0)
{
    const TurnTimes times = timesInTurns(measured, baseline, rounds, minSeconds);
    return times.measuredSeconds / times.baselineSeconds;
}

// The same for steps of a few microseconds: each round calls each side batch times, so the clock
// readings around a round weigh nothing beside the work.
template <class Measured, class Baseline>
double ratioOfBatches(Measured&& measured, Baseline&& baseline, int batch)
{
    return ratioToBaseline(
        [&] {
            for (int i = 0; i < batch; ++i)
                benchmark::DoNotOptimize(measured());
        },
        [&] {
            for (int i = 0; i < batch; ++i)
                benchmark::DoNotOptimize(baseline());
        },
        50, 0.5);
}

}  // namespace bench
