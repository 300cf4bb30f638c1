#pragma once

// N DTMs hosted in one stand-in frame, each in front of a simulated device on a channel of its
// own (wire delay 20 ms, on the manual clock), taken through the phases a frame runs on one
// message loop: open (with the channel handed over), upload all (every upload asked for at once,
// then the loop run until each has reported), compare all, SetParameters (one text of the data
// set changed, as a frame's editor does), download all, save, release, and the frame destroyed
// with its DTMs still open. Each phase is timed on the process's CPU time and the heap read
// after it.

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "BaselineRatio.h"
#include "GeneratedDefinitions.h"
#include "HeapInUse.h"
#include "ManualLoop.h"
#include "PandevComm/Registration.h"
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

namespace bench {

enum Phase { Open, Upload, Compare, Set, Download, Save, Release, Destroy, kPhases };
inline constexpr std::array<const char*, kPhases> kPhaseNames = {
    "open", "upload", "compare", "set", "download", "save", "release", "destroy"};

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

// The classes the frame creates, registered once before a project opens a DTM.
inline bool frameClassesRegistered()
{
    static const bool registered = [] {
        manualLoop();
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        return true;
    }();
    return registered;
}

// A frame over a project folder of its own, with the trace off as a plant runs it.
struct FrameProject {
    bool ready = frameClassesRegistered();
    os::testing::TempFolder folder;
    NoticeCounter notices;
    std::ostream out{&notices};
    std::shared_ptr<frame::FdtFrame> host;

    FrameProject()
    {
        switchTraceOff(folder.path());
        host = std::make_shared<frame::FdtFrame>(folder.path() / "project", frame::UserInformation{}, out);
    }
};

// One pass of N DTMs through the phases: the CPU seconds and the heap growth after each phase,
// and what did not end as it should.
struct FramePass {
    std::array<double, kPhases> seconds{};
    std::array<double, kPhases> heap{};
    long unended = 0;
    long twice = 0;
    long failed = 0;
    std::string firstFailure;
};

class FrameRun {
public:
    static constexpr int64_t kWireDelayMs = 20;
    static constexpr int64_t kActionWaitMs = 3600 * 1000;

    FrameRun(FrameProject& project, std::string prefix, int count) : m_project(project), m_prefix(std::move(prefix))
    {
        for (int i = 0; i < count; ++i)
            m_tags.push_back(m_prefix + std::to_string(i));
    }

    // The phases in the order given; the ends are checked before a release or destruction.
    FramePass pass(std::span<const Phase> phases)
    {
        m_project.notices.ends.clear();
        const double heapBefore = heapBytes();
        for (const Phase phase : phases) {
            if (phase == Release || phase == Destroy)
                checkEnds();
            const double start = cpuSeconds();
            run(phase);
            m_pass.seconds[phase] = cpuSeconds() - start;
            m_pass.heap[phase] = heapBytes() - heapBefore;
        }
        // What the released DTMs left posted (their disconnects' answers) runs before the next pass.
        m_channels.clear();
        manualLoop().sleep(1000);
        return m_pass;
    }

private:
    void run(Phase phase)
    {
        switch (phase) {
        case Open: open(); break;
        case Upload: online("U", &fdt::IDtmOnlineParameter::UploadRequest); break;
        case Compare: compare(); break;
        case Set: set(); break;
        case Download: online("D", &fdt::IDtmOnlineParameter::DownloadRequest); break;
        case Save: save(); break;
        case Release: release(); break;
        case Destroy: m_project.host.reset(); break;
        case kPhases: break;
        }
    }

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
        manualLoop().waitUntil(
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

    FrameProject& m_project;
    std::string m_prefix;
    std::vector<std::string> m_tags;
    std::vector<std::shared_ptr<frame::ParentChannel>> m_channels;
    std::vector<std::string> m_invokeIds;
    FramePass m_pass;
};

}  // namespace bench
