// Random sequences of FDT calls on DTMs hosted by the stand-in frame, in front of devices that
// answer, refuse, are busy, fall silent or vanish: a fixed set of seeds, and the sequences that
// once broke a DTM, each by name. A sequence that breaks prints itself shortened to the calls
// that still break it. A hang (a call that posts itself for ever on the manual clock) is ended
// by the test's time-out.
#include "frame/soak/SequenceRun.h"

#include "PandevComm/Registration.h"
#include "PandevControls/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "core/dtm/Registration.h"
#include "os/Environment.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

using frame::CallSequence;
using frame::SequenceRun;
using Call = CallSequence::Call;

// Seeds 1 to kSeeds: under a minute in the sanitized build.
constexpr uint32_t kSeeds = 60;
// Seeds whose steps made inside a notice wait for a notice of each kind.
constexpr uint32_t kEveryNoticeSeeds = 12;
// Seeds whose sequence still breaks a DTM, left out until mended: none.
constexpr std::array<uint32_t, 0> kOpenSeeds = {};

// Fixture shared by the tests below. GoogleTest makes a new object for each test, so each test
// gets its own SequenceRun, while the class registry, the environment variable and the message
// service belong to the process and carry over from test to test. Within one test the sequences
// share a single run, so what one sequence leaves in it is there when the next one plays.
class Sequences : public ::testing::Test {
protected:
    // Runs before each test. The class registrations, the process-wide message service and the
    // environment variable come first and the run is built last, so that whatever it does on
    // construction or in play finds them in place. In one process the registrations are made again
    // for each test, so they have to bear being repeated on the same registry.
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        // The pages: a sequence opens them while its actions run, as a user does.
        PandevControls::registerClasses(registry);
        // Lives to the end of the process: made before a sequence counts the objects it leaves.
        plinth::UserMessageService::processWide();
        // One root for two users: the environment variable gets this folder, and the options of
        // the run name an XML file beneath it. Both are derived from this variable, so moving the
        // folder here keeps them in agreement.
        const auto entries = testenv::folder().path() / "entries";
        // Has to precede the building of the run and the first play. A value set later could be
        // missed by code that read the variable in between.
        os::setEnv("ServiceEntriesPath", entries.string());
        // The name "projects" is spelled again in APlayedSequenceLeavesNoProjectBehind. If it
        // changes here alone, that test looks at a folder the run does not use, finds it missing
        // and passes without testing anything.
        m_run = std::make_unique<SequenceRun>(SequenceRun::Options{
            testenv::folder().path() / "projects", entries / "Kestrin DTM" / "ServiceEntries" / "ServiceEntries.xml"});
    }

    // Plays the sequence; on a failure, the faults and the sequence shortened.
    SequenceRun::Outcome expectHolds(const CallSequence& sequence) {
        // The sequence is played once in the good case. The outcome goes back to the caller as
        // well, since some tests also ask which steps ran inside a notice and which were left
        // waiting.
        const SequenceRun::Outcome outcome = m_run->play(sequence);
        if (outcome.held())
            return outcome;
        // One indented line per fault, put together first so that the failure message is a single
        // block: the faults, then the shortened sequence.
        std::string faults;
        for (const auto& fault : outcome.faults)
            faults += "  " + fault + "\n";
        // A non-fatal failure, for two reasons: the caller's loop goes on to the next seed or
        // case, and GoogleTest's fatal assertions do not compile in a function that returns a
        // value. The caller's SCOPED_TRACE adds the seed or the case name. The shortening is asked
        // for on this path alone, so a sequence that holds does not pay for it.
        ADD_FAILURE() << "faults:\n" << faults << "shortened:\n" << m_run->shorten(sequence).text();
        // Still the outcome of the whole sequence, not of the shortened one, so step numbers the
        // caller checks against it are those of the sequence it passed in.
        return outcome;
    }

    // Null until SetUp has finished, because the options need paths that are worked out there.
    // Owned by the fixture and destroyed with it after each test.
    std::unique_ptr<SequenceRun> m_run;
};

// Plays what the generator makes of each seed and relies on expectHolds for the verdict. The count
// of calls is a second check, on the generator itself: sequences that shrank to almost nothing
// would hold easily and prove little.
TEST_F(Sequences, EveryRequestEndsOnceAndEveryReleaseGoesThroughForAFixedSetOfSeeds) {
    int64_t calls = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        // With kOpenSeeds empty, find returns end for each seed and none is skipped. To leave a
        // seed out, the size in the array's type has to grow along with the list.
        if (std::find(kOpenSeeds.begin(), kOpenSeeds.end(), seed) != kOpenSeeds.end())
            continue;
        // Names the seed in any failure reported from inside expectHolds. The seed is all that is
        // needed to make the sequence again.
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CallSequence sequence = CallSequence::make(seed);
        expectHolds(sequence);
        // Counts the steps generated, whether or not the sequence held, so a broken DTM does not
        // also trip the check on the total.
        calls += static_cast<int64_t>(sequence.steps.size());
    }
    // Strictly more than the least possible: 60 seeds of exactly kFewestCalls steps each would
    // fail here. The bound counts each of the 60 seeds, while a seed listed in kOpenSeeds adds no
    // calls, so a long list of open seeds could bring the total down to it.
    EXPECT_GT(calls, static_cast<int64_t>(kSeeds) * CallSequence::kFewestCalls);
}

// The seeds a run over many seeds once found breaking a DTM, played whole.
TEST_F(Sequences, TheSeedsThatOnceBrokeADtmHold) {
    // Each of these lies above kSeeds, so the test before does not reach them. All but 12411 and
    // 19104 are also named in cases of the table further down. The difference matters when the
    // generator changes: a seed then makes another sequence, while the steps written out in the
    // table stay as they are.
    for (const uint32_t seed : {140u, 3542u, 5533u, 12411u, 13715u, 14700u, 15339u, 16806u, 19104u, 19198u, 24538u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectHolds(CallSequence::make(seed));
    }
}

// The steps made inside a notice wait for a notice of each kind (an upload's end, a download's, a
// data access read's or write's, what an abort, a release, a close or the DTM's own release tells,
// or the other DTM's synchronous wait) in sequences made for it: a few seeds hold, and a step
// waiting for what an abort tells runs inside the end of a write the abort ended. The run over many
// seeds is the soak bench's.
TEST_F(Sequences, CallsMadeInsideEveryKindOfNoticeHold) {
    // One counter per kind of notice, indexed by the value of CallSequence::Notice. The braces set
    // them to zero, which the sums below depend on.
    std::array<int, CallSequence::kNotices> ranInside{};
    for (uint32_t seed = 1; seed <= kEveryNoticeSeeds; ++seed) {
        // The trace says more than the seed because the seed alone does not bring this sequence
        // back: playing it again takes make(seed, true), not make(seed) as in the other tests.
        SCOPED_TRACE("seed " + std::to_string(seed) + " nesting inside every kind of notice");
        // The outcome is kept even if the sequence broke, so the nested steps that did run still
        // count towards the total.
        const SequenceRun::Outcome outcome = expectHolds(CallSequence::make(seed, true));
        for (std::size_t kind = 0; kind < ranInside.size(); ++kind)
            ranInside[kind] += outcome.ranInside[kind];
    }
    // Adds up the kinds, so one kind that the twelve seeds did not reach is no failure. A total of
    // zero means that no nested step ran at all, and then the loop above has tested plain
    // sequences only.
    EXPECT_GT(std::accumulate(ranInside.begin(), ranInside.end(), 0), 0);

    // Built by hand in the field order call, slot, variant, number, insideNotice: an upload on the
    // first DTM, with the plain variant, as step 3. Setting waitsForKind afterwards ties it to a
    // kind of notice instead of to a particular step.
    CallSequence::Step insideAbort{Call::Upload, 0, 0, 3, true};
    insideAbort.waitsForKind = CallSequence::Notice::Abort;
    // The other settings of the sequence, such as alwaysDisconnect and the wire delay, stay at
    // their defaults here; the table of named cases sets them itself.
    CallSequence sequence;
    // The nested upload is listed before the call that sets it off. Step 2 starts the write, step
    // 3 is put aside to wait, and step 4, a DataAccess of variant 4, aborts the write. The write's
    // end is then told as something the abort caused, and the upload runs inside it. No pump
    // stands between steps 2 and 4, since time passing there could let the write end by itself.
    sequence.steps = {CallSequence::Step{Call::Open, 0, 0, 0, false},
                      CallSequence::Step{Call::SetCommunication, 0, 0, 1, false},
                      CallSequence::Step{Call::DataAccess, 0, CallSequence::kWriteMessage, 2, false}, insideAbort,
                      CallSequence::Step{Call::DataAccess, 0, 4, 4, false}};
    const SequenceRun::Outcome outcome = expectHolds(sequence);
    // Exactly one, because insideAbort is the only step of this sequence that waits for a notice.
    // A zero would mean that the write's end came under another kind, or that it did not come.
    EXPECT_EQ(outcome.ranInside[static_cast<std::size_t>(CallSequence::Notice::Abort)], 1);
    // The counterpart of the count above: no step is still waiting for its notice when the
    // sequence is over.
    EXPECT_TRUE(outcome.queuedNotRun.empty());
}

// However many sequences a run plays, none leaves its project folder behind: a long soak would
// otherwise fill the disk.
TEST_F(Sequences, APlayedSequenceLeavesNoProjectBehind) {
    // Three seeds are enough to show a folder left behind, and the check stands inside the loop,
    // so the trace names the first seed that leaves one.
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectHolds(CallSequence::make(seed));
        // Has to be the folder that SetUp hands to the run in its options.
        const auto projects = testenv::folder().path() / "projects";
        // Either state is fine: the folder was not made, or it was made and emptied. The order of
        // the two tests matters, because std::filesystem::is_empty throws for a path that does not
        // exist.
        EXPECT_TRUE(!std::filesystem::exists(projects) || std::filesystem::is_empty(projects));
    }
}

// The same seed makes the same sequence, so that a failing seed can be played again.
TEST_F(Sequences, ASeedMakesItsSequenceAgain) {
    // Two separate calls are compared by their printed text, so state that the generator carried
    // over from one call to the next would show up as a difference.
    EXPECT_EQ(CallSequence::make(7).text(), CallSequence::make(7).text());
    // Without this, a generator that ignored its seed and gave one fixed sequence would pass the
    // line above.
    EXPECT_NE(CallSequence::make(7).text(), CallSequence::make(8).text());
}

// One row of the table of named cases. The rows are written as plain brace lists, so the order of
// the fields is part of how they read, and a new field belongs at the end with a default. Road has
// such a default, which lets a case without nested steps leave it out.
struct Named {
    // Shown as the trace of a failing case, so it is what a maintainer searches the table for.
    const char* name;
    // Holds for the whole case: it is copied into the sequence before the play starts and is no
    // step. To try the same steps both ways takes two cases.
    bool alwaysDisconnect;
    // Either 0 or 50 in the cases below. What matters is its relation to the pumps: with 50, a
    // pump of 28 ms is over before a single delay has passed, so the calls after it meet requests
    // that are still on their way.
    int64_t wireDelayMs;
    // The numbers are labels and not positions, and many cases have gaps in them, such as 41, 45,
    // 46, 47, 52. Waiting steps and the road refer to steps by these numbers, so a number must not
    // occur twice in a case, and renumbering one step means changing each reference to it.
    std::vector<CallSequence::Step> steps;
    // The steps made inside a notice that the case is named for: each must have run inside it.
    std::vector<int> road = {};
};

// Shorthand for a step on the first DTM, slot 0. What a variant means depends on the call: 1 is an
// upload for Invoke, a wait of 1 ms for Pump and a device answering with a response code for
// Device. Left out, it is 0.
CallSequence::Step at(int number, Call call, int variant = 0, bool insideNotice = false) {
    // The number comes first in this function's parameters but fourth in the step. Both it and the
    // variant are integers, so a swap would compile and quietly make another step.
    return CallSequence::Step{call, 0, variant, number, insideNotice};
}

// The step on the second DTM.
CallSequence::Step onB(CallSequence::Step step) {
    // Takes a finished step by value and changes the slot alone, so it can be wrapped around any
    // of the helpers. In onB(inNoticeOf(34, 38, Call::Compare, 7)) the step still waits for the
    // notice of step 34.
    step.slot = 1;
    return step;
}

// Made inside the end of the nearest request step before it, or inside the notice that the
// release is prepared when there is none.
CallSequence::Step inNotice(int number, Call call, int variant = 0) { return at(number, call, variant, true); }

// Made inside the notice of the step named (CallSequence::kPreparedNotice: the release's).
CallSequence::Step inNoticeOf(int waitsFor, int number, Call call, int variant = 0) {
    // The step waited for comes first and the step's own number second: inNoticeOf(21, 33,
    // Call::Cancel, 0) is step 33, run inside the notice of step 21. Use it where inNotice would
    // choose wrongly: in that case a download, step 24, stands between the two and would be the
    // nearest request.
    CallSequence::Step step = at(number, call, variant, true);
    step.waitsFor = waitsFor;
    return step;
}
// Short name for the rows below. It is needed where a request stands before the waiting step,
// since inNotice would then tie the step to that request's end instead of to the prepared release.
constexpr int kPrepared = CallSequence::kPreparedNotice;

// Made inside the next notice of the kind (or the other DTM's next synchronous wait).
CallSequence::Step inKind(CallSequence::Notice kind, int number, Call call, int variant = 0) {
    // Ties the step to what kind of event tells the notice, not to who asked for it. The first
    // test for nested calls builds such a step by hand for Notice::Abort; the cases here use
    // OtherWait and OwnRelease. WaitsFor keeps its default.
    CallSequence::Step step = at(number, call, variant, true);
    step.waitsForKind = kind;
    return step;
}

// Pump variants: 0 ms, 1, 5, 28, 50, 300, 1000, 6000.
constexpr int k1Ms = 1;
// The value is a place in the list of pump times, counted from 0, and not a time: 300 ms is the
// sixth entry, hence 5. The table in passing() repeats these places and has to change with them.
constexpr int k300Ms = 5;
// Shorter than the wire delay of 50 ms that many cases set, so work begun before such a pump is
// still under way after it.
constexpr int k28Ms = 3;
// Long against the wire delay: 1000 ms cover twenty delays of 50 ms. Several cases end with it to
// give the work set off by a release time to finish within the sequence.
constexpr int k1s = 6;
// Device variants: 1 the device answers every request with response code 64 (16 for an odd seed),
// 2 the device answers busy, 3 the device answers no request, 4 the device
// answers nothing from the next request on, 5 the channel aborts the connection at the next
// transaction, 6 the channel refuses every transaction, 7 the faults are cleared.
constexpr int kResponseCode = 1;
// Device steps may stand before the DTM is opened, as in the cases that begin with this one, so
// that the first connect already meets the fault.
constexpr int kBusy = 2;
// Here the silence covers any request. One case sets it, starts a download, cancels it and then
// clears the faults, which leaves the cancelled download to end on a device that answers again.
constexpr int kNoAnswer = 3;
// Differs from kNoAnswer in when it takes hold: from the next request on. Where the step stands
// among the requests therefore decides which of them is the first to be lost.
constexpr int kDeviceVanishes = 4;
// Nothing happens at the step itself; the abort comes with the next transaction. A case that uses
// it needs a later call that causes one, such as PrepareToReleaseCommunication, which waits for a
// disconnect when alwaysDisconnect is set.
constexpr int kChannelAborts = 5;
// A fault of the transactions and not of the connect, set through Call::Device although the
// channel is what refuses. The refusal of connects is a variant of Call::Channel.
constexpr int kChannelRefuses = 6;
// Ends the faults set before it in the sequence. Work stuck behind a silent device can go on from
// here, so the one case that uses it pumps 6000 ms afterwards, variant 7.
constexpr int kClearFaults = 7;
// Channel variants: 0 the channel refuses connects, 4 the channel never answers, 5 it vanishes.
constexpr int kChannelRefusesConnects = 0;
// Belongs to Call::Channel. Its value equals kDeviceVanishes, which belongs to Call::Device, and
// both are plain integers: the compiler accepts either one with either call, so check the pair
// when writing a case.
constexpr int kChannelNeverAnswers = 4;
// Shares its value with kChannelAborts of Call::Device. Here the channel itself is gone, and the
// cases look at what a release, a connect or a disconnect does then.
constexpr int kChannelVanishes = 5;
// Cancel variants: 1 the id of the last accepted request.
constexpr int kLastAccepted = 1;
// Invoke variants: 0 a download, 1 an upload, 2 a function the DTM does not have, 3 the
// function that opens the configuration or the online parameterization page.
constexpr int kInvokedDownload = 0;
// The upload as a function of the DTM that the frame invokes, in contrast to Call::Upload, which
// asks for it directly. In the cases the end of the function is told besides the end of the work,
// which is why a cancel can come between the two.
constexpr int kInvokedUpload = 1;
// This function opens a page and does not end with a transfer, so it is still running when the DTM
// is closed. The last case depends on that: the DTM's own release is what tells the function's
// end.
constexpr int kInvokedParameterization = 3;
// Close variants: 1 saves first.
constexpr int kCloseSaving = 1;
// DataAccess variants: 1 a ReadParameter of the tag, 4 an Abort.
constexpr int kAccessRead = 1;
// The variant written as a bare 4 in the hand-made sequence of
// CallsMadeInsideEveryKindOfNoticeHold. The cases use it to end a read or write that is still
// waiting or connecting, so no long pump should stand before it.
constexpr int kAccessAbort = 4;
// Asks for the connect as a step of its own, which one case does before it writes the message; the
// other data access cases start with the read or the write.
constexpr int kAccessConnect = 0;
// Page variants: 0 opens the diagnosis page, 1 the online parameterization page.
constexpr int kDiagnosisPage = 0;
// The same page that kInvokedParameterization reaches through a function.
// CallSequence::kTypeMessage is a variant of Call::Page too and types on this page, so a step with
// this variant goes before it.
constexpr int kParameterizationPage = 1;
// SetParameters variants: 3 the frame sets a tag far longer than a device keeps.
constexpr int kLongTag = 3;

// Pump steps from the number on that pass the time between them, longest first.
std::vector<CallSequence::Step> passing(int number, int64_t ms) {
    // Pairs of pump variant and milliseconds, mirroring the list of pump variants above. They run
    // from longest to shortest because the loop takes as many of each as fit before it goes on;
    // the 1 ms entry makes any whole number of milliseconds come out exactly.
    static constexpr std::array<std::pair<int, int64_t>, 8> kPumps = {
        {{7, 6000}, {6, 1000}, {5, 300}, {4, 50}, {3, 28}, {2, 5}, {1, 1}, {0, 0}}};
    std::vector<CallSequence::Step> steps;
    // Both parameters are used up on the way: ms is what remains, number the next free label. The
    // test that each is above 0 keeps the loop from running for ever on the last entry, which
    // takes nothing away. For 23500 this gives three pumps of 6000, five of 1000, one of 300 and
    // four of 50, so 13 steps; starting at 5 they are numbered 5 to 17.
    for (const auto& [variant, each] : kPumps)
        for (; each > 0 && ms >= each; ms -= each)
            steps.push_back(CallSequence::Step{Call::Pump, 0, variant, number++, false});
    // Empty for a time of 0 or less. The caller does not learn the last number used and has to
    // leave room after it: passing(9, 31000) takes 9 to 14, five pumps of 6000 ms and one of 1000.
    return steps;
}

// Puts lists of steps end to end, which is how the result of passing() gets between steps written
// by hand, as a brace list cannot take in a vector. The order is kept and nothing is renumbered,
// so the parts must bring numbers that do not collide.
std::vector<CallSequence::Step> joined(std::vector<std::vector<CallSequence::Step>> parts) {
    std::vector<CallSequence::Step> steps;
    for (auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// Plays the written-out cases one after another on the fixture's single run. Failures do not stop
// the loop, so one run of the test shows each case that breaks. Beyond holding, a case has to show
// that it took the road it is named for, which the checks after the play see to.
TEST_F(Sequences, TheSequencesThatOnceBrokeADtmHold) {
    // How to read a row, by the first one: step 2 starts an upload; step 3, a close, is put aside
    // until that upload's end is told; step 4 asks for the release, which aborts the upload, and
    // the close runs inside the notice of that end; step 5 lets a second pass. The road {3} makes
    // the test fail if the close did not run there. A new row follows the same pattern: put the
    // nested step before the call that brings its notice about, and list its number in the road.
    const std::vector<Named> cases = {
        {"the frame closes the DTM inside the finished notice of an upload the release aborted",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Upload), inNotice(3, Call::Close),
          at(4, Call::PrepareToReleaseCommunication), at(5, Call::Pump, k1s)},
         {3}},
        {"the frame closes the DTM inside the finished notice of a download the release aborted",
         false,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Download), inNotice(3, Call::Close),
          at(4, Call::PrepareToReleaseCommunication), at(5, Call::Pump, k1s)},
         {3}},
        {"the frame releases the communication inside the finished notice of an aborted upload",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Upload),
          inNotice(3, Call::ReleaseCommunication), at(4, Call::PrepareToReleaseCommunication), at(5, Call::Pump, k1s)},
         {3}},
        {"the channel aborts while the release waits for the disconnect, always disconnecting",
         true,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Upload), at(3, Call::Pump, k28Ms),
          at(4, Call::Device, kChannelAborts), at(5, Call::PrepareToReleaseCommunication), at(6, Call::Pump, k1s)}},
        {"the release of the communication after a download, always disconnecting",
         true,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Download), at(3, Call::ReleaseCommunication)}},
        {"a data access and an upload when the frame releases the communication",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Read), at(3, Call::Upload),
          at(4, Call::ReleaseCommunication)}},
        {"a close while an upload and a data access run",
         false,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Read), at(3, Call::Upload),
          at(4, Call::Pump, k28Ms), at(5, Call::Close)}},
        {"a cancel of an id nothing carries, and requests with an empty invoke id",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Cancel, 0), at(3, Call::Cancel, 2),
          at(4, Call::Download, CallSequence::kVariants - 1), at(5, Call::Upload, CallSequence::kVariants - 1),
          at(6, Call::Read, CallSequence::kVariants - 1), at(7, Call::Pump, k1s)}},
        {"a close while the upload connects, always disconnecting",
         true,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Upload)}},
        {"a close while a data access waits for its turn",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Read)}},
        {"a cancelled download, always disconnecting",
         true,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Download), at(3, Call::Cancel, 1)}},
        {"a close while an invoked download connects to a device that vanished, always disconnecting",
         true,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Device, kDeviceVanishes),
          at(3, Call::Invoke, 0)}},
        {"a close while the connect answer of an invoked upload waits for its delivery",
         false,
         0,
         {at(0, Call::Open, 7), at(1, Call::SetCommunication), at(2, Call::Invoke, kInvokedUpload),
          at(3, Call::Pump, 0)}},
        {"the frame sets the communication again inside the notice of a release and uploads inside the next",
         false,
         50,
         {at(0, Call::Open, 3), inNotice(1, Call::SetCommunication), inNotice(2, Call::Upload),
          at(3, Call::SetCommunication), at(4, Call::PrepareToReleaseCommunication)},
         {1, 2}},
        {"the frame releases the communication inside a data access answer while an invoked upload connects",
         false,
         50,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication), inNoticeOf(4, 2, Call::ReleaseCommunication),
          at(3, Call::Invoke, kInvokedUpload), at(4, Call::Read)},
         {2}},
        {"the frame releases the communication inside a data access answer its own release gave",
         false,
         50,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication), inNotice(2, Call::SetParameters), at(3, Call::Read, 1),
          inNotice(4, Call::ReleaseCommunication)},
         {2, 4}},
        {"the frame sets the communication again inside the end of an upload its release aborted",
         false,
         0,
         {at(0, Call::Open, 5), inNoticeOf(3, 1, Call::SetCommunication), at(2, Call::SetCommunication),
          at(3, Call::Upload, 4)},
         {1}},
        {"the frame sets the communication again inside the end of a download its release aborted",
         false,
         50,
         {at(0, Call::Open, 7), at(1, Call::SetCommunication), at(2, Call::Download),
          inNotice(3, Call::SetCommunication)},
         {3}},
        {"the frame closes the DTM inside the notice of a release the close's own release made up",
         false,
         0,
         {at(0, Call::Open, 3), inNotice(1, Call::PrepareToReleaseCommunication), inNotice(2, Call::Close, 1),
          at(3, Call::SetCommunication)},
         {1, 2}},
        {"two data accesses, the first disconnect answered while the second stays connected, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication), at(2, Call::Read, 2), at(3, Call::Pump, 1),
          at(4, Call::Read, 4), at(5, Call::Pump, 4)}},
        {"the frame sets the communication again inside a notice of a release that waits for a disconnect",
         true,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Read, 2), inNotice(3, Call::Download, 5),
          inNoticeOf(kPrepared, 4, Call::SetCommunication), at(5, Call::Upload, 6),
          inNotice(6, Call::ReleaseCommunication), inNoticeOf(kPrepared, 7, Call::Close, 5)},
         {4}},
        {"the channel refuses the disconnect a release of the communication waits for",
         false,
         50,
         {at(0, Call::Open, 1), at(1, Call::SetCommunication), at(2, Call::Upload, 3), at(3, Call::Pump, 4),
          at(4, Call::ReleaseCommunication)}},
        {"an abort while a disconnect is on its way, then a release of the communication, always disconnecting",
         true,
         0,
         {at(0, Call::Open), inNotice(1, Call::SetParameters, 7), at(2, Call::SetCommunication),
          inNotice(3, Call::SetCommunication), at(4, Call::Download), at(5, Call::Read),
          at(6, Call::PrepareToReleaseCommunication), at(7, Call::Pump, 7), at(8, Call::ReleaseCommunication)},
         {1, 3}},
        {"a connect answer of an upload on the channel the frame replaced, while the release waits, always disconnecting",
         true,
         50,
         {at(0, Call::Open, 4), at(1, Call::SetCommunication, 5), at(2, Call::Device, 2), at(8, Call::Upload, 3),
          at(9, Call::Pump, 4), at(11, Call::PrepareToReleaseCommunication, 5), at(15, Call::SetCommunication, 1),
          inNotice(16, Call::Download, 4), at(20, Call::Pump, 6), at(32, Call::ReleaseCommunication, 2)},
         {16}},
        {"two releases of the communication, then the frame sets it again and uploads from a silent device",
         true,
         0,
         {at(41, Call::Open, 6), at(45, Call::SetCommunication, 5), at(46, Call::PrepareToReleaseCommunication, 7),
          at(47, Call::PrepareToReleaseCommunication, 2), at(52, Call::Device, 3), at(55, Call::SetCommunication, 4),
          at(56, Call::Upload, 0), at(57, Call::Pump, 3), at(58, Call::ReleaseCommunication, 2)}},
        {"a cancel of an invoked upload inside the notice that told the cancelled function's end, always disconnecting",
         true,
         50,
         {at(0, Call::Open, 5), at(1, Call::SetCommunication), at(6, Call::Invoke, kInvokedUpload),
          at(7, Call::Cancel, kLastAccepted), inNotice(14, Call::Cancel, 7)},
         {14}},
        {"a cancelled download the device answers nothing of until its faults are cleared, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 5), at(1, Call::SetCommunication, 2), at(11, Call::Device, kNoAnswer),
          at(20, Call::Download, 5), at(24, Call::Cancel, 4), at(25, Call::Device, kClearFaults),
          at(33, Call::Pump, 7)}},
        {"the frame sets the communication again, then closes the DTM, while an announced release waits for a data "
         "access, always disconnecting",
         true,
         50,
         {at(0, Call::Open), inNotice(1, Call::SetCommunication, 6), inNotice(6, Call::Download, 2),
          at(14, Call::SetCommunication), at(18, Call::Read, 4), at(22, Call::PrepareToReleaseCommunication, 3),
          inNotice(23, Call::SetCommunication, 1), at(28, Call::Close, 1)},
         {1, 6, 23}},
        {"the channel refuses the transactions of an upload from a device that vanished, then the frame releases the "
         "communication, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 2), at(1, Call::SetCommunication, 1), at(2, Call::Upload, 4),
          at(3, Call::Device, kDeviceVanishes), at(5, Call::Pump, k1s), at(9, Call::Device, kChannelRefuses),
          at(13, Call::ReleaseCommunication, 7)}},
        {"the channel refuses the transactions of an upload the device answers nothing of, then the frame releases "
         "the communication, always disconnecting",
         true,
         50,
         {at(0, Call::Open, 2), at(1, Call::SetCommunication, 4), at(7, Call::Upload, 1), at(11, Call::Pump, 4),
          at(15, Call::Device, kNoAnswer), at(16, Call::Pump, 4), at(21, Call::Device, kChannelRefuses),
          at(26, Call::ReleaseCommunication, 3)}},
        {"a second data access while the failed connect of the first is on its way, then the frame releases the "
         "communication, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 7), at(1, Call::SetCommunication, 2), at(14, Call::Read, 1), at(15, Call::Pump, 1),
          at(28, Call::Read, 1), at(30, Call::Device, kBusy), at(31, Call::Pump, 4),
          at(35, Call::ReleaseCommunication, 4)}},
        {"a second data access while the connect of the first to a vanished device is answered, then the frame "
         "releases the communication, always disconnecting",
         true,
         50,
         {at(17, Call::Device, kDeviceVanishes), at(19, Call::Open, 1), at(24, Call::SetCommunication, 4),
          at(31, Call::Read, 0), at(35, Call::Pump, 5), at(37, Call::Pump, 4), at(40, Call::Read, 4),
          at(41, Call::ReleaseCommunication, 3)}},
        {"the frame sets the communication again while a long-tag connect's failed answer waits for its delivery, "
         "then an invoked upload and a release of the communication from inside notices, always disconnecting",
         true,
         0,
         {at(13, Call::Device, kBusy), at(16, Call::Open, 0), at(20, Call::SetCommunication, 5), at(21, Call::Read, 4),
          at(24, Call::Download, 3), at(25, Call::Pump, 1), inNotice(26, Call::SetCommunication, 2),
          at(31, Call::PrepareToReleaseCommunication, 2), inNoticeOf(21, 33, Call::Cancel, 0),
          inNoticeOf(kPrepared, 34, Call::ReleaseCommunication, 3), at(49, Call::Pump, 1), at(50, Call::Invoke, 1)},
         {26, 33, 34}},
        {"a release announced again, from inside a read's end, while the communication waits for the frame to "
         "release it; the read accepted with it then connects before the notice comes, always disconnecting",
         true,
         50,
         {at(0, Call::Open, 7), at(1, Call::SetCommunication, 7), at(4, Call::Invoke, 3),
          at(8, Call::PrepareToReleaseCommunication, 2), inNotice(19, Call::Upload, 4), at(20, Call::SetCommunication, 0),
          at(24, Call::Pump, 6), at(25, Call::Read, 0), at(26, Call::Pump, 1),
          inNotice(27, Call::PrepareToReleaseCommunication, 1), at(28, Call::Read, 5), at(32, Call::Pump, 3),
          at(34, Call::ReleaseCommunication, 0)},
         {19, 27}},
        {"a download asked inside an upload's end while the release owed waits for the disconnect: its connect "
         "is refused, and the release completes in the wait that follows, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication, 5), at(8, Call::Upload, 2),
          at(9, Call::PrepareToReleaseCommunication, 1), inNotice(10, Call::Download, 0),
          at(16, Call::SetCommunication, 4), at(18, Call::Pump, 1), inNotice(19, Call::Download, 6),
          at(21, Call::Upload, 3), at(23, Call::Pump, 5)},
         {10}},
        {"the same with an upload asked inside the upload's end",
         true,
         0,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication, 5), at(8, Call::Upload, 2),
          at(9, Call::PrepareToReleaseCommunication, 1), inNotice(10, Call::Download, 0),
          at(16, Call::SetCommunication, 4), at(18, Call::Pump, 1), inNotice(19, Call::Upload, 6),
          at(21, Call::Upload, 3), at(23, Call::Pump, 5)},
         {10}},
        {"the device status read from inside the end of a download, then a release of the communication, always "
         "disconnecting",
         true,
         50,
         {at(0, Call::Open, 6), at(18, Call::SetCommunication, 7), at(20, Call::Download, 5),
          inNotice(21, Call::DeviceStatus, 7), at(22, Call::Pump, 4), at(24, Call::ReleaseCommunication, 6)},
         {21}},
        {"a release of the communication while the connect of a download waits on a channel that never answers",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(16, Call::Channel, kChannelNeverAnswers),
          at(24, Call::Download, 1), at(25, Call::ReleaseCommunication, 4)}},
        {"a release of the communication while an upload runs on a channel that vanished, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 6), at(2, Call::SetCommunication, 7), at(4, Call::Upload, 0),
          at(12, Call::Channel, kChannelVanishes), at(13, Call::ReleaseCommunication, 0)}},
        {"a release of the communication while a download runs on a channel that never answers, always disconnecting",
         true,
         0,
         {at(3, Call::Open, 2), at(4, Call::SetCommunication, 1), at(6, Call::Download, 4),
          at(9, Call::Channel, kChannelNeverAnswers), at(11, Call::ReleaseCommunication, 2)}},
        {"the frame releases the communication inside the notice of a release the DTM was asked for alone, always "
         "disconnecting",
         true,
         0,
         {at(2, Call::Open, 4), inNoticeOf(kPrepared, 5, Call::PrepareToRelease, 3), at(6, Call::SetCommunication, 5),
          inNoticeOf(kPrepared, 7, Call::ReleaseCommunication, 6), at(8, Call::PrepareToReleaseCommunication, 4)},
         {7}},
        {"a cancel of an upload the release of the communication ended, from inside the end of a read the same "
         "release ended, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 6), at(13, Call::SetCommunication, 3), at(14, Call::Compare, 1), at(19, Call::Read, 4),
          inNotice(21, Call::Cancel, 7), at(23, Call::Upload, 2), at(50, Call::PrepareToReleaseCommunication, 1)},
         {21}},
        {"a cancel of an invoked upload whose function was told ended, after a refused PrepareToRelease while a "
         "download runs",
         false,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication, 1), at(2, Call::Download), at(3, Call::PrepareToRelease, 2),
          at(4, Call::Invoke, kInvokedUpload), at(7, Call::Pump, 5), at(8, Call::Cancel, kLastAccepted)}},
        {"the frame releases the communication inside the answer to a read that the DTM's own release ended after "
         "an announced release, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 4), at(1, Call::SetCommunication, 4), at(14, Call::Read, 4),
          inNoticeOf(14, 20, Call::ReleaseCommunication, 1), at(21, Call::PrepareToReleaseCommunication, 5),
          at(33, Call::PrepareToRelease, 3)},
         {20}},
        {"the same without disconnecting, the release announced before the read's answer is asked for",
         false,
         0,
         {at(0, Call::Open, 6), at(1, Call::SetCommunication, 0), at(10, Call::Read, 2),
          at(13, Call::PrepareToReleaseCommunication, 3), inNoticeOf(10, 14, Call::ReleaseCommunication, 2),
          at(18, Call::PrepareToRelease, 2)},
         {14}},
        {"the frame closes the DTM inside the answer to a read that the DTM's own release ended after an announced "
         "release",
         false,
         0,
         {at(28, Call::Open, 7), at(38, Call::SetCommunication, 4), at(41, Call::Read, 3),
          at(43, Call::PrepareToReleaseCommunication, 6), inNoticeOf(41, 44, Call::Close, 1),
          at(46, Call::PrepareToRelease, 0)},
         {44}},
        {"the frame releases the communication inside the end of a data access read that the communication's abort "
         "ended on a channel that never answers",
         false,
         0,
         {at(5, Call::Open, 6), at(6, Call::SetCommunication, 5), at(14, Call::Channel, kChannelNeverAnswers),
          at(21, Call::DataAccess, 1), inNoticeOf(21, 22, Call::ReleaseCommunication, 2)},
         {22}},
        {"the frame releases the communication while a data access read waits behind an upload from a device that "
         "fell silent, then sets it again: the read's connect, asked inside the release's abort, goes with the "
         "channel, always disconnecting",
         true,
         0,
         {at(0, Call::Open, 6), at(2, Call::Device, kBusy), at(7, Call::PrepareToReleaseCommunication, 2),
          at(24, Call::SetCommunication, 5), at(25, Call::DataAccess, 1), at(28, Call::Upload, 3),
          at(29, Call::Device, kDeviceVanishes), at(31, Call::ReleaseCommunication, 5),
          at(32, Call::SetCommunication, 2)}},
        {"an upload every command of which the device's revision lacks, after an upload the device answered "
         "with response code 64",
         false,
         0,
         {at(16, Call::Open, 5), at(24, Call::SetCommunication, 7), at(27, Call::Upload, 3),
          at(28, Call::Device, kResponseCode), at(38, Call::Pump, k300Ms), at(41, Call::Upload, 1)}},
        {"a data access read whose transaction the channel refuses",
         false,
         0,
         {at(0, Call::Open, 2), at(1, Call::SetCommunication, 5), at(6, Call::DeviceStatus, 1),
          at(9, Call::Device, kChannelRefuses), at(13, Call::DataAccess, kAccessRead)}},
        {"an upload queued while the disconnect after a device status read is on its way, the channel gone "
         "before the connect after it, always disconnecting",
         true,
         0,
         {at(2, Call::Open, 7), at(3, Call::SetCommunication, 5), at(4, Call::DeviceStatus, 2),
          at(5, Call::Channel, kChannelVanishes), at(12, Call::Upload, 3)}},
        {"a data access read queued behind the disconnect after a download, on a channel that never answers, "
         "always disconnecting",
         true,
         0,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication, 7), at(7, Call::Download, 0),
          at(18, Call::Channel, kChannelNeverAnswers), at(21, Call::DataAccess, kAccessRead)}},
        {"a download parked behind the connect of an upload that the failed connect before it ended, both asked "
         "inside the ends of data accesses",
         false,
         0,
         {at(9, Call::Device, kResponseCode), at(21, Call::Open, 4), at(22, Call::SetCommunication, 2),
          at(30, Call::Read, 0), inNoticeOf(30, 31, Call::Download, 2), at(33, Call::DataAccess, kAccessRead),
          inNoticeOf(33, 34, Call::Upload, 4)},
         {31, 34}},
        {"an upload parked behind the connect of a data access read the busy device fails",
         false,
         50,
         {at(4, Call::Open, 3), at(5, Call::SetCommunication, 5), at(7, Call::DataAccess, kAccessRead),
          at(10, Call::Pump, k28Ms), at(16, Call::Upload, 4), at(17, Call::Device, kBusy)}},
        {"a download asked inside the end of a data access read that the abort after an unanswered connect ends",
         false,
         50,
         {at(0, Call::Open, 0), at(1, Call::SetCommunication, 5), at(29, Call::Channel, kChannelNeverAnswers),
          at(52, Call::DataAccess, kAccessRead), inNoticeOf(52, 55, Call::Download, 2)},
         {55}},
        {"a data access abort while the connect answer of an upload is on its way, always disconnecting",
         true,
         0,
         {at(2, Call::Open, 6), at(18, Call::Device, kResponseCode), at(27, Call::DataAccess, kAccessRead),
          at(39, Call::SetCommunication, 0), at(40, Call::Upload, 0), at(41, Call::Pump, 0),
          at(44, Call::DataAccess, kAccessAbort)}},
        {"an upload with the diagnosis page open, on a channel whose connect answers lack the long address, of a "
         "stored instance holding another device's data set",
         false,
         0,
         {at(0, Call::Open, CallSequence::kOpenStoredOtherDevice), at(1, Call::SetCommunication, CallSequence::kNoLongAddress),
          at(2, Call::Page, kDiagnosisPage), at(3, Call::Upload)}},
        {"a data access write of the message after an upload to a path that does not exist, with the diagnosis page "
         "open, on a device type of another protocol that took another device's data set",
         false,
         0,
         joined({{at(0, Call::Open, CallSequence::kOpenOtherProtocol), at(1, Call::SetCommunication),
                  at(2, Call::Upload, CallSequence::kNoSuchPath), at(3, Call::Page, kDiagnosisPage),
                  at(4, Call::SetParameters, CallSequence::kOtherDataSet)},
                 passing(5, 23500),
                 {at(30, Call::DataAccess, kAccessConnect), at(31, Call::DataAccess, CallSequence::kWriteMessage)}})},
        {"a second download from a device that answers every command but the identity \"not implemented\", "
         "after an online compare and a first download: nothing is left to send, and the download ends",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Device, CallSequence::kRefusesEveryCommand),
          at(3, Call::Compare), at(4, Call::Download), at(5, Call::Pump, k1s), at(6, Call::Download)}},
        {"a download after an upload that found every command missing, asked inside the upload's end (seed 140)",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication, 3), at(11, Call::Upload, 5), inNotice(13, Call::Download, 6),
          at(16, Call::Device, kResponseCode)},
         {13}},
        {"an invoked download after an upload that found every command missing (seed 19198)",
         false,
         0,
         {at(0, Call::Open, 6), at(1, Call::SetCommunication, 4), at(5, Call::Upload, 1),
          at(7, Call::Device, kResponseCode), at(13, Call::Pump, 7), at(23, Call::Invoke, 0)}},
        {"a device status read while a download of a stored instance waits on a channel that takes transactions and "
         "never answers them",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Close, 1), at(3, Call::Open),
          at(4, Call::SetCommunication), at(5, Call::Channel, CallSequence::kNeverAnswersTransactions),
          at(6, Call::Download), at(7, Call::DeviceStatus)}},
        {"a download accepted after a read, another DTM's close and a device status read, always disconnecting "
         "(seed 5533)",
         true,
         0,
         {onB(at(11, Call::Open, 5)), onB(at(13, Call::SetCommunication, 0)), at(15, Call::Open, 7),
          at(33, Call::SetCommunication, 6), at(34, Call::Read, 4), onB(at(35, Call::Close, 7)), at(37, Call::Pump, 2),
          at(38, Call::DeviceStatus, 1), at(41, Call::Download, 1)}},
        {"the frame releases the communication inside the end of a data access write that a data access abort "
         "ends while a download connects (seed 3542)",
         false,
         0,
         {at(0, Call::Open, 3), at(1, Call::SetCommunication, 4), at(6, Call::DataAccess, CallSequence::kWriteMessage),
          inNotice(7, Call::ReleaseCommunication, 5), at(8, Call::Download, 2), at(10, Call::DataAccess, kAccessAbort)},
         {7}},
        {"a second download asked inside the end of the first, from a device that answers every command but the "
         "identity \"not implemented\", always disconnecting: it ends once the disconnect is answered (seed 15339)",
         true,
         50,
         {at(0, Call::Open, 0), at(4, Call::Device, CallSequence::kRefusesEveryCommand),
          at(15, Call::SetCommunication, 0), at(16, Call::Download, 0), inNotice(22, Call::Download, 3)},
         {22}},
        {"an invoked download asked inside the end of an upload to a path that does not exist, from a device that "
         "answers every command but the identity \"not implemented\", always disconnecting (seed 16806)",
         true,
         0,
         {at(22, Call::Open, 6), at(27, Call::Device, CallSequence::kRefusesEveryCommand),
          at(28, Call::SetCommunication, CallSequence::kNoLongAddress), at(31, Call::Upload, CallSequence::kNoSuchPath),
          inNotice(34, Call::Invoke, 0)},
         {34}},
        {"a download asked inside the end of a read after a device status read, from a device that answers every "
         "command but the identity \"not implemented\" (seed 13715)",
         false,
         0,
         {at(0, Call::Open, 5), at(1, Call::SetCommunication, 2), at(2, Call::Upload, 5),
          at(5, Call::Device, CallSequence::kRefusesEveryCommand), at(7, Call::DeviceStatus, 0), at(9, Call::Read, 0),
          inNotice(11, Call::Download, 1)},
         {11}},
        {"a download after a device status read, from a device that answers every command but the identity \"not "
         "implemented\", always disconnecting (seed 14700)",
         true,
         50,
         {at(4, Call::Open, 7), at(5, Call::Device, CallSequence::kRefusesEveryCommand),
          at(8, Call::SetCommunication, 5), at(11, Call::Upload, CallSequence::kNoSuchPath),
          at(13, Call::DeviceStatus, 2), at(23, Call::Download, 6)}},
        {"the frame closes the DTM after it announced the release of the communication, with the online "
         "parameterization page open that a refused tag from the frame showed values the data set lost, always "
         "disconnecting (seed 24538)",
         true,
         0,
         {at(0, Call::Open, CallSequence::kOpenOtherProtocol), at(1, Call::SetCommunication, 3),
          at(5, Call::Upload, 1), at(6, Call::GetParameters, 1), at(9, Call::Pump, k28Ms),
          at(10, Call::Device, kResponseCode), at(11, Call::Page, kParameterizationPage), at(17, Call::Upload, 6),
          at(24, Call::Pump, 4), at(25, Call::SetParameters, kLongTag), at(29, Call::PrepareToReleaseCommunication, 2)}},
        {"the frame closes the DTM after it announced the release of the communication, with a message typed on "
         "the online parameterization page: the close asks to apply it and hands the write on, which ends before "
         "the DTM goes",
         false,
         0,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::Upload), at(3, Call::Pump, k1s),
          at(4, Call::Page, kParameterizationPage), at(5, Call::Page, CallSequence::kTypeMessage),
          at(6, Call::PrepareToReleaseCommunication), at(7, Call::Close)}},
        {"the frame hands a new DTM its own data set with a range unit code no device holds while the online "
         "parameterization page is open, then closes the DTM",
         false,
         0,
         {at(0, Call::Open), at(1, Call::Page, kParameterizationPage), at(2, Call::Page, CallSequence::kTypeMessage),
          at(3, Call::SetParameters, CallSequence::kCodeNoDeviceHolds), at(4, Call::Close)}},
        {"an upload asked inside the end of a data access write of the message that a data access abort ends "
         "before the write went out (seed 75603)",
         false,
         0,
         {at(0, Call::Open, 5), at(1, Call::SetCommunication, 5), at(2, Call::DataAccess, CallSequence::kWriteMessage),
          inNoticeOf(2, 4, Call::Upload, 0), at(6, Call::DataAccess, kAccessAbort)},
         {4}},
        {"the same with a download, always disconnecting (seed 95110)",
         true,
         0,
         {at(30, Call::Open, 7), at(33, Call::SetCommunication, 6), at(35, Call::DataAccess, CallSequence::kWriteMessage),
          inNoticeOf(35, 36, Call::Download, 6), at(41, Call::DataAccess, kAccessAbort)},
         {36}},
        {"the frame releases the communication inside the notice that the release it asked for inside the end of "
         "a data access write is prepared, always disconnecting (seed 56562)",
         true,
         50,
         {at(0, Call::Open, 2), at(1, Call::SetCommunication, 7), inNoticeOf(kPrepared, 4, Call::ReleaseCommunication, 6),
          at(11, Call::DataAccess, CallSequence::kWriteMessage), inNoticeOf(11, 12, Call::ReleaseCommunication, 5)},
         {4, 12}},
        {"the same with a close inside the write's end (seed 214520)",
         false,
         50,
         {at(0, Call::Open, 5), at(1, Call::SetCommunication, 7), inNoticeOf(kPrepared, 3, Call::ReleaseCommunication, 5),
          at(5, Call::DataAccess, CallSequence::kWriteMessage), inNoticeOf(5, 8, Call::Close, 3), at(9, Call::Pump, 4),
          at(10, Call::DataAccess, kAccessAbort)},
         {3, 8}},
        {"the frame releases the communication of one DTM while an online compare of another, asked inside the end "
         "of its upload, waits for its device (seed 97625)",
         false,
         0,
         {onB(at(0, Call::Open, 4)), at(9, Call::Open, 9), onB(at(13, Call::SetCommunication, 0)),
          at(24, Call::SetCommunication, 8), onB(at(28, Call::Device, kChannelRefuses)),
          onB(at(29, Call::DeviceStatus, 5)), onB(at(34, Call::Upload, 8)), onB(inNoticeOf(34, 38, Call::Compare, 7)),
          at(42, Call::Pump, 1), at(45, Call::ReleaseCommunication, 7)},
         {38}},
        {"the frame closes the DTM inside the end of a data access write of the message that the DTM reports while "
         "it starts the write, from a device that answers every command but the identity \"not implemented\", "
         "after another device's data set (seed 194529)",
         false,
         50,
         {at(0, Call::Open, 2), at(2, Call::SetCommunication, CallSequence::kNoLongAddress), at(3, Call::Download, 1),
          at(5, Call::SetParameters, CallSequence::kOtherDataSet), at(16, Call::Device, CallSequence::kRefusesEveryCommand),
          at(20, Call::Pump, 7),
          at(21, Call::DataAccess, CallSequence::kWriteMessage), inNoticeOf(21, 24, Call::Close, 2)},
         {24}},
        {"an upload accepted beside a data access write of a text into a number, which waits for the connect that "
         "started inside the other DTM's device status read: the write's request cannot be packed and ends the "
         "write alone, and the upload's requests go out",
         false,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::DataAccess, CallSequence::kWriteTextIntoNumber),
          onB(at(3, Call::Open, CallSequence::kOpenStoredOtherDevice)), onB(at(4, Call::SetCommunication)),
          onB(at(5, Call::DeviceStatus)), at(6, Call::Upload)}},
        {"the same with the upload asked inside the other DTM's device status read",
         false,
         50,
         {at(0, Call::Open), at(1, Call::SetCommunication), at(2, Call::DataAccess, CallSequence::kWriteTextIntoNumber),
          onB(at(3, Call::Open, CallSequence::kOpenStoredOtherDevice)), onB(at(4, Call::SetCommunication)),
          inKind(CallSequence::Notice::OtherWait, 5, Call::Upload)},
         {5}},
        {"the frame closes a stored DTM whose channel went while the first request of an invoked download was on "
         "the wire, and opens the diagnosis page inside the download's end that the close tells: the release ends "
         "the page's work, and nothing reaches the frame after the close",
         false,
         0,
         joined({{at(0, Call::Open), at(1, Call::Close, kCloseSaving), at(2, Call::Open),
                  at(3, Call::SetCommunication), at(4, Call::Invoke, kInvokedDownload), at(5, Call::Pump, k1Ms),
                  at(6, Call::Channel, kChannelVanishes), inNoticeOf(4, 7, Call::Page, kDiagnosisPage),
                  at(8, Call::Close)},
                 passing(9, 31000)}),
         {7}},
        {"the frame opens the diagnosis page inside the end of a function that the DTM's own release tells: the page "
         "is refused",
         false,
         0,
         {at(0, Call::Open), at(1, Call::Invoke, kInvokedParameterization),
          inKind(CallSequence::Notice::OwnRelease, 2, Call::Page, kDiagnosisPage), at(3, Call::Close)},
         {2}},
    };
    // Each case is independent of its place in the table as far as the test goes: the sequence is
    // built anew for it, and only m_run is shared.
    for (const Named& each : cases) {
        SCOPED_TRACE(each.name);
        // Made inside the loop so that the settings and steps of one case cannot leak into the
        // next.
        CallSequence sequence;
        sequence.alwaysDisconnect = each.alwaysDisconnect;
        sequence.wireDelayMs = each.wireDelayMs;
        sequence.steps = each.steps;
        // Plays first and checks the road afterwards. If the case breaks, the checks below still
        // run on the same outcome and show whether the nested steps were reached before the fault.
        const SequenceRun::Outcome outcome = expectHolds(sequence);
        // A case whose steps wait for notices is named for the road they take: without one named,
        // a step that never ran would fail nothing.
        const bool waits = std::any_of(each.steps.begin(), each.steps.end(),
                                       [](const CallSequence::Step& step) { return step.insideNotice; });
        // Works in both directions: a case with nested steps must name a road, and a case without
        // any must not. It does not ask for each nested step to be in the road. The case with road
        // {4}, for instance, also has nested steps 3, 6 and 7, and those may stay waiting without
        // failing the test.
        EXPECT_EQ(waits, !each.road.empty()) << "the steps made inside notices and the road named differ";
        // For a case without nested steps the road is empty and the loop does nothing.
        for (const int step : each.road) {
            // Guards the check that follows. A mistyped number, or that of an ordinary step, would
            // not be found among the steps left waiting either, and the count of 0 would pass for
            // a step that was not nested at all.
            EXPECT_TRUE(std::any_of(each.steps.begin(), each.steps.end(), [&](const CallSequence::Step& made) {
                return made.number == step && made.insideNotice;
            })) << "step " << step << " of the road is no step made inside a notice";
            // The run lists the numbers of nested steps whose notice did not come. Finding this
            // number there means the sequence held without going through the situation it is named
            // for, which would otherwise look like a success.
            EXPECT_EQ(std::count(outcome.queuedNotRun.begin(), outcome.queuedNotRun.end(), step), 0)
                << "step " << step << " never ran inside the notice it waits for";
        }
    }
}

} // namespace
