// A long session of the DTM: the upload, then the pages' cyclic read of the primary value and the
// observation of the process values for five million transactions (about 25 days of a page at
// HART wire speed), hosted by the stand-in frame in front of the parent channel and the
// simulated device with no wire delay, on a manual clock, the trace off. After each tenth it
// prints the transactions, the answers delivered, the values changed, RSS, heap in use, the live
// objects and the CPU per transaction of that tenth. A second phase runs the same with a fault
// every so many transactions (busy, a device silent for one request, a communication-error
// reply, a channel abort) in front of the built-in and the field device profile, and counts how
// each fault ended.
//
// A third phase, dense faults, runs a million transactions with a fault every hundred in front of
// both profiles: tens of thousands of faults, each with its notices, retries and reconnects.
//
// A fourth phase, the page stress, opens the online pages (104, 105, 106, 107, 112) 2,000 times in
// turn and drives each through its online actions, every answer of the channel taking 0 to 20 ms
// on the wire and one command of each action refused, both drawn from the seed; it prints the
// stalls (an action still open in the DTM, or a page still reporting one running or leaving a
// control its steps acted on disabled), the pages not closed and the refused releases, and keeps
// the trace of each run that had one in the trace folder (a fresh temporary folder unless
// --page-traces names one).
//
// A fifth phase plays random call sequences of the FDT surface (frame/soak/SequenceRun) on one or
// two DTMs, seed after seed from --sequence-seed, for --sequences sequences or --sequence-seconds
// of wall time, whichever ends first; it prints the sequences, calls and faults and RSS and heap
// after each tenth, and each failing seed with its sequence shortened. With
// --sequence-every-notice=1 the steps made inside a notice wait for a notice of each kind (an
// upload's, a download's, a data access read's or write's end, or what an abort, a release, a
// close or the DTM's own release tells), or run inside the other DTM's synchronous wait. What
// must hold there: no fault, and RSS and heap of the last tenth within 1 MB of the first tenth's.
//
// Built with AddressSanitizer, the heap is what the sanitizer's allocator counts in use and RSS is
// shown but not judged: the sanitizer's quarantine of freed blocks and its shadow memory make it
// climb by tens of megabytes over a run that keeps nothing (ASAN_OPTIONS=quarantine_size_mb=0
// takes the quarantine away).
//
// What must hold: RSS and heap at the end within 1 MB of their values after the first 50,000
// transactions (after the first tenth in the dense phase, whose first reports still settle); the
// live objects the same at every tenth; every request answered; CPU per transaction of the last
// tenth within 1.2 times that of the first; every fault ended (retried, failed with its text, or
// aborted and recovered), the upload after each abort successful, no lock left held. The program
// exits 1 when any of it fails.
//
//   soak_bench [--transactions=N] [--fault-transactions=N] [--fault-every=K]
//              [--dense-transactions=N] [--dense-every=K] [--page-runs=N] [--page-seed=S]
//              [--page-traces=FOLDER] [--sequences=N] [--sequence-seed=S] [--sequence-seconds=T]
//              [--sequence-every-notice=0|1]
#include "HeapInUse.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANDEV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(PANDEV_ADDRESS_SANITIZER)
#define PANDEV_ADDRESS_SANITIZER 1
#endif
#ifndef PANDEV_ADDRESS_SANITIZER
#define PANDEV_ADDRESS_SANITIZER 0
#endif
#if PANDEV_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include <chrono>
#include <filesystem>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "PandevControls/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "core/dtm/Registration.h"
#include "frame/soak/PageStress.h"
#include "frame/soak/SequenceRun.h"
#include "frame/soak/SoakRun.h"
#include "os/Environment.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "plinth/Registration.h"

namespace {

constexpr int64_t kBaselineTransactions = 50'000;
constexpr int64_t kDefaultFaultTransactions = 200'000;
constexpr int64_t kDefaultFaultEvery = 1000;
constexpr int64_t kDefaultDenseTransactions = 1'000'000;
constexpr int64_t kDefaultDenseEvery = 100;
// Errors of posted calls nobody trapped.
int64_t unhandledErrors = 0;

constexpr int64_t kDefaultPageRuns = 2000;
constexpr int64_t kDefaultPageSeed = 1;
constexpr int64_t kDefaultSequences = 10'000;
constexpr int64_t kDefaultSequenceSeed = 1;
// Failing seeds printed with their shortened sequence; the rest only counted.
constexpr int kMostShortened = 5;
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kMostGrowthMb = 1.0;
constexpr double kMostCpuRatio = 1.2;

struct Options {
    int64_t transactions = frame::SoakRun::kDefaultTransactions;
    int64_t faultTransactions = kDefaultFaultTransactions;
    int64_t faultEvery = kDefaultFaultEvery;
    int64_t denseTransactions = kDefaultDenseTransactions;
    int64_t denseEvery = kDefaultDenseEvery;
    int64_t pageRuns = kDefaultPageRuns;
    int64_t pageSeed = kDefaultPageSeed;
    std::string pageTraces;
    int64_t sequences = kDefaultSequences;
    int64_t sequenceSeed = kDefaultSequenceSeed;
    // 0: no limit but the number of sequences.
    int64_t sequenceSeconds = 0;
    // 1: the steps made inside a notice wait for a notice of each kind (see CallSequence::Notice).
    int64_t sequenceEveryNotice = 0;
};

double rssMb() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMegabyte;
}

// The blocks the program holds. Under AddressSanitizer the C library's figures count nothing (the
// sanitizer has its own allocator), so its own count is taken; outside it, the C library's blocks
// in use, those it maps on their own too, so that a large block kept for good shows as well.
double heapMb() {
#if PANDEV_ADDRESS_SANITIZER
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / kMegabyte;
#else
    return bench::heapBytes() / kMegabyte;
#endif
}

// Whether resident memory is held to the bound. Under AddressSanitizer it is not: the quarantine
// keeps freed blocks (up to its size, 256 MB unless ASAN_OPTIONS says otherwise) to catch a use
// after free, and the shadow of each page the heap touches stays, so resident memory climbs for a
// long time with nothing kept. The heap in use, counted by the sanitizer's allocator, is held to
// the bound all the same and shows any block the program keeps.
constexpr bool kResidentJudged = !PANDEV_ADDRESS_SANITIZER;

bool flat(double rssGrowth, double heapGrowth) {
    return (!kResidentJudged || rssGrowth <= kMostGrowthMb) && heapGrowth <= kMostGrowthMb;
}

void sayWhatIsJudged() {
    if (!kResidentJudged)
        std::printf("RSS is shown, not judged: AddressSanitizer's quarantine and shadow grow it; the heap in use is"
                    " judged\n");
}

// What one part of a run measured.
struct Sample {
    int64_t requests = 0;
    double cpu = 0;
    double rss = 0;
    double heap = 0;
    long live = 0;
};

Sample sample(const frame::SoakRun::Figures& figures) {
    return {figures.requests, bench::cpuSeconds(), rssMb(), heapMb(), figures.liveObjects};
}

// Runs one session, printing each tenth; whether what must hold held. Memory is held against the
// report after the first 50,000 transactions, or after the first tenth when fromFirstTenth.
bool soak(const std::string& title, frame::SoakRun::Options options, bool fromFirstTenth = false) {
    std::printf("--- %s: %lld transactions", title.c_str(), static_cast<long long>(options.transactions));
    if (options.faultEvery > 0)
        std::printf(", a fault every %lld", static_cast<long long>(options.faultEvery));
    std::printf(" ---\n");
    os::testing::TempFolder project;
    options.projectFolder = project.path();
    // A report every 50,000 transactions gives the baseline; every tenth of the run is printed.
    options.reports = static_cast<int>(std::max<int64_t>(10, options.transactions / kBaselineTransactions));
    const int perTenth = std::max(1, options.reports / 10);
    frame::SoakRun run(options);
    if (!run.start()) {
        std::printf("the first upload failed\n");
        return false;
    }
    std::fflush(stdout);
    bool held = true;
    int reports = 0;
    Sample baseline;
    Sample tenthStart = sample(run.figures());
    double firstTenthCpu = 0;
    double lastTenthCpu = 0;
    long live = -1;
    const bool ran = run.run([&](const frame::SoakRun::Figures& figures) {
        const Sample now = sample(figures);
        if (++reports == (fromFirstTenth ? perTenth : 1))
            baseline = now;
        if (reports % perTenth != 0)
            return;
        const double perTransaction =
            (now.cpu - tenthStart.cpu) / static_cast<double>(std::max<int64_t>(1, now.requests - tenthStart.requests));
        if (firstTenthCpu == 0)
            firstTenthCpu = perTransaction;
        lastTenthCpu = perTransaction;
        std::printf("tenth %2d: transactions %9lld  answers %9lld  values changed %9lld  RSS %7.2f MB  heap %7.2f MB"
                    "  live objects %ld  CPU per transaction %6.1f us\n",
                    reports / perTenth, static_cast<long long>(figures.requests),
                    static_cast<long long>(figures.answers + figures.endedByAbort),
                    static_cast<long long>(figures.valuesChanged), now.rss, now.heap, now.live, perTransaction * 1e6);
        std::fflush(stdout);
        if (live >= 0 && now.live != live) {
            std::printf("  the live objects changed: %ld, before %ld\n", now.live, live);
            held = false;
        }
        live = now.live;
        tenthStart = now;
    });
    const frame::SoakRun::Figures end = run.figures();
    const Sample last = sample(end);
    std::printf("after %lld: RSS %.2f MB, heap %.2f MB; at the end: RSS %+.2f MB, heap %+.2f MB\n",
                static_cast<long long>(baseline.requests), baseline.rss, baseline.heap, last.rss - baseline.rss,
                last.heap - baseline.heap);
    std::printf("requests %lld, answered %lld, ended by an abort %lld, waiting %lld; aborts %lld; reads restarted"
                " %lld; CPU last/first tenth %.2f\n",
                static_cast<long long>(end.requests), static_cast<long long>(end.answers),
                static_cast<long long>(end.endedByAbort), static_cast<long long>(end.unanswered()),
                static_cast<long long>(end.aborts), static_cast<long long>(end.readsRestarted),
                lastTenthCpu / firstTenthCpu);
    const int64_t faultsPerKind = options.faultEvery > 0 ? end.faultCount() / frame::SoakRun::kFaultKinds : 0;
    if (end.aborts > faultsPerKind) {
        std::printf("  aborts nobody asked for: %lld\n", static_cast<long long>(end.aborts - faultsPerKind));
        held = false;
    }
    if (options.faultEvery == 0 && (end.readsRestarted > 0 || end.errorsShown > 0)) {
        std::printf("  without faults, reads stopped %lld times and %lld errors were shown\n",
                    static_cast<long long>(end.readsRestarted), static_cast<long long>(end.errorsShown));
        held = false;
    }
    sayWhatIsJudged();
    held = held && ran && flat(last.rss - baseline.rss, last.heap - baseline.heap) && end.unanswered() >= 0 &&
           end.unanswered() <= 1 && lastTenthCpu <= kMostCpuRatio * firstTenthCpu;
    if (options.faultEvery > 0) {
        for (int kind = 0; kind < frame::SoakRun::kFaultKinds; ++kind) {
            std::printf("fault %-26s", std::string(frame::SoakRun::kFaultNames[kind]).c_str());
            for (int ending = 0; ending < frame::SoakRun::kEndings; ++ending) {
                const int64_t count = end.faults[static_cast<std::size_t>(kind)][static_cast<std::size_t>(ending)];
                std::printf("  %s %lld", std::string(frame::SoakRun::kEndingNames[ending]).c_str(),
                            static_cast<long long>(count));
                if (ending == static_cast<int>(frame::SoakRun::Ending::NotEnded) && count > 0)
                    held = false;
            }
            std::printf("\n");
        }
        std::printf("locks left held after a fault: %lld\n", static_cast<long long>(end.locksLeft));
        held = held && end.locksLeft == 0;
    }
    held = run.close() && held;
    std::printf("%s\n\n", held ? "held" : "FAILED");
    std::fflush(stdout);
    return held;
}

// The page stress: its figures, and the path of each kept trace; whether it held.
bool stressPages(const Options& options) {
    std::printf("--- page stress: %lld runs of pages 104, 105, 106, 107 and 112, wire delays 0-%lld ms, one command"
                " of each action refused or answered short, seed %lld ---\n",
                static_cast<long long>(options.pageRuns),
                static_cast<long long>(frame::PageStress::kDefaultMostWireDelayMs),
                static_cast<long long>(options.pageSeed));
    std::fflush(stdout);
    // The trace of each step is what a stalled run keeps.
    os::unsetEnv("ServiceEntriesPath");
    const std::filesystem::path traces =
        options.pageTraces.empty()
            ? std::filesystem::temp_directory_path() / ("page-stress-" + std::to_string(getpid()))
            : std::filesystem::path(options.pageTraces);
    frame::PageStress stress({.runs = static_cast<int>(options.pageRuns),
                              .seed = static_cast<uint32_t>(options.pageSeed),
                              .traceFolder = traces});
    const auto start = std::chrono::steady_clock::now();
    const int tenth = std::max<int>(1, static_cast<int>(options.pageRuns / 10));
    while (stress.figures().runs < options.pageRuns) {
        stress.runOnce();
        const auto& figures = stress.figures();
        if (figures.runs % tenth == 0 || figures.runs == options.pageRuns) {
            std::printf("runs %5d  refused commands %6d  short answers %6d  stalls %d  pages not closed %d"
                        "  refused releases %d\n",
                        figures.runs, figures.refusals, figures.shortAnswers, figures.stalls, figures.pagesNotClosed,
                        figures.refusedReleases);
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const frame::PageStress::Figures& figures = stress.figures();
    std::printf("runs %d (and %d without refusals to count each action's commands) in %.1f s; refused commands %d;"
                " short answers %d\nstalls %d\npages not closed %d\nrefused releases %d\nsteps not run %d\n",
                figures.runs, figures.learningRuns, seconds, figures.refusals, figures.shortAnswers, figures.stalls,
                figures.pagesNotClosed, figures.refusedReleases, figures.stepsNotRun);
    for (const auto& path : figures.traces)
        std::printf("kept trace: %s\n", path.string().c_str());
    std::printf("errors of posted calls nobody trapped: %lld\n", static_cast<long long>(unhandledErrors));
    const bool held = figures.held() && unhandledErrors == 0;
    std::printf("%s\n\n", held ? "held" : "FAILED");
    std::fflush(stdout);
    return held;
}

// The random call sequences: figures after each tenth; whether they held and memory stayed flat.
bool playSequences(const Options& options, const std::filesystem::path& entries) {
    std::printf("--- call sequences: %lld from seed %lld%s ---\n", static_cast<long long>(options.sequences),
                static_cast<long long>(options.sequenceSeed),
                options.sequenceSeconds > 0
                    ? (", at most " + std::to_string(options.sequenceSeconds) + " s").c_str()
                    : "");
    std::fflush(stdout);
    // The page stress let the trace go on; the sequences write their own service entries.
    os::setEnv("ServiceEntriesPath", entries.string());
    os::testing::TempFolder projects;
    frame::SequenceRun run(
        {projects.path(), entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml"});
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const int64_t tenth = std::max<int64_t>(1, options.sequences / 10);
    int64_t played = 0;
    int64_t calls = 0;
    int64_t failed = 0;
    int shortened = 0;
    std::array<int64_t, frame::CallSequence::kNotices> ranInside{};
    std::vector<Sample> tenths;
    while (played < options.sequences &&
           (options.sequenceSeconds == 0 || elapsed() < static_cast<double>(options.sequenceSeconds))) {
        const auto seed = static_cast<uint32_t>(options.sequenceSeed + played);
        const frame::CallSequence sequence = frame::CallSequence::make(seed, options.sequenceEveryNotice != 0);
        const frame::SequenceRun::Outcome outcome = run.play(sequence);
        ++played;
        calls += outcome.calls;
        for (std::size_t kind = 0; kind < ranInside.size(); ++kind)
            ranInside[kind] += outcome.ranInside[kind];
        if (!outcome.held()) {
            ++failed;
            std::printf("seed %u broke:\n", seed);
            for (const auto& fault : outcome.faults)
                std::printf("  %s\n", fault.c_str());
            if (shortened++ < kMostShortened)
                std::printf("%s", run.shorten(sequence).text().c_str());
        }
        if (played % tenth == 0) {
            tenths.push_back({played, bench::cpuSeconds(), rssMb(), heapMb(), com::Object::liveCount()});
            std::printf("sequences %7lld  calls %9lld  failed %lld  RSS %.1f MB  heap %.1f MB  live objects %ld  "
                        "%.0f s\n",
                        static_cast<long long>(played), static_cast<long long>(calls),
                        static_cast<long long>(failed), tenths.back().rss, tenths.back().heap, tenths.back().live,
                        elapsed());
            std::fflush(stdout);
        }
    }
    if (options.sequenceEveryNotice != 0) {
        std::printf("steps run inside a notice of the kind they waited for:");
        for (int kind = 0; kind < frame::CallSequence::kNotices; ++kind)
            std::printf("%s %s %lld", kind == 0 ? "" : ",",
                        frame::CallSequence::nameOf(static_cast<frame::CallSequence::Notice>(kind)),
                        static_cast<long long>(ranInside[static_cast<std::size_t>(kind)]));
        std::printf("\n");
    }
    std::printf("sequences %lld, calls %lld, failed %lld, in %.1f s\n", static_cast<long long>(played),
                static_cast<long long>(calls), static_cast<long long>(failed), elapsed());
    bool held = failed == 0 && unhandledErrors == 0;
    if (tenths.size() >= 2) {
        const double rssGrowth = tenths.back().rss - tenths.front().rss;
        const double heapGrowth = tenths.back().heap - tenths.front().heap;
        std::printf("RSS first tenth %.2f MB, last tenth %.2f MB (%+.2f MB); heap %.2f MB, %.2f MB (%+.2f MB)\n",
                    tenths.front().rss, tenths.back().rss, rssGrowth, tenths.front().heap, tenths.back().heap,
                    heapGrowth);
        sayWhatIsJudged();
        held = held && flat(rssGrowth, heapGrowth);
    }
    std::printf("%s\n\n", held ? "held" : "FAILED");
    std::fflush(stdout);
    return held;
}

bool readOption(std::string_view argument, std::string_view name, int64_t& value) {
    if (!argument.starts_with(name))
        return false;
    value = std::strtoll(std::string(argument.substr(name.size())).c_str(), nullptr, 10);
    return value >= 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!readOption(argument, "--transactions=", options.transactions) &&
            !readOption(argument, "--fault-transactions=", options.faultTransactions) &&
            !readOption(argument, "--fault-every=", options.faultEvery) &&
            !readOption(argument, "--dense-transactions=", options.denseTransactions) &&
            !readOption(argument, "--dense-every=", options.denseEvery) &&
            !readOption(argument, "--page-runs=", options.pageRuns) &&
            !readOption(argument, "--page-seed=", options.pageSeed) &&
            !readOption(argument, "--sequences=", options.sequences) &&
            !readOption(argument, "--sequence-seed=", options.sequenceSeed) &&
            !readOption(argument, "--sequence-seconds=", options.sequenceSeconds) &&
            !readOption(argument, "--sequence-every-notice=", options.sequenceEveryNotice)) {
            if (argument.starts_with("--page-traces=")) {
                options.pageTraces = std::string(argument.substr(std::string_view("--page-traces=").size()));
                continue;
            }
            std::fprintf(stderr, "usage: soak_bench [--transactions=N] [--fault-transactions=N] [--fault-every=K]"
                                 " [--dense-transactions=N] [--dense-every=K] [--page-runs=N] [--page-seed=S]"
                                 " [--page-traces=FOLDER] [--sequences=N] [--sequence-seed=S]"
                                 " [--sequence-seconds=T] [--sequence-every-notice=0|1]\n");
            return 2;
        }
    }
    bench::manualLoop();
    os::testing::TempFolder entries;
    bench::switchTraceOff(entries.path());
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    PandevControls::registerClasses(registry);
    // A posted call that fails is written to the debugger, as the page program does, and counted.
    os::MessageLoop::current().setUnhandledErrorHandler([](const com::Error& error, const std::string& report) {
        ++unhandledErrors;
        os::MessageLoop::writeToDebugger(error, report);
    });

    bool held = true;
    if (options.transactions > 0)
        held = soak("cyclic read and observation", {{}, options.transactions, 0, {}, 10, 0.01f, {}}) && held;
    const std::string field = os::programFolder() + "/../Profiles/FieldDevice7.xml";
    if (options.faultTransactions > 0 && options.faultEvery > 0) {
        held = soak("faults, built-in device", {{}, options.faultTransactions, options.faultEvery, {}, 10, 0.01f, {}}) &&
               held;
        held = soak("faults, field device", {{}, options.faultTransactions, options.faultEvery, field, 10, 0.01f, {}}) &&
               held;
    }
    if (options.denseTransactions > 0 && options.denseEvery > 0) {
        held = soak("dense faults, built-in device",
                    {{}, options.denseTransactions, options.denseEvery, {}, 10, 0.01f, {}}, true) &&
               held;
        held = soak("dense faults, field device",
                    {{}, options.denseTransactions, options.denseEvery, field, 10, 0.01f, {}}, true) &&
               held;
    }
    if (options.pageRuns > 0)
        held = stressPages(options) && held;
    if (options.sequences > 0)
        held = playSequences(options, entries.path()) && held;
    return held ? 0 : 1;
}
