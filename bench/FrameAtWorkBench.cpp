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
#include "HeapInUse.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
#include "ProgramObject.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "fdt/IDtmOnlineParameter.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/FdtFrame.h"
#include "os/testing/TempFolder.h"
#include "plinth/Registration.h"

namespace {

constexpr int64_t kWireDelayMs = 20;
constexpr int64_t kActionWaitMs = 3600 * 1000;
constexpr int kBaselineRounds = 15;

enum Phase { Open, Upload, Compare, Set, Download, Save, Release, kPhases };
constexpr std::array<const char*, kPhases> kPhaseNames = {"open",     "upload", "compare", "set",
                                                          "download", "save",   "release"};

// The frame's printed notices, read line by line as they come: how often each upload and
// download reported its end, and the first error. Nothing else is kept, so a long run does not
// grow here.
class NoticeCounter : public std::streambuf {
public:
    std::map<std::string, int> ends;
    std::string firstError;

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        if (c != '\n') {
            m_line.push_back(static_cast<char>(c));
            return c;
        }
        take(m_line);
        m_line.clear();
        return c;
    }

private:
    void take(const std::string& line)
    {
        for (const std::string prefix : {"Upload finished ", "Download finished "}) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            const auto colon = line.find(':', prefix.size());
            ++ends[line.substr(prefix.size(), colon - prefix.size())];
            if (line.find(": True") == std::string::npos && firstError.empty())
                firstError = line;
            return;
        }
        if (line.rfind("Error [", 0) == 0 && firstError.empty())
            firstError = line;
    }
    std::string m_line;
};

// The classes the frame creates, registered before the project opens a DTM.
bool registered()
{
    bench::manualLoop();
    auto& registry = com::ClassRegistry::instance();
    plinth::registerClasses(registry);
    PandevComm::registerClasses(registry);
    StreamPort::registerClasses(registry);
    PandevDtm::registerClasses(registry);
    return true;
}

struct Project {
    bool ready = registered();
    os::testing::TempFolder folder;
    NoticeCounter notices;
    std::ostream out{&notices};
    std::shared_ptr<frame::FdtFrame> host;

    Project()
    {
        bench::switchTraceOff(folder.path());
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, out);
    }
};

bench::ProgramObject<Project> project;

// One pass of N DTMs through the phases: the CPU seconds and the heap growth after each phase,
// and what did not end as it should.
struct Pass {
    std::array<double, kPhases> seconds{};
    std::array<double, kPhases> heap{};
    long unended = 0;
    long twice = 0;
    long failed = 0;
    std::string firstFailure;
};

class Run {
public:
    Run(Project& project, std::string prefix, int count) : m_project(project), m_prefix(std::move(prefix))
    {
        for (int i = 0; i < count; ++i)
            m_tags.push_back(m_prefix + std::to_string(i));
    }

    Pass pass()
    {
        m_project.notices.ends.clear();
        const double heapBefore = bench::heapBytes();
        const auto timed = [&](Phase phase, auto&& step) {
            const double start = bench::cpuSeconds();
            step();
            m_pass.seconds[phase] = bench::cpuSeconds() - start;
            m_pass.heap[phase] = bench::heapBytes() - heapBefore;
        };
        timed(Open, [&] { open(); });
        timed(Upload, [&] { online("U", &fdt::IDtmOnlineParameter::UploadRequest); });
        timed(Compare, [&] { compare(); });
        timed(Set, [&] { set(); });
        timed(Download, [&] { online("D", &fdt::IDtmOnlineParameter::DownloadRequest); });
        timed(Save, [&] { save(); });
        checkEnds();
        timed(Release, [&] { release(); });
        return m_pass;
    }

private:
    void fail(const std::string& what)
    {
        if (++m_pass.failed == 1)
            m_pass.firstFailure = what + (m_project.notices.firstError.empty() ? "" : "; " + m_project.notices.firstError);
    }

    void open()
    {
        frame::ParentChannel::Options options;
        options.wireDelay = frame::WireDelay::fixed(kWireDelayMs);
        for (const auto& tag : m_tags) {
            m_project.host->OpenDtm(PandevDtm::Main::ProgId, tag);
            auto channel =
                m_project.host->SetDeviceCommunication(tag, std::make_shared<frame::SimulatedHartDevice>(), options);
            if (!channel)
                fail("no channel for " + tag);
            m_channels.push_back(channel);
        }
    }

    // Every DTM asked at once, then the loop run until each has reported.
    using Request = bool (fdt::IDtmOnlineParameter::*)(const std::string& invokeId, const std::string& path);
    void online(const std::string& action, Request request)
    {
        std::vector<std::string> invokeIds;
        for (const auto& tag : m_tags) {
            const auto dtm = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(m_project.host->Dtm(tag));
            const std::string invokeId = action + "-" + tag;
            if (((*dtm).*request)(invokeId, ""))
                invokeIds.push_back(invokeId);
            else
                fail(action + " refused for " + tag);
        }
        m_invokeIds.insert(m_invokeIds.end(), invokeIds.begin(), invokeIds.end());
        const auto& ends = m_project.notices.ends;
        std::size_t pending = 0;
        bench::manualLoop().waitUntil(
            [&] {
                for (; pending < invokeIds.size() && ends.count(invokeIds[pending]); ++pending) {
                }
                return pending == invokeIds.size();
            },
            kActionWaitMs);
    }

    void compare()
    {
        for (const auto& tag : m_tags)
            if (!m_project.host->CompareOnline(tag))
                fail("no compare result for " + tag);
    }

    void set()
    {
        for (const auto& tag : m_tags)
            if (!m_project.host->SetParameterText(tag, "MESSAGE", "SET BY THE FRAME"))
                fail("MESSAGE not set for " + tag);
    }

    void save()
    {
        for (const auto& tag : m_tags)
            m_project.host->SaveDtm(tag);
    }

    void release()
    {
        for (const auto& tag : m_tags)
            if (!m_project.host->CloseDtm(tag, false))
                fail(tag + " not released");
        m_channels.clear();
    }

    // Each upload and download reported once, and each request on a channel answered once.
    void checkEnds()
    {
        const auto& ends = m_project.notices.ends;
        for (const auto& invokeId : m_invokeIds) {
            const auto found = ends.find(invokeId);
            const int count = found == ends.end() ? 0 : found->second;
            m_pass.unended += count == 0;
            m_pass.twice += count > 1;
            if (count != 1)
                fail(invokeId + " reported " + std::to_string(count) + " times");
        }
        for (const auto& channel : m_channels) {
            if (!channel)
                continue;
            if (channel->recorded() != channel->record().size()) {
                fail("a channel's record is not whole");
                continue;
            }
            std::map<std::string, int> answers;
            for (const auto& entry : channel->record()) {
                if (entry.kind == frame::ParentChannel::Request::Abort || (!entry.isAnswer && !entry.accepted))
                    continue;
                answers[entry.invokeId] += entry.isAnswer ? 1 : 0;
                if (!entry.isAnswer)
                    answers.try_emplace(entry.invokeId, 0);
            }
            for (const auto& [invokeId, count] : answers) {
                m_pass.unended += count == 0;
                m_pass.twice += count > 1;
                if (count != 1)
                    fail("request " + invokeId + " answered " + std::to_string(count) + " times");
            }
        }
    }

    Project& m_project;
    std::string m_prefix;
    std::vector<std::string> m_tags;
    std::vector<std::shared_ptr<frame::ParentChannel>> m_channels;
    std::vector<std::string> m_invokeIds;
    Pass m_pass;
};

// The median CPU seconds of each phase of one DTM alone, over several passes after a first one
// that loads what every DTM shares.
std::array<double, kPhases> baseline(const std::string& prefix, Pass& check)
{
    Run(project.get(), prefix + "W-", 1).pass();
    std::array<std::vector<double>, kPhases> rounds;
    for (int round = 0; round < kBaselineRounds; ++round) {
        const Pass pass = Run(project.get(), prefix + "B" + std::to_string(round) + "-", 1).pass();
        for (int phase = 0; phase < kPhases; ++phase)
            rounds[phase].push_back(pass.seconds[phase]);
        check.failed += pass.failed;
        if (check.firstFailure.empty())
            check.firstFailure = pass.firstFailure;
    }
    std::array<double, kPhases> medians{};
    for (int phase = 0; phase < kPhases; ++phase) {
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
        Pass check;
        const auto alone = baseline(run, check);
        const Pass pass = Run(project.get(), run + "N-", count).pass();
        if (check.failed > 0 || pass.failed > 0) {
            const std::string& first = check.failed > 0 ? check.firstFailure : pass.firstFailure;
            state.SkipWithError((std::to_string(check.failed + pass.failed) + " failures; " + first).c_str());
            return;
        }
        for (int phase = 0; phase < kPhases; ++phase) {
            const std::string name = kPhaseNames[phase];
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
