// A trace line with tracing off, beside an empty function call: with no service-entries file,
// with a file that has no "Service" entry (the settings stay unread, so every line asks the
// entries again) and with tracing switched off by "Service" 0. The goal is under 1 us a line.
#include "core/dtm/Trace.h"
#include "os/testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kLine = "HART DTM Main --> IDtm_InitNew [HART-1] ";
constexpr int32_t kLevel = 1;

[[gnu::noinline]] void emptyCall(std::string_view text, int32_t level) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(level);
}

// The service-entries folder of the run; the file holds the given entries, or is missing.
class Entries {
public:
    explicit Entries(std::optional<std::string_view> elements) {
        if (elements)
            m_folder.write("Kestrin DTM/ServiceEntries/ServiceEntries.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n" +
                               std::string(*elements) + "</ServiceEntriesList>\r\n");
        PandevDtm::testing::ResetTraceState();
    }
    ~Entries() { PandevDtm::testing::ResetTraceState(); }

private:
    os::testing::TempFolder m_folder;
    os::testing::EnvironmentScope m_path{"ServiceEntriesPath", m_folder.path().string()};
};

template <class Call>
double secondsFor(Call call, int64_t rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < rounds; ++i)
        call(kLine, kLevel);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void traceLines(benchmark::State& state, std::optional<std::string_view> elements) {
    Entries entries(elements);
    for (auto _ : state)
        PandevDtm::Trace(kLine, kLevel);
    // The empty call runs as often in the same process, interleaved, so the ratio compares like with like.
    constexpr int64_t kRounds = 200000;
    double trace = 0, empty = 0;
    for (int round = 0; round < 5; ++round) {
        trace += secondsFor([](std::string_view t, int32_t l) { PandevDtm::Trace(t, l); }, kRounds);
        empty += secondsFor(emptyCall, kRounds);
    }
    state.counters["ns_per_line"] = trace / (5.0 * kRounds) * 1e9;
    state.counters["ratio_to_empty_call"] = trace / empty;
}

void BM_EmptyCall(benchmark::State& state) {
    for (auto _ : state)
        emptyCall(kLine, kLevel);
}

void BM_TraceOffWithoutFile(benchmark::State& state) { traceLines(state, std::nullopt); }

void BM_TraceOffFileWithoutServiceEntry(benchmark::State& state) {
    traceLines(state, "<CommonEntries Key=\"AuditTrail\" Value=\"0\"/>\r\n");
}

void BM_TraceOffByServiceZero(benchmark::State& state) {
    traceLines(state, "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n");
}

BENCHMARK(BM_EmptyCall);
BENCHMARK(BM_TraceOffWithoutFile);
BENCHMARK(BM_TraceOffFileWithoutServiceEntry);
BENCHMARK(BM_TraceOffByServiceZero);

} // namespace

BENCHMARK_MAIN();
