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
// Beside the DTMs, the machine alone: n owners each hold as many bytes as a DTM holds after the
// compare, in small blocks, made as the DTMs make theirs (a third owner after owner, as the opens
// do; the rest a block of each owner in turn, as uploads that run at once do). Then each owner in
// turn reads and writes its blocks and makes and frees a fifth as many (what a SetParameters does
// to memory), and at last they are freed owner by owner (the frame destroyed). No DTM work is in
// it, so its ratios are what a heap ten times as large costs the same work on this machine.
// Counters, each phase named (open, upload, compare, set, download, release, destroy):
//   <phase>_ms_<n>             CPU time per DTM at n (the process's: a machine busy with other
//                              work slows it less)
//   <phase>_<m>_per_<n>        that at the next size m over that at n (goal: at most 1.2)
//   heap_kb_<n>                the heap held per DTM after the compare (n of 1,000 and more)
//   heap_<m>_per_<n>           the same at the largest size over the middle one (goal: 0.9 to 1.1)
//   heap_only_<work>_<m>_per_<n>  the machine alone (work: touch, free), at the largest size over
//                              the middle one
// The run repeats three times and reports the medians (and means) of every counter; a run of
// 10,000 DTMs takes minutes. Read it with --benchmark_counters_tabular=true. The projects lie
// below TMPDIR, in memory when it is not set (main).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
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

// The machine alone, for n owners of the given bytes each: CPU seconds per owner of touching
// its blocks (with as many made and freed again) and of freeing them.
struct HeapOnly {
    double touch = 0;
    double free = 0;
};

HeapOnly heapOnly(int owners, double bytesEach)
{
    // Sizes of the small objects a DTM is made of, in turn.
    constexpr std::array<std::size_t, 8> kSizes = {24, 32, 48, 64, 40, 96, 32, 128};
    constexpr std::size_t kMeanSize = 58;
    const auto blocksEach = static_cast<std::size_t>(bytesEach / kMeanSize);
    const std::size_t madeInTurn = blocksEach / 3;
    std::vector<std::vector<void*>> blocks(static_cast<std::size_t>(owners));
    std::size_t next = 0;
    const auto make = [&](std::vector<void*>& owned) { owned.push_back(std::malloc(kSizes[next++ % kSizes.size()])); };
    for (auto& owned : blocks) {
        owned.reserve(blocksEach);
        for (std::size_t i = 0; i < madeInTurn; ++i)
            make(owned);
    }
    for (std::size_t i = madeInTurn; i < blocksEach; ++i)
        for (auto& owned : blocks)
            make(owned);
    HeapOnly seconds;
    double start = bench::cpuSeconds();
    std::vector<void*> passing;
    unsigned sum = 0;
    for (auto& owned : blocks) {
        for (void* block : owned) {
            auto* byte = static_cast<unsigned char*>(block);
            sum += *byte;
            *byte = static_cast<unsigned char>(sum);
        }
        for (std::size_t i = 0; i < blocksEach / 5; ++i)
            passing.push_back(std::malloc(kSizes[i % kSizes.size()]));
        for (void* block : passing)
            std::free(block);
        passing.clear();
    }
    benchmark::DoNotOptimize(sum);
    seconds.touch = (bench::cpuSeconds() - start) / owners;
    start = bench::cpuSeconds();
    for (auto& owned : blocks) {
        for (void* block : owned)
            std::free(block);
        std::vector<void*>().swap(owned);
    }
    seconds.free = (bench::cpuSeconds() - start) / owners;
    return seconds;
}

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
        // The machine alone, with the bytes a DTM held at the middle size, at both larger sizes.
        const HeapOnly middle = heapOnly(sizes[1], figures[1].heapPerDtm);
        const HeapOnly large = heapOnly(sizes[2], figures[1].heapPerDtm);
        const std::string perMiddle = "_" + std::to_string(sizes[2]) + "_per_" + std::to_string(sizes[1]);
        state.counters["heap_only_touch" + perMiddle] = large.touch / middle.touch;
        state.counters["heap_only_free" + perMiddle] = large.free / middle.free;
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
