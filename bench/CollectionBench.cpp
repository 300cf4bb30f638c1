// Keyed collection against a plain hash map: adding and looking up many keyed items, and
// looking them up in another letter case.
#include "BaselineRatio.h"
#include "com/Collection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Ratios over at least ten rounds and half a second of CPU time on each side.
constexpr int kRatioRounds = 10;
constexpr double kRatioSeconds = 0.5;

void BM_CollectionAddAndLookup(benchmark::State& state) {
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(collectionRound(keys));
    state.counters["ratio_to_unordered_map"] =
        bench::ratioToBaseline([&] { benchmark::DoNotOptimize(collectionRound(keys)); },
                               [&] { benchmark::DoNotOptimize(baselineRound(keys)); }, kRatioRounds, kRatioSeconds);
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
    const auto exactLookups = [&] {
        long sum = 0;
        for (const auto& key : added)
            sum += m.find(key)->second;
        return sum;
    };
    state.counters["ratio_to_unordered_map"] =
        bench::ratioToBaseline([&] { benchmark::DoNotOptimize(lookups()); },
                               [&] { benchmark::DoNotOptimize(exactLookups()); }, kRatioRounds, kRatioSeconds);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_CollectionAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionLookupInOtherCase)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
