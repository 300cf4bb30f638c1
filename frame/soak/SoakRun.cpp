/*
 * Drives one DTM against a simulated device for a set number of transactions and tallies what
 * happened. start() builds the chain of frame, device, parent channel and counting channel and
 * starts two reads; run() pumps the message loop, and the counter's request total decides when to
 * inject a fault, report or stop. Each fault is judged from the channel's record and the frame's
 * notices, and its ending is added to m_figures. start() must have succeeded before run(), while
 * close() also copes with a run that never started.
 */
#include "frame/soak/SoakRun.h"

#include "com/Object.h"
#include "core/dtm/Main.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/ParameterManager.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/FdtFrame.h"
#include "frame/soak/CountingChannel.h"
#include "os/MessageLoop.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"

namespace frame {

namespace {

// The loop runs this long between looks at the counts: a few transactions without a wire delay;
// a run with faults looks after every millisecond, so that each fault comes on time.
constexpr int64_t kStepMs = 10;
constexpr int64_t kFaultStepMs = 1;
// A device fault is judged once this many requests followed it: the faulted one, its retry and
// the next.
constexpr int64_t kFaultWindow = 3;
// The longest a fault may take to end: the retries' waits, the channel's reply time-outs.
constexpr int64_t kFaultEndMs = 30000;
// Reads that move no request for this long have stopped.
constexpr int64_t kStallMs = 20000;
constexpr uint8_t kCommunicationError = 0x80;
constexpr uint8_t kFramingError = 0x10;
// Both figures() and endOfDeviceFault() know an error only by this beginning of a notice, so it
// must match the frame's wording.
constexpr std::string_view kErrorNotice = "Error [";

bool isTransaction(const ParentChannel::Record& entry, bool answer) {
    return entry.kind == ParentChannel::Request::Transaction && entry.isAnswer == answer;
}

// The command of a recorded frame; -1 when it holds none.
int commandOf(const ParentChannel::Record& entry) {
    const auto frame =
        HartFrame::read(entry.wire, entry.isAnswer ? HartFrame::kDeviceToMaster : HartFrame::kMasterToDevice);
    return frame ? frame->command : -1;
}

// Whether the answer carries the fault: no reply, a communication error or busy.
bool isFaulted(const ParentChannel::Record& answer) {
    if (answer.wire.empty())
        return true;
    // The communication error is a single bit, so 0x90 counts as faulted as 0x80 does, while busy
    // must match the whole byte. An answer that cannot be read or has no data is not taken as
    // faulted.
    const auto reply = HartFrame::read(answer.wire, HartFrame::kDeviceToMaster);
    return reply && !reply->data.empty() &&
           ((reply->data[0] & kCommunicationError) != 0 || reply->data[0] == HartFault::kBusy);
}

} // namespace

int64_t SoakRun::Figures::faultCount() const {
    int64_t count = 0;
    for (const auto& endings : faults)
        for (const int64_t n : endings)
            count += n;
    return count;
}

SoakRun::SoakRun(Options options)
    : m_options(std::move(options)), m_locks(std::make_shared<plinth::DataSetLockTable>()) {}

SoakRun::~SoakRun() {
    close();
}

// On false, what was built so far stays until close() or the destructor takes it down.
bool SoakRun::start() {
    m_frame = std::make_shared<FdtFrame>(m_options.projectFolder, UserInformation{4, "soak", "Soak"}, m_discard, m_locks);
    plinth::UserMessageService::processWide()->SetSink(m_frame);
    m_frame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag);
    m_device = std::make_shared<SimulatedHartDevice>(m_options.profile.empty()
                                                         ? SimulatedHartProfile{}
                                                         : SimulatedHartProfileFile::load(m_options.profile));
    m_device->setPrimaryRamp(m_options.ramp);
    ParentChannel::Options channel;
    channel.wireDelay = m_options.wireDelay;
    m_channel = std::make_shared<ParentChannel>(m_device, channel);
    // The DTM gets the counter, not the channel behind it. The run keeps both: totals come from
    // the counter, faults and the record from the channel.
    m_counter = std::make_shared<CountingChannel>(m_channel);
    if (!m_frame->SetCommunication(kSystemTag, m_counter))
        return false;
    // Connected before the upload, so that changes raised during it count too. The handler
    // captures this, which is why close() disconnects it first.
    m_valueChanges = parameters()->ParameterChanged.connect([this](std::string&) { ++m_figures.valuesChanged; });
    if (!m_frame->UploadDataSet(kSystemTag).value_or(false))
        return false;
    startReads();
    return true;
}

bool SoakRun::run(const Report& report) {
    // Never below 1, or nextReport would stand still: 1000 transactions in 10 reports give a part
    // of 100, 5 in 10 give 0, raised to 1. The inner max keeps zero reports from dividing by zero.
    const int64_t part = std::max<int64_t>(1, m_options.transactions / std::max(1, m_options.reports));
    int64_t nextReport = part;
    int64_t nextFault = m_options.faultEvery;
    int reported = 0;
    while (m_counter->transactionRequests() < m_options.transactions) {
        // Taken anew on each pass, so the stall limit applies to the gap between requests, not to
        // the whole run. A stall gets one restart of the reads and a second full wait before the
        // run gives up.
        const int64_t before = m_counter->transactionRequests();
        const auto moved = [&] { return m_counter->transactionRequests() > before; };
        if (!pumpUntil(moved, kStallMs)) {
            keepReading();
            if (!pumpUntil(moved, kStallMs))
                return false;
        }
        if (m_options.faultEvery > 0 && m_counter->transactionRequests() >= nextFault) {
            inject(static_cast<Fault>(m_nextFault));
            m_nextFault = (m_nextFault + 1) % kFaultKinds;
            // Moves by a fixed step from the planned mark, so lateness does not add up: with a
            // fault every 100, one noticed at 102 is still followed by one due at 200.
            nextFault += m_options.faultEvery;
            // A fault may have ended a read; starting it again here saves waiting for the stall
            // limit.
            keepReading();
        }
        for (; reported < m_options.reports && m_counter->transactionRequests() >= nextReport; nextReport += part) {
            report(figures());
            ++reported;
        }
    }
    // Gives the reports still due, so that a run returning true has made them all: 5 transactions
    // with 10 reports make five in the loop and five here.
    for (; reported < m_options.reports; ++reported)
        report(figures());
    return true;
}

// Everything is dropped even when the DTM refuses its release, so a second call finds no frame and
// returns true.
bool SoakRun::close() {
    m_valueChanges.disconnect();
    if (!m_frame)
        return true;
    const bool closed = !m_frame->Dtm(kSystemTag) || m_frame->CloseDtm(kSystemTag, false);
    plinth::UserMessageService::processWide()->SetSink({});
    m_frame.reset();
    m_counter.reset();
    m_channel.reset();
    m_device.reset();
    return closed;
}

// Take the figures before close(): without the counter, requests, answers and aborts read 0. The
// reference is to the run's own tally, which later calls change.
const SoakRun::Figures& SoakRun::figures() {
    m_figures.requests = m_counter ? m_counter->transactionRequests() : 0;
    m_figures.answers = m_counter ? m_counter->transactionAnswers() : 0;
    m_figures.aborts = m_counter ? m_counter->aborts() : 0;
    m_figures.liveObjects = com::Object::liveCount();
    if (m_frame) {
        const auto& notices = m_frame->notices();
        // keptSince() turns the running total of notices into a position in the kept list; moving
        // m_noticesSeen on afterwards keeps a notice from being counted twice.
        for (std::size_t i = m_frame->keptSince(m_noticesSeen); i < notices.size(); ++i)
            if (notices[i].starts_with(kErrorNotice))
                ++m_figures.errorsShown;
        m_noticesSeen = m_frame->noticed();
    }
    return m_figures;
}

const FdtFrame::NoticeList& SoakRun::notices() const {
    static const FdtFrame::NoticeList none;
    return m_frame ? m_frame->notices() : none;
}

std::shared_ptr<PandevDtm::ParameterManager> SoakRun::parameters() const {
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kSystemTag));
    return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
}

void SoakRun::startReads() {
    const auto manager = parameters();
    m_cyclicRead = manager->ReadCyclicPVValue();
    m_observation = manager->StartObservation();
}

// A read waiting in the sequencer counts as running too, so keepReading() does not start it a
// second time.
bool SoakRun::running(const std::string& invokeId) const {
    const auto manager = parameters();
    if (manager->onlineRequests().Exists(invokeId))
        return true;
    for (const auto& request : *manager->CommandSequencer()->Requests())
        if (request->invokeId() == invokeId)
            return true;
    return false;
}

void SoakRun::keepReading() {
    const auto manager = parameters();
    if (!running(m_cyclicRead)) {
        m_cyclicRead = manager->ReadCyclicPVValue();
        ++m_figures.readsRestarted;
    }
    if (!running(m_observation)) {
        m_observation = manager->StartObservation();
        ++m_figures.readsRestarted;
    }
}

void SoakRun::inject(Fault fault) {
    // Both totals are taken before the fault is armed, so the judgement starts from what came
    // after.
    const uint64_t recordedBefore = m_channel->recorded();
    const uint64_t noticedBefore = m_frame->noticed();
    // After 41 requests the fault is set for number 42, whatever its command.
    const int next = m_device->faultRequests() + 1;
    Ending ending = Ending::NotEnded;
    switch (fault) {
    case Fault::Busy: m_device->addFault(HartFault::busy(HartFault::kAnyCommand, next)); break;
    case Fault::Silent: m_device->addFault(HartFault::noAnswer(HartFault::kAnyCommand, next)); break;
    case Fault::CommunicationError:
        m_device->addFault(HartFault::communicationError(kFramingError, HartFault::kAnyCommand, next));
        break;
    case Fault::Abort: ending = endOfAbort(); break;
    }
    if (fault != Fault::Abort) {
        const int64_t armedAt = m_counter->transactionRequests();
        // Armed at 500 requests, this waits for 503. Running out of time is not an ending in
        // itself: the notices and the record decide that.
        pumpUntil([&] { return m_counter->transactionRequests() >= armedAt + kFaultWindow; }, kFaultEndMs);
        m_device->clearFaults();
        ending = endOfDeviceFault(recordedBefore, noticedBefore);
    }
    ++m_figures.faults[static_cast<int>(fault)][static_cast<int>(ending)];
    if (m_locks->Holder(kSystemTag))
        ++m_figures.locksLeft;
}

// endedByAbort is set rather than added to, since both totals run from the start: 100 requests and
// 98 answers make 2, however many aborts there were. It must be taken before the new upload sends
// requests of its own.
SoakRun::Ending SoakRun::endOfAbort() {
    const int64_t aborts = m_counter->aborts();
    // The channel takes the next request and aborts the connection instead of answering it.
    m_channel->addFault(ParentChannel::Fault::abortAt(1));
    const bool aborted = pumpUntil([&] { return m_counter->aborts() > aborts; }, kFaultEndMs);
    m_channel->clearFaults();
    if (!aborted)
        return Ending::NotEnded;
    // What the channel took and did not answer, the abort ended.
    m_figures.endedByAbort = m_counter->transactionRequests() - m_counter->transactionAnswers();
    if (!m_frame->UploadDataSet(kSystemTag).value_or(false))
        return Ending::NotEnded;
    startReads();
    return Ending::Recovered;
}

// An error notice decides first, even if the request was also sent again. A retry must match the
// faulted request in both invoke id and command.
SoakRun::Ending SoakRun::endOfDeviceFault(uint64_t recordedBefore, uint64_t noticedBefore) const {
    const auto& notices = m_frame->notices();
    for (std::size_t i = m_frame->keptSince(noticedBefore); i < notices.size(); ++i)
        if (notices[i].starts_with(kErrorNotice))
            return Ending::Failed;
    // The faulted answer, and then the same request sent again.
    const auto& record = m_channel->record();
    const uint64_t since = m_channel->recorded() - recordedBefore;
    // The record may hold fewer entries than were ever recorded: with 200 kept and 50 new ones the
    // search starts at 150, with 250 new ones at 0.
    std::size_t i = since >= record.size() ? 0 : record.size() - since;
    int command = -1;
    std::string invokeId;
    for (; i < record.size() && command < 0; ++i) {
        if (!isTransaction(record[i], true) || !isFaulted(record[i]))
            continue;
        invokeId = record[i].invokeId;
        // Walks back from i - 1 to 0, past the starting point if need be, as the request may have
        // been recorded before the fault was armed. If none is found, the search goes on to the
        // next faulted answer.
        for (std::size_t j = i; j-- > 0 && command < 0;)
            if (isTransaction(record[j], false) && record[j].invokeId == invokeId)
                command = commandOf(record[j]);
    }
    // i already stands behind the faulted answer. The first request from there settles it: a
    // different one means not ended, even if a retry came later.
    for (; i < record.size(); ++i)
        if (isTransaction(record[i], false))
            return record[i].invokeId == invokeId && commandOf(record[i]) == command ? Ending::Retried
                                                                                     : Ending::NotEnded;
    return Ending::NotEnded;
}

// The predicate is looked at before the time, so one that already holds costs no sleep, and one
// met in the last step still counts. The DTM and the channel get on with their work while the loop
// sleeps.
bool SoakRun::pumpUntil(const std::function<bool()>& done, int64_t maxMs) const {
    auto& loop = os::MessageLoop::current();
    const int64_t step = m_options.faultEvery > 0 ? kFaultStepMs : kStepMs;
    for (int64_t waited = 0; !done(); waited += step) {
        if (waited >= maxMs)
            return false;
        loop.sleep(step);
    }
    return true;
}

} // namespace frame
