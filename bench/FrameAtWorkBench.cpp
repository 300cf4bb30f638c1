// A plant's frame at work: N DTMs hosted in one stand-in frame (1, 100 and 1,000), each in front
// of a simulated device on a channel of its own (wire delay 20 ms, on the manual clock), taken
// through the phases a frame runs on one message loop: open (with the channel handed over),
// upload all (every upload asked for at once, then the loop run until each has reported), compare
// all, SetParameters (one text of the data set changed, as a frame's editor does), download all,
// save and release. Before the N DTMs, one DTM alone is taken through the same phases several
// times: the median of each phase is the baseline of the same run.
// Counters:
//   <phase>_ms       CPU time per DTM at N (the process's: a machine busy with other work slows
//                    it less)
//   <phase>_ratio    that over the same phase of the one DTM alone (goal: at most 1.2)
//   <phase>_heap_kb  the heap held per DTM after the phase, beyond what was held before the N
//                    DTMs opened (goal: under 300)
//   unended, twice   the frame's uploads and downloads, and the requests on the channels, that
//                    never ended or ended more than once (goal: none)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "ProgramObject.h"

namespace {

using bench::FramePass;
using bench::FrameRun;
using bench::Phase;

constexpr int kBaselineRounds = 15;
constexpr std::array<Phase, 7> kAtWork = {bench::Open,     bench::Upload, bench::Compare, bench::Set,
                                          bench::Download, bench::Save,   bench::Release};

bench::ProgramObject<bench::FrameProject> project;

FramePass atWork(const std::string& prefix, int count)
{
    return FrameRun(project.get(), prefix, count).pass(kAtWork);
}

// The median CPU seconds of each phase of one DTM alone, over several passes after a first one
// that loads what every DTM shares.
std::array<double, bench::kPhases> baseline(const std::string& prefix, FramePass& check)
{
    atWork(prefix + "W-", 1);
    std::array<std::vector<double>, bench::kPhases> rounds;
    for (int round = 0; round < kBaselineRounds; ++round) {
        const FramePass pass = atWork(prefix + "B" + std::to_string(round) + "-", 1);
        for (const Phase phase : kAtWork)
            rounds[phase].push_back(pass.seconds[phase]);
        check.failed += pass.failed;
        if (check.firstFailure.empty())
            check.firstFailure = pass.firstFailure;
    }
    std::array<double, bench::kPhases> medians{};
    for (const Phase phase : kAtWork) {
        auto& values = rounds[phase];
        std::nth_element(values.begin(), values.begin() + kBaselineRounds / 2, values.end());
        medians[phase] = values[kBaselineRounds / 2];
    }
    return medians;
}

void BM_FrameAtWork(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    static int runs = 0;
    const std::string run = "R" + std::to_string(++runs) + "-";
    for (auto _ : state) {
        FramePass check;
        const auto alone = baseline(run, check);
        const FramePass pass = atWork(run + "N-", count);
        if (check.failed > 0 || pass.failed > 0) {
            const std::string& first = check.failed > 0 ? check.firstFailure : pass.firstFailure;
            state.SkipWithError((std::to_string(check.failed + pass.failed) + " failures; " + first).c_str());
            return;
        }
        for (const Phase phase : kAtWork) {
            const std::string name = bench::kPhaseNames[phase];
            const double perDtm = pass.seconds[phase] / count;
            state.counters[name + "_ms"] = 1000 * perDtm;
            state.counters[name + "_ratio"] = perDtm / alone[phase];
            state.counters[name + "_heap_kb"] = pass.heap[phase] / count / 1024.0;
        }
        state.counters["unended"] = static_cast<double>(pass.unended);
        state.counters["twice"] = static_cast<double>(pass.twice);
    }
}

}  // namespace

BENCHMARK(BM_FrameAtWork)->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { project.end(); });
}
