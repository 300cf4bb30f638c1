// A plant's frame at scale: what a frame asks of one DTM costs the same whether 1, 1,000 or
// 10,000 DTMs share the frame. In one run, for each size n (1, a tenth of the argument, the
// argument), n DTMs are hosted in a frame of their own, each in front of a simulated device on a
// channel of its own (wire delay 20 ms, on the manual clock), and taken through open, upload,
// compare, SetParameters, download and release (FrameDriver.h) in the run's frame; then n DTMs
// more are opened, uploaded and compared in a frame of their own, which is destroyed with every
// DTM open. One DTM alone takes both passes several times: the median of each phase is its
// figure. Throughout, one more DTM stays open in a frame of its own, so that what DTMs of one
// device type share (the default definitions) is loaded once for the run, and the run's frame
// has made its project's folders before the first pass is timed: no size pays for either.
// Counters, each phase named (open, upload, compare, set, download, release, destroy):
//   <phase>_ms_<n>             CPU time per DTM at n (the process's: a machine busy with other
//                              work slows it less)
//   <phase>_<m>_per_<n>        that at the next size m over that at n (goal: at most 1.2)
//   heap_kb_<n>                the heap held per DTM after the compare (n of 1,000 and more)
//   heap_<m>_per_<n>           the same at the largest size over the middle one (goal: 0.9 to 1.1)
// The run repeats three times and reports the medians (and means) of every counter; a run of
// 10,000 DTMs takes minutes. Read it with --benchmark_counters_tabular=true. The projects lie
// below TMPDIR, in memory when it is not set (main).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "os/Environment.h"

namespace {

using bench::FramePass;
using bench::FrameProject;
using bench::FrameRun;
using bench::Phase;

constexpr int kAloneRounds = 15;
constexpr std::array<Phase, 6> kAtWork = {bench::Open,     bench::Upload,  bench::Compare,
                                          bench::Set,      bench::Download, bench::Release};
constexpr std::array<Phase, 4> kDestroyed = {bench::Open, bench::Upload, bench::Compare, bench::Destroy};
constexpr std::array<Phase, 7> kReported = {bench::Open,     bench::Upload,  bench::Compare, bench::Set,
                                            bench::Download, bench::Release, bench::Destroy};

// What one size gave: CPU seconds per DTM of each phase, heap per DTM after the compare.
struct Figures {
    std::array<double, bench::kPhases> perDtm{};
    double heapPerDtm = 0;
    long failed = 0;
    std::string firstFailure;
};

void take(Figures& figures, const FramePass& pass)
{
    figures.failed += pass.failed;
    if (figures.firstFailure.empty())
        figures.firstFailure = pass.firstFailure;
}

// Both passes of n DTMs: at work in the run's frame, then destroyed with a frame of their own.
Figures passes(FrameProject& working, const std::string& prefix, int count)
{
    Figures figures;
    const FramePass atWork = FrameRun(working, prefix + "W", count).pass(kAtWork);
    take(figures, atWork);
    FrameProject destroyed;
    const FramePass ended = FrameRun(destroyed, prefix + "D", count).pass(kDestroyed);
    take(figures, ended);
    for (const Phase phase : kAtWork)
        figures.perDtm[phase] = atWork.seconds[phase] / count;
    figures.perDtm[bench::Destroy] = ended.seconds[bench::Destroy] / count;
    figures.heapPerDtm = atWork.heap[bench::Compare] / count;
    return figures;
}

// One DTM alone: the median of each phase over several rounds.
Figures alone(FrameProject& working, const std::string& prefix)
{
    Figures figures = passes(working, prefix + "A-", 1);
    std::array<std::vector<double>, bench::kPhases> rounds;
    for (int round = 0; round < kAloneRounds; ++round) {
        const Figures one = passes(working, prefix + "A" + std::to_string(round) + "-", 1);
        figures.failed += one.failed;
        if (figures.firstFailure.empty())
            figures.firstFailure = one.firstFailure;
        for (const Phase phase : kReported)
            rounds[phase].push_back(one.perDtm[phase]);
    }
    for (const Phase phase : kReported) {
        auto& values = rounds[phase];
        std::nth_element(values.begin(), values.begin() + kAloneRounds / 2, values.end());
        figures.perDtm[phase] = values[kAloneRounds / 2];
    }
    return figures;
}

void BM_FrameAtScale(benchmark::State& state)
{
    const int largest = static_cast<int>(state.range(0));
    const std::array<int, 3> sizes = {1, largest / 10, largest};
    static int runs = 0;
    const std::string run = "R" + std::to_string(++runs) + "-";
    for (auto _ : state) {
        FrameProject keeper;
        keeper.host->OpenDtm(PandevDtm::Main::ProgId, run + "KEEPER");
        FrameProject working;
        std::array<Figures, 3> figures;
        figures[0] = alone(working, run);
        for (std::size_t i = 1; i < sizes.size(); ++i)
            figures[i] = passes(working, run + "N" + std::to_string(sizes[i]) + "-", sizes[i]);
        for (const Figures& size : figures) {
            if (size.failed > 0) {
                state.SkipWithError((std::to_string(size.failed) + " failures; " + size.firstFailure).c_str());
                return;
            }
        }
        for (const Phase phase : kReported) {
            const std::string name = bench::kPhaseNames[phase];
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const std::string n = std::to_string(sizes[i]);
                state.counters[name + "_ms_" + n] = 1000 * figures[i].perDtm[phase];
                if (i > 0)
                    state.counters[name + "_" + n + "_per_" + std::to_string(sizes[i - 1])] =
                        figures[i].perDtm[phase] / figures[i - 1].perDtm[phase];
            }
        }
        for (std::size_t i = 1; i < sizes.size(); ++i)
            state.counters["heap_kb_" + std::to_string(sizes[i])] = figures[i].heapPerDtm / 1024.0;
        state.counters["heap_" + std::to_string(sizes[2]) + "_per_" + std::to_string(sizes[1])] =
            figures[2].heapPerDtm / figures[1].heapPerDtm;
    }
}

}  // namespace

// 1,000 (sizes 1, 100 and 1,000) for a quick look; 10,000 is the plant's frame.
BENCHMARK(BM_FrameAtScale)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The projects lie in memory where the machine has a memory file system, unless TMPDIR names
    // another place. A file system without a journal (ext4 made so) searches past every file
    // deleted in the last minutes whenever it makes a new one, and each save of a data set
    // replaces a file: at 10,000 DTMs the run would time that search instead of the DTMs.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm"))
        os::setEnv("TMPDIR", "/dev/shm");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
