// Keyed collection against a plain hash map: adding and looking up many keyed items, and
// looking them up in another letter case.
#include "com/Collection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::string> makeKeys(long n, const char* prefix = "Parameter_") {
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        keys.push_back(prefix + std::to_string(i));
    return keys;
}

long collectionRound(const std::vector<std::string>& keys) {
    com::Collection<long> c;
    long i = 0;
    for (const auto& key : keys)
        c.Add(i++, key);
    long sum = 0;
    for (const auto& key : keys)
        sum += c.Item(key);
    return sum;
}

long baselineRound(const std::vector<std::string>& keys) {
    std::unordered_map<std::string, long> m;
    long i = 0;
    for (const auto& key : keys)
        m.emplace(key, i++);
    long sum = 0;
    for (const auto& key : keys)
        sum += m.find(key)->second;
    return sum;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU time of the measured step over the baseline's, in the same process. The two alternate
// for at least kRounds rounds and until each has used kMinSeconds of CPU, so that neither other
// programs on a loaded machine nor a single slow round decide the ratio.
template <class Measured, class Baseline>
double cpuTimeRatio(Measured measured, Baseline baseline) {
    constexpr int kRounds = 10;
    constexpr double kMinSeconds = 0.5;
    double measuredSeconds = 0, baselineSeconds = 0;
    for (int round = 0; round < kRounds || measuredSeconds < kMinSeconds || baselineSeconds < kMinSeconds; ++round) {
        const double t0 = threadCpuSeconds();
        benchmark::DoNotOptimize(measured());
        const double t1 = threadCpuSeconds();
        benchmark::DoNotOptimize(baseline());
        const double t2 = threadCpuSeconds();
        measuredSeconds += t1 - t0;
        baselineSeconds += t2 - t1;
    }
    return measuredSeconds / baselineSeconds;
}

void BM_CollectionAddAndLookup(benchmark::State& state) {
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(collectionRound(keys));
    state.counters["ratio_to_unordered_map"] =
        cpuTimeRatio([&] { return collectionRound(keys); }, [&] { return baselineRound(keys); });
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_UnorderedMapAddAndLookup(benchmark::State& state) {
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(baselineRound(keys));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// Lookups of keys added as "Key<i>" by "KEY<i>", last first: found through the hashed index
// whatever the case (a scan per lookup would take minutes at 100000 items), against the same
// lookups of the exact keys in a hash map.
void BM_CollectionLookupInOtherCase(benchmark::State& state) {
    const long n = state.range(0);
    const auto added = makeKeys(n, "Key");
    auto asked = makeKeys(n, "KEY");
    std::reverse(asked.begin(), asked.end());
    com::Collection<long> c;
    std::unordered_map<std::string, long> m;
    for (long i = 0; i < n; ++i) {
        c.Add(i, added[static_cast<size_t>(i)]);
        m.emplace(added[static_cast<size_t>(i)], i);
    }
    const auto lookups = [&] {
        long sum = 0;
        for (const auto& key : asked)
            sum += c.Item(key);
        return sum;
    };
    if (lookups() != n * (n - 1) / 2 || c.Item(n) != n - 1) {
        state.SkipWithError("a lookup found the wrong item");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups());
    state.counters["ratio_to_unordered_map"] = cpuTimeRatio(lookups, [&] {
        long sum = 0;
        for (const auto& key : added)
            sum += m.find(key)->second;
        return sum;
    });
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CollectionAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionLookupInOtherCase)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
