#pragma once

// A benchmark's ratio to its baseline: both run in turns in the same process and are timed on
// the process's CPU time, so a machine busy with other work slows neither one alone.

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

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

// The counters of an editor page measured against its model: the page's step beside the model's
// own load and write (page_ms, model_ms, page_per_model), the page's growth from the smaller to
// the larger size (growth), and the model's own growth beside it (model_<growth>).
inline void countPageAgainstModel(benchmark::State& state, const TurnTimes& toModel, const TurnTimes& toSize,
                                  const TurnTimes& modelToSize, const std::string& growth)
{
    state.counters["page_ms"] = 1000 * toModel.measuredSeconds / toModel.rounds;
    state.counters["model_ms"] = 1000 * toModel.baselineSeconds / toModel.rounds;
    state.counters["page_per_model"] = toModel.measuredSeconds / toModel.baselineSeconds;
    state.counters[growth] = toSize.measuredSeconds / toSize.baselineSeconds;
    state.counters["model_" + growth] = modelToSize.measuredSeconds / modelToSize.baselineSeconds;
}

}  // namespace bench
