#pragma once

#include "com/Event.h"
#include "frame/channel/WireDelay.h"
#include "frame/host/FdtFrame.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {
class DataSetLockTable;
}
namespace PandevDtm {
class ParameterManager;
}

namespace frame {

class CountingChannel;
class ParentChannel;
class SimulatedHartDevice;

// A long session of one DTM, hosted by the frame as the main job hosts it, in front of the
// simulated device through the parent channel with no wire delay: the upload, then the pages'
// cyclic read of the primary value and the observation of the process values, transaction after
// transaction, while the device's primary value ramps so that values change. Faults, when asked
// for, come every so many transactions in turn (busy, a device silent for one request, a
// communication-error reply, a channel abort); after an abort the run connects again, uploads
// and reads on. It counts what a long session must keep true: every request answered (or ended
// by an abort), every fault ended, no lock left held.
//
// The run pumps the thread's message loop; it takes whatever clock the loop has (a manual one
// in tests and benchmarks, so the waits cost no time).
class SoakRun {
public:
    static constexpr const char* kSystemTag = "SOAK-1";
    static constexpr int64_t kDefaultTransactions = 5'000'000;

    enum class Fault { Busy, Silent, CommunicationError, Abort };
    static constexpr int kFaultKinds = 4;
    static constexpr std::string_view kFaultNames[kFaultKinds] = {"busy", "silent for one request",
                                                                  "communication-error reply", "channel abort"};
    // How the DTM ended a fault: it sent the request again, it failed the read with an error
    // text, it was aborted and the next upload succeeded, or none of these.
    enum class Ending { Retried, Failed, Recovered, NotEnded };
    static constexpr int kEndings = 4;
    static constexpr std::string_view kEndingNames[kEndings] = {"retried", "failed with its text",
                                                                "aborted and recovered", "not ended"};

    struct Options {
        // Where the frame keeps its project.
        std::filesystem::path projectFolder;
        int64_t transactions = kDefaultTransactions;
        // A fault every so many transactions; 0 for none.
        int64_t faultEvery = 0;
        // The device's profile file; the built-in device when empty.
        std::string profile;
        // How often the run reports, evenly over its transactions.
        int reports = 10;
        // How much the primary value rises before each read of it.
        float ramp = 0.01f;
        // The channel's time on the wire; none unless asked for.
        WireDelay wireDelay;
    };

    struct Figures {
        // Transaction requests the channel took, answers handed to the DTM, and requests that an
        // abort of the channel ended instead.
        int64_t requests = 0;
        int64_t answers = 0;
        int64_t endedByAbort = 0;
        // Aborts of the connection, asked for or not.
        int64_t aborts = 0;
        // Errors the DTM showed the user.
        int64_t errorsShown = 0;
        // Changes of the data set's values the DTM raised.
        int64_t valuesChanged = 0;
        // Times a read had stopped and was started again.
        int64_t readsRestarted = 0;
        // How each kind of fault ended, by Ending.
        std::array<std::array<int64_t, kEndings>, kFaultKinds> faults{};
        // Faults after which the data set was still locked.
        int64_t locksLeft = 0;
        long liveObjects = 0;

        int64_t faultCount() const;
        // Requests still waiting for their answer: at most the one on the wire.
        int64_t unanswered() const { return requests - answers - endedByAbort; }
    };
    using Report = std::function<void(const Figures&)>;

    explicit SoakRun(Options options);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Opens the DTM, hands it the channel, uploads and starts both reads; false when the upload
    // did not succeed.
    bool start();
    // Runs until the channel took the options' transactions, reporting after each part of the
    // run; false when the reads stopped and could not be started again.
    bool run(const Report& report);
    // Closes the DTM; false when it refused its release.
    bool close();

    const Figures& figures();
    // What the frame printed of the DTM's notices, kept for a failing test to show.
    const FdtFrame::NoticeList& notices() const;

private:
    std::shared_ptr<PandevDtm::ParameterManager> parameters() const;
    void startReads();
    // Whether a request of the invoke id is queued or on the wire.
    bool running(const std::string& invokeId) const;
    // Starts each read that has stopped again.
    void keepReading();
    void inject(Fault fault);
    Ending endOfAbort();
    Ending endOfDeviceFault(uint64_t recordedBefore, uint64_t noticedBefore) const;
    // Pumps until the predicate holds or the time is up; whether it holds.
    bool pumpUntil(const std::function<bool()>& done, int64_t maxMs) const;

    Options m_options;
    std::ostream m_discard{nullptr};
    std::shared_ptr<plinth::DataSetLockTable> m_locks;
    std::shared_ptr<FdtFrame> m_frame;
    std::shared_ptr<SimulatedHartDevice> m_device;
    std::shared_ptr<ParentChannel> m_channel;
    std::shared_ptr<CountingChannel> m_counter;
    com::Connection m_valueChanges;
    std::string m_cyclicRead;
    std::string m_observation;
    int m_nextFault = 0;
    uint64_t m_noticesSeen = 0;
    Figures m_figures;
};

} // namespace frame
