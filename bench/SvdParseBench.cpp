// Converting text device descriptions of about 150 KB and 1.5 MB (CSVD_parser.Parse, with the
// default command definitions merged through a kept schema cache), beside the baseline of
// reading the same file and splitting it into lines. The conversion is linear when the ratio
// stays about the same at both sizes.
//
// The heap is held steady for the whole run (see holdHeap): with glibc's defaults the ratio
// measured the allocator's size-dependent choices rather than the conversion.
#include "BaselineRatio.h"
#include "DescriptionReader/CSVD_parser.h"

#include "os/Files.h"
#include "os/testing/TempFolder.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// glibc adapts its thresholds to the largest blocks a program frees. A conversion of the large file
// peaks near 100 MB of small blocks: with the defaults the heap's top went back to the system
// after every conversion and the next one faulted it in again (5,000 to 6,500 page faults each,
// none at 150 KB), and the merging of freed small blocks, deferred to a later allocation, fell in
// the conversion's own teardown at 1.5 MB but in the baseline's first read at 150 KB. Fixed
// thresholds and no deferred merging leave each step its own work at both sizes; the
// page_faults counter shows that the heap stays put.
void holdHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MXFAST, 0);
#endif
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One unit: four objects (one Boolean), a record of them read and written by a command of
// its own number, and a sequence, with comments and blocks over several lines.
void appendUnit(std::string& text, int i) {
    const std::string n = std::to_string(i);
    const std::string command = std::to_string(128 + i % 100);
    text += "[Objects]\n// unit " + n + "\n";
    text += "OBJECT Temp_" + n + " { TYPE = FLOAT; FORMAT = \"%.2f\"; LABEL = \"Temperature " + n +
            "\"; DEFAULT = 0; FLAGS = RW; }\n";
    text += "OBJECT Count_" + n + "\n{\n\tTYPE = UINT[16]; FORMAT = DEC;\n\tLABEL = \"Counter " + n + "\";\n}\n";
    text += "OBJECT Tag_" + n + " { TYPE = PCA[8]; LABEL = \"Tag " + n + "\"; }\n";
    text += "OBJECT On_" + n + " { TYPE = BOOLEAN; LABEL = \"Switch " + n + "\"; }\n";
    text += "[Records]\n/* record " + n + "\n   of the unit */\n";
    text += "RECORD Rec_" + n + " { DATALENGTH = 13; FIELDS = {Temp_" + n + ",0,0,HL}, {Count_" + n +
            ",4,0,HL}, {Tag_" + n + ",7,0,HL}, {7,13,0,HL};\n  READREQUEST = " + command +
            ", 0; WRITEREQUEST = " + command + ", 0, FIELDS; }\n";
    text += "[Sequences]\nSEQUENCE Seq_" + n + " { TYPE = READ; RECORDS = Rec_" + n + ", Rec_" + std::to_string(i + 1) +
            "; }\n";
}

// The device's identity: without it the parser refuses a description, whatever else it holds.
constexpr std::string_view kGeneral = "[General]\nVendorId = \"0x1A\"\nDeviceId = \"0x2B\"\nVendor = \"Bench vendor\"\n"
                                      "Nickname = \"bench\"\nDevTypeText = \"Bench device\"\n";

std::string description(size_t bytes) {
    std::string text(kGeneral);
    for (int i = 0; text.size() < bytes; ++i)
        appendUnit(text, i);
    return text;
}

// The description of about that size, written once per run into a folder removed at exit.
class DescriptionFile {
public:
    explicit DescriptionFile(size_t bytes) : m_file(m_folder.write("bench.svd", description(bytes))) {}

    const std::filesystem::path& file() const { return m_file; }

private:
    os::testing::TempFolder m_folder;
    std::filesystem::path m_file;
};

const DescriptionFile& descriptionFile(int64_t bytes) {
    static const DescriptionFile small(150'000);
    static const DescriptionFile large(1'500'000);
    return bytes < 1'000'000 ? small : large;
}

size_t convert(const std::filesystem::path& file, const std::shared_ptr<xml::SchemaCache>& cache) {
    auto parser = std::make_shared<DescriptionReader::CSVD_parser>();
    parser->Initialize(cache);
    return parser->Parse(file.string()).size();
}

size_t readAndSplit(const std::filesystem::path& file) {
    const std::string bytes = os::readFile(file);
    std::vector<std::string> lines;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const auto end = std::min(rest.find_first_of("\r\n"), rest.size());
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
        if (!rest.empty())
            rest.remove_prefix(rest.size() > 1 && rest[0] == '\r' && rest[1] == '\n' ? 2 : 1);
    }
    return lines.size();
}

void BM_Parse(benchmark::State& state) {
    const auto& file = descriptionFile(state.range(0)).file();
    auto cache = std::make_shared<xml::SchemaCache>();
    if (convert(file, cache) == 0) {
        state.SkipWithError("no document");
        return;
    }
    const long faults = minorFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(convert(file, cache));
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(minorFaults() - faults), benchmark::Counter::kAvgIterations);
    // The baseline takes well under a millisecond: enough rounds that its sum is measurable.
    state.counters["ratio_to_read_and_split"] =
        bench::ratioToBaseline([&] { convert(file, cache); }, [&] { readAndSplit(file); }, 20);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_Parse)->Arg(150'000)->Arg(1'500'000)->Unit(benchmark::kMillisecond);

// Many records that all carry one object, at 1x, 10x and 100x the record count: linear when each
// 10x costs about 10x.
std::string recordsOnOneObject(int records) {
    std::string text(kGeneral);
    text += "[Objects]\nOBJECT VALUE { TYPE = UINT[16]; LABEL = \"Value\"; }\n[Records]\n";
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        const std::string command = std::to_string(128 + i % 128);
        text += "RECORD Rec_" + n + " { FIELDS = {VALUE,0,0,HL}; READREQUEST = " + command + ", 0; WRITEREQUEST = " +
                command + ", 0, FIELDS; }\n";
    }
    return text;
}

size_t convertBytes(const std::string& text, const std::shared_ptr<xml::SchemaCache>& cache) {
    auto parser = std::make_shared<DescriptionReader::CSVD_parser>();
    parser->Initialize(cache);
    return parser->ParseBytes(text).size();
}

void BM_RecordsOnOneObject(benchmark::State& state) {
    const std::string text = recordsOnOneObject(static_cast<int>(state.range(0)));
    auto cache = std::make_shared<xml::SchemaCache>();
    // The first conversion takes the heap it needs; the timed ones reuse it (see holdHeap).
    if (convertBytes(text, cache) == 0) {
        state.SkipWithError("no document");
        return;
    }
    const long faults = minorFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(convertBytes(text, cache));
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(minorFaults() - faults), benchmark::Counter::kAvgIterations);
    // Seconds per record: the same at every count when the conversion is linear.
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RecordsOnOneObject)->Arg(300)->Arg(3'000)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

void BM_ReadAndSplit(benchmark::State& state) {
    const auto& file = descriptionFile(state.range(0)).file();
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndSplit(file));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadAndSplit)->Arg(150'000)->Arg(1'500'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    holdHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
