#pragma once

#include "frame/soak/CallSequence.h"
#include "frame/soak/SequenceFrame.h"
#include "plinth/PropertyBag.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fdt {
class IDtmParameter;
}

namespace frame {

class AccessClient;
class ParentChannel;
class SimulatedHartDevice;
class WatchedChannel;

// Plays random call sequences against one or two DTMs hosted by the stand-in frame, each in
// front of its own simulated device, and checks after each what every frame relies on:
// - every accepted request (upload, download, data access, function) ends with exactly one
//   finished notice carrying its invoke id, and a refused one gets none;
// - no notice of any kind after the DTM's release (an end, an error, progress, the online state,
//   ...), no call on a channel the DTM let go of, and nothing of a released DTM left waiting on
//   the loop to fall due;
// - the release of the communication completes, and PrepareToRelease and the release go through
//   within a bounded time on the loop's clock;
// - bad input is refused (an empty invoke id, a cancel of an id nothing carries);
// - no posted call fails unhandled, and nothing the sequence made outlives it.
// A crash is found by the sanitizers of the build it runs in.
//
// It pumps the thread's message loop and takes whatever clock the loop has (a manual one in
// tests and benchmarks). A call that re-posts itself for ever hangs it: the caller bounds the
// wall time.
class SequenceRun {
public:
    struct Options {
        // Where the frames keep their projects: a new folder for each sequence inside it, removed
        // when the sequence ends.
        std::filesystem::path folder;
        // The service-entries file the DTMs read (their ServiceEntriesPath points at it); each
        // sequence writes it with its own settings. None: left as it is.
        std::filesystem::path serviceEntriesFile;
    };

    struct Outcome {
        // What broke, one line each; empty when the sequence held.
        std::vector<std::string> faults;
        // Calls made on the frame and the DTMs, the closing ones included.
        int64_t calls = 0;
        // The steps to be made inside a notice that never ran: their notice was not owed (its
        // request was refused or the DTM closed first) or came too deep inside other notices.
        std::vector<int> queuedNotRun;
        // The steps that ran inside a notice of each kind they waited for (see CallSequence::Notice).
        std::array<int, CallSequence::kNotices> ranInside{};
        bool held() const { return faults.empty(); }
    };

    explicit SequenceRun(Options options);
    ~SequenceRun();
    SequenceRun(const SequenceRun&) = delete;
    SequenceRun& operator=(const SequenceRun&) = delete;

    Outcome play(const CallSequence& sequence);
    // The sequence with as few steps as still break it (any of its faults); the sequence itself
    // when it holds.
    CallSequence shorten(const CallSequence& sequence);

    // The longest the frame's close of a DTM may take on the loop's clock.
    static constexpr int64_t kCloseBoundMs = 60000;
    // How long the loop runs after the last close, for late notices and calls to show.
    static constexpr int64_t kSettleMs = 10000;
    // How long a request accepted may take to end, its retries included, with nothing else
    // asked of its DTM: before the last close, the sequence waits this long for the open ones.
    static constexpr int64_t kEndBoundMs = 300000;
    // When a step waiting for the other DTM's synchronous wait runs inside it: after the data
    // access calls its own DTM posted just before (10 ms after they were accepted) have started,
    // unless the answers take less time on the wire.
    static constexpr int64_t kInsideWaitMs = 20;

private:
    struct Request {
        CallSequence::Call call = CallSequence::Call::Upload;
        // The call's form: tells a data access read from a write.
        int variant = 0;
        int slot = 0;
        int generation = 0;
        bool accepted = false;
        // Whether the call that made it has returned.
        bool returned = false;
        std::map<SequenceFrame::Notice::Kind, int> notices;
    };
    struct Slot {
        std::string tag;
        std::shared_ptr<SimulatedHartDevice> device;
        std::shared_ptr<ParentChannel> channel;
        // Every channel handed to this slot's DTMs, kept to see calls after they were let go.
        std::vector<std::shared_ptr<WatchedChannel>> channels;
        int generation = 0;
        bool open = false;
        bool communicationSet = false;
        bool saved = false;
        int preparedNotices = 0;
        std::string lastAccepted;
        // Steps waiting for their notice, by the notice's key (see waitKey).
        std::multimap<std::string, CallSequence::Step> armed;
        // The data access connection of the slot's DTM, and the client its answers go to.
        std::string accessReference;
        std::shared_ptr<AccessClient> accessClient;
        std::vector<std::string> pages;
        // The DTM agreed to its own release (PrepareToRelease alone): it owes no notice from then on.
        bool releasedByDtm = false;
        // The frame closed the slot's DTM (or let a half-opened one go): nothing of it may come.
        bool released = false;
    };

    // What the forms that bring in another device take: the stored instance of a wireless device
    // that uploaded its data set, and that data set as the frame reads it.
    struct OtherDevice {
        plinth::PropertyBag stored;
        std::string parameters;
    };
    // Made once, by a DTM of its own in front of a wireless device, when a sequence first needs it.
    const OtherDevice& otherDevice();

    void begin(const CallSequence& sequence);
    void end();
    void run(const CallSequence::Step& step);
    void runNow(const CallSequence::Step& step);
    void heard(const SequenceFrame::Notice& notice);
    // Any other notice a DTM gave under its system tag.
    void heardTag(const std::string& systemTag, const std::string& what);
    // The frame asks the other slot's DTM for its device status, a synchronous call that waits
    // for the device, and makes the step from inside that wait; a wait that never looks at the
    // loop (no DTM, no device to wait for) leaves the step not run.
    void runInsideOtherWait(const CallSequence::Step& step);
    // Whether the slot's DTM is inside its own release (the frame's PrepareToRelease).
    bool releasingItself(const Slot& slot) const;
    void open(Slot& slot, const CallSequence::Step& step);
    void setCommunication(Slot& slot, int variant);
    void request(Slot& slot, const CallSequence::Step& step);
    void cancel(Slot& slot, const CallSequence::Step& step);
    void setParameters(Slot& slot, const CallSequence::Step& step);
    void releaseCommunication(Slot& slot);
    void close(Slot& slot, bool save);
    void device(Slot& slot, int variant);
    void channelFault(Slot& slot, int variant);
    void compare(Slot& slot);
    void prepareToRelease(Slot& slot);
    void document(Slot& slot, int variant);
    void dataAccess(Slot& slot, const CallSequence::Step& step);
    void offlineCompare(Slot& slot, int variant);
    void exportImport(Slot& slot, int variant);
    void page(Slot& slot, int variant);
    // The user types a message into the configuration form of the slot's last page.
    void typeMessage(Slot& slot);
    // The DTM is handed its own data set with a range unit code no device holds.
    void setCodeNoDeviceHolds(fdt::IDtmParameter& parameters);
    // The key of the notice a step made inside a notice waits for.
    std::string waitKey(const CallSequence::Step& step) const;
    // Steps waiting for a notice that will never come are dropped as not run.
    void disarm(Slot& slot, const std::string& key);
    // The kinds of notice the notice is: its request's own, then those of the aborts, releases and
    // closes it was told in, innermost first.
    std::vector<CallSequence::Notice> kindsOf(const SequenceFrame::Notice& notice, const Request* request,
                                              const Slot& slot) const;
    // The cause a step is while it runs: an abort, a release or a close; none for the others.
    static std::optional<CallSequence::Notice> causeOf(const CallSequence::Step& step);
    // Whether a step of the slot waits for a notice of the kind.
    bool armedFor(CallSequence::Notice kind) const;
    void waitForOpenRequests();
    void letGoOfChannels(Slot& slot);
    std::string itemList(const std::shared_ptr<com::Object>& dtm) const;
    void fault(std::string text);
    void check();

    Options m_options;
    std::ostream m_discard{nullptr};
    std::shared_ptr<SequenceFrame> m_frame;
    // The project folder of the sequence playing, removed when it ends.
    std::filesystem::path m_project;
    std::array<Slot, 2> m_slots;
    std::map<std::string, Request> m_requests;
    CallSequence m_sequence;
    Outcome m_outcome;
    std::optional<OtherDevice> m_otherDevice;
    int m_depth = 0;
    // The aborts, releases and closes running, outermost first.
    std::vector<CallSequence::Notice> m_causes;
    int m_played = 0;
    long m_liveBefore = 0;
    // The calls waiting on the loop when the sequence began.
    std::size_t m_pendingBefore = 0;
};

} // namespace frame
