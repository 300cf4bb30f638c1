// Keyed collection against a plain hash map: adding and looking up many keyed items.
#include "com/Collection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::string> makeKeys(long n) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        keys.push_back("Parameter_" + std::to_string(i));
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

void BM_CollectionAddAndLookup(benchmark::State& state) {
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(collectionRound(keys));
    // The baseline runs as often in the same process, so the ratio compares like with like.
    using Clock = std::chrono::steady_clock;
    Clock::duration collection{}, baseline{};
    for (int round = 0; round < 3; ++round) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(collectionRound(keys));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(baselineRound(keys));
        auto t2 = Clock::now();
        collection += t1 - t0;
        baseline += t2 - t1;
    }
    state.counters["ratio_to_unordered_map"] =
        std::chrono::duration<double>(collection).count() / std::chrono::duration<double>(baseline).count();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_UnorderedMapAddAndLookup(benchmark::State& state) {
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(baselineRound(keys));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

BENCHMARK(BM_CollectionAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapAddAndLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
