/*
 * Plays a given sequence of calls on two DTM slots in one frame with simulated devices, and
 * gathers as faults what breaks the rules of those calls. play() leads through begin(), run() for
 * the steps and end(); a step is called at once by runNow(), or armed in its slot under a key
 * until heard() gets the matching notice. m_requests ties both sides together: request() and
 * dataAccess() enter what was asked, heard() counts the notices, check() compares them at the end.
 * Notices arrive inside calls and waits, so steps nest and a slot may change during a call.
 */
#include "frame/soak/SequenceRun.h"

#include "com/Error.h"
#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "core/dtm/Main.h"
#include "core/dtm/ServiceEntriesCache.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "dataaccess/IZEBDataAccess.h"
#include "fdt/IDtmDiagnosis.h"
#include "fdt/IDtmImportExport.h"
#include "fdt/IDtmOnlineDiagnosis.h"
#include "fdt/IFdtEvents.h"
#include "fdt/MemoryStream.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/ItemListRoot.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/Protocol.h"
#include "fdt/VersionInformation.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/soak/AccessClient.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "plinth/IPersistPropertyBag.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PropertyBag.h"
#include "frame/soak/WatchedChannel.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include <fstream>
#include <algorithm>
#include <regex>

namespace frame {

namespace {

using Call = CallSequence::Call;
using Kind = SequenceFrame::Notice::Kind;

// One tag for each slot, by index. heard() finds the slot of a release notice by comparing tags,
// so they must differ.
constexpr std::array<const char*, 2> kTags = {"SEQ-A", "SEQ-B"};
// Indexed directly by a Pump step's variant, hence the size taken from kVariants: variant 3 lets
// the loop run for 28 ms.
constexpr std::array<int64_t, CallSequence::kVariants> kPumpMs = {0, 1, 5, 28, 50, 300, 1000, 6000};
// Picked by the variant modulo the size, so an Invoke step of variant 6 asks for entry 2, function
// 999.
constexpr std::array<long, 4> kFunctions = {108, 109, 999, 150};
// Indexed without a modulo: page() turns variants from 4 on away before it reads this.
constexpr std::array<long, 4> kPages = {104, 105, 107, 112};
constexpr uint8_t kAccessRestricted = 16;
// A step run inside a notice can bring the next notice, and so the next armed step. This bounds
// that chain and with it the depth of the stack.
constexpr int kMostNesting = 3;
constexpr std::size_t kMostFaults = 20;
constexpr uint8_t kNotImplemented = 64;
// A code no byte holds, beyond any integer a page converts.
constexpr double kNoDeviceCode = -4e9;

int64_t now() {
    // The loop's clock, not the system's, so that measured times agree with the loop's own sleeps
    // and waits.
    return os::MessageLoop::current().clock()->nowMs();
}

// The letter and the step number together make the invoke id, "U12" for an upload in step 12.
// waitKey() builds the same id again for a step that waits for it, so both must take the letter
// from here. cancel() relies on "X" not being one of them.
const char* prefixOf(Call call) {
    switch (call) {
    case Call::Upload: return "U";
    case Call::Download: return "D";
    case Call::Read: return "R";
    case Call::DataAccess: return "A";
    default: return "F";
    }
}

// The notice that ends a request of the call.
Kind endOf(Call call) {
    // WriteResponse ends no call here: if one arrives for a known request, check() counts it as a
    // notice of another kind.
    switch (call) {
    case Call::Upload: return Kind::UploadFinished;
    case Call::Download: return Kind::DownloadFinished;
    case Call::Read: return Kind::ReadResponse;
    case Call::DataAccess: return Kind::AccessFinished;
    default: return Kind::FunctionFinished;
    }
}

// A device type the frame found for another protocol, which the DTM still takes as its generic one.
std::string otherProtocolDeviceType() {
    // The tree is put together from the inside out and then written as text, the form in which
    // OpenDtm takes a device type.
    auto protocol = std::make_shared<fdt::Protocol>();
    protocol->setProtocolId("{9A4C2E61-3B7D-4F08-A5C1-6D2E8B0F7A13}");
    auto protocols = std::make_shared<fdt::ProtocolList>();
    protocols->Add(std::move(protocol));
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setName("Fieldbus meter");
    version->setVersion("1.0");
    auto type = std::make_shared<fdt::DtmDeviceType>();
    type->setManufacturerId(0);
    type->setDeviceTypeId(0);
    type->setName("Fieldbus meter");
    type->setProtocols(std::move(protocols));
    type->setVersionInformation(std::move(version));
    auto document = std::make_shared<fdt::DeviceTypeDocument>();
    document->setDtmDeviceType(std::move(type));
    std::string text;
    fdt::DeviceTypeConverter().Write(document, text);
    return text;
}

// Whether a step of the sequence brings in the data set of another device.
bool needsOtherDevice(const CallSequence& sequence) {
    // These are the two steps that call otherDevice(). A further use of it must be added here too,
    // or the other device would be made after begin() has counted the objects and would show up in
    // the comparison of end().
    return std::any_of(sequence.steps.begin(), sequence.steps.end(), [](const CallSequence::Step& step) {
        return (step.call == Call::Open && step.variant == CallSequence::kOpenStoredOtherDevice) ||
               (step.call == Call::SetParameters && step.variant == CallSequence::kOtherDataSet);
    });
}

// run() cuts the four characters "end " off again to get the invoke id, so the prefix must keep
// its length.
std::string endKey(const std::string& invokeId) { return "end " + invokeId; }
// The three kinds of key share one container in the slot; their different first words keep them
// from matching each other.
std::string preparedKey(const std::string& tag) { return "prepared " + tag; }
std::string kindKey(CallSequence::Notice kind) { return std::string("kind ") + CallSequence::nameOf(kind); }

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::UploadFinished: return "upload finished";
    case Kind::DownloadFinished: return "download finished";
    case Kind::FunctionFinished: return "function finished";
    case Kind::ReadResponse: return "read response";
    case Kind::WriteResponse: return "write response";
    case Kind::PreparedToReleaseCommunication: return "prepared to release communication";
    case Kind::AccessFinished: return "data access finished";
    }
    return "notice";
}

} // namespace

SequenceRun::SequenceRun(Options options) : m_options(std::move(options)) {}

SequenceRun::~SequenceRun() = default;

// Keeps the first kMostFaults different texts. Whole texts are compared, so the same trouble with
// another invoke id or another time in it is a fault of its own.
void SequenceRun::fault(std::string text) {
    if (m_outcome.faults.size() >= kMostFaults)
        return;
    for (const auto& known : m_outcome.faults)
        if (known == text)
            return;
    m_outcome.faults.push_back(std::move(text));
}

// Plays the sequence from a fresh state to its full release and returns what was found. It can be
// called again and again on one object, as shorten() does, since begin() resets what the last
// sequence left.
SequenceRun::Outcome SequenceRun::play(const CallSequence& sequence) {
    auto& loop = os::MessageLoop::current();
    // Errors of posted calls have no caller to reach, so they are turned into faults while the
    // sequence plays. The former handler comes back only after end(), whose settling times still
    // run posted calls.
    const auto handler = loop.unhandledErrorHandler();
    loop.setUnhandledErrorHandler([this](const com::Error&, const std::string& report) {
        fault("a posted call failed unhandled: " + report);
    });
    begin(sequence);
    // Taken from m_sequence and not from the argument, because begin() resolved the waits in that
    // copy only.
    const std::vector<CallSequence::Step> steps = m_sequence.steps;
    for (const auto& step : steps)
        run(step);
    end();
    loop.setUnhandledErrorHandler(handler);
    return m_outcome;
}

// Made at the first need and kept for later sequences. It uses a frame, a folder and a device of
// its own, so none of the sequence's slots is touched.
const SequenceRun::OtherDevice& SequenceRun::otherDevice() {
    if (m_otherDevice)
        return *m_otherDevice;
    const std::string tag = "WHART-7";
    const auto folder = m_options.folder / "other-device";
    OtherDevice made;
    {
        const auto frame = std::make_shared<FdtFrame>(folder, UserInformation{4, "sequence", "Sequence"}, m_discard);
        frame->OpenDtm(PandevDtm::Main::ProgId, tag);
        const auto device = std::make_shared<SimulatedHartDevice>(
            SimulatedHartProfileFile::load(os::programFolder() + "/../Profiles/Wireless.xml"));
        frame->SetDeviceCommunication(tag, device);
        // The fault goes to the outcome of the sequence being played, which begin() has already
        // emptied by then.
        if (frame->UploadDataSet(tag) != true)
            fault("the data set of the wireless device could not be uploaded");
        made.parameters = frame->GetParameters(tag);
        // The store holds only what was saved, so the save must come before the load that reads
        // the data set back in its stored form. The close below then has nothing left to save.
        frame->SaveDtm(tag);
        if (auto stored = frame->store().load(tag))
            made.stored = std::move(*stored);
        frame->CloseDtm(tag, false);
    }
    // Lets calls the closed DTM left on the loop run out before its folder goes and before begin()
    // takes its counts of objects and waiting calls.
    os::MessageLoop::current().sleep(kSettleMs);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    m_otherDevice = std::move(made);
    return *m_otherDevice;
}

// The order matters: state emptied, service entries written, other device made, counts taken, and
// only then the frame and the slots' devices, so that end() can hold these last ones against the
// counts.
void SequenceRun::begin(const CallSequence& sequence) {
    m_sequence = sequence;
    // Only the copy gets its waits resolved; the caller's sequence stays as it was, and shorten()
    // can cut steps out of it.
    m_sequence.resolveWaits();
    m_outcome = {};
    m_requests.clear();
    m_depth = 0;
    m_causes.clear();
    if (!m_options.serviceEntriesFile.empty()) {
        os::createFolderChain(m_options.serviceEntriesFile.parent_path());
        // The stream is a temporary, closed at the end of this statement. The file is thus
        // complete before the cache below forgets its entries and has to read them again.
        std::ofstream(m_options.serviceEntriesFile)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
               "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n"
               "<CommonEntries Key=\"AlwaysDisconnect\" Value=\""
            << (sequence.alwaysDisconnect ? "1" : "0") << "\"/>\r\n</ServiceEntriesList>\r\n";
        PandevDtm::ServiceEntriesCache::instance().forget();
    }
    // Made before the objects are counted: what it leaves in process-wide caches is none of the
    // sequence's doing.
    if (needsOtherDevice(m_sequence))
        otherDevice();
    // The base for the check in end(): with 120 objects here and 123 there, 3 objects outlived the
    // sequence.
    m_liveBefore = com::Object::liveCount();
    m_pendingBefore = os::MessageLoop::current().pendingCount();
    // The number goes up with each sequence played, the trials of shorten() included, so one
    // sequence never opens the stored project of another.
    m_project = m_options.folder / ("sequence-" + std::to_string(m_played++));
    m_frame = std::make_shared<SequenceFrame>(m_project, UserInformation{4, "sequence", "Sequence"}, m_discard);
    // Both listeners hold this object by its address, which is why end() takes them off before it
    // lets the frame go.
    m_frame->listen([this](const SequenceFrame::Notice& notice) { heard(notice); });
    m_frame->listenToTags([this](const std::string& systemTag, const std::string& what) { heardTag(systemTag, what); });
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = Slot{};
        m_slots[i].tag = kTags[i];
        // A new device for each sequence, so faults set by an earlier one do not carry over.
        // Within a sequence it stays the same when the DTM is closed and opened again.
        m_slots[i].device = std::make_shared<SimulatedHartDevice>(SimulatedHartProfile{});
    }
}

// Open requests get their time while the DTMs still live, then the DTMs are closed, then judged,
// and the frame goes last. Closing first would hide a request that never ends by itself.
void SequenceRun::end() {
    waitForOpenRequests();
    for (auto& slot : m_slots)
        if (slot.open) {
            ++m_outcome.calls;
            close(slot, false);
        }
    auto& loop = os::MessageLoop::current();
    // The listeners are still on during this time, so that a notice sent too late, after the
    // release, is heard and counted before check() looks.
    loop.sleep(kSettleMs);
    check();
    for (auto& slot : m_slots) {
        // close() has dropped the steps of the slots it closed; what is found here was armed in a
        // slot that was not open, or after its close.
        for (const auto& [key, step] : slot.armed)
            m_outcome.queuedNotRun.push_back(step.number);
        slot.armed.clear();
        if (slot.accessClient)
            slot.accessClient->forget();
    }
    // Whatever still holds the frame after the reset could otherwise reach heard() while the slots
    // are being emptied.
    m_frame->listen({});
    m_frame->listenToTags({});
    m_frame.reset();
    for (auto& slot : m_slots)
        slot = Slot{};
    m_requests.clear();
    // Frame, slots and requests are gone now; this second settling lets calls posted during their
    // release run and give up the objects they hold before both counts are compared.
    loop.sleep(kSettleMs);
    // Every DTM is released and what was due within the settling times ran: a call still waiting
    // is a watch of a released DTM that would fall due later (an answer's bound, say).
    if (const std::size_t pending = loop.pendingCount(); pending > m_pendingBefore)
        fault(std::to_string(pending - m_pendingBefore) + " calls of released DTMs still wait on the loop");
    // Judged, the project is of no more use; kept, a long run's projects would fill the disk.
    std::error_code ignored;
    // With the error code a file that cannot be deleted does not raise and does not count against
    // the DTM.
    std::filesystem::remove_all(m_project, ignored);
    // Taken last, when nothing of the sequence is held here any more. A negative difference counts
    // as well as a positive one.
    const long left = com::Object::liveCount() - m_liveBefore;
    if (left != 0)
        fault(std::to_string(left) + " objects outlived the sequence");
}

// Sends a step one of three ways: called now, called inside the other DTM's wait, or armed for a
// notice. An armed step may never run; its number then goes to queuedNotRun.
void SequenceRun::run(const CallSequence::Step& step) {
    if (!step.insideNotice) {
        runNow(step);
        return;
    }
    // No notice announces the other DTM's wait, so such a step cannot be armed: the wait is
    // brought about here and now.
    if (step.waitsForKind == CallSequence::Notice::OtherWait) {
        runInsideOtherWait(step);
        return;
    }
    Slot& slot = m_slots[static_cast<std::size_t>(step.slot)];
    const std::string key = waitKey(step);
    // A request refused, or ended already, owes no notice to wait for; one not asked yet may.
    if (!step.waitsForKind && step.waitsFor != CallSequence::kPreparedNotice) {
        // "end U12" gives "U12". A request whose call has not returned is not yet taken as
        // refused, so a step may still be armed for it from inside that call.
        const auto it = m_requests.find(key.substr(4));
        if (it != m_requests.end() && ((it->second.returned && !it->second.accepted) ||
                                       it->second.notices[endOf(it->second.call)] > 0)) {
            m_outcome.queuedNotRun.push_back(step.number);
            return;
        }
    }
    // Several steps may wait under one key; heard() takes one of them for each notice.
    slot.armed.emplace(key, step);
}

// Gives the key under which heard() will look for the step: a kind of notice, the release notice
// of the slot's tag, or the end of one request.
std::string SequenceRun::waitKey(const CallSequence::Step& step) const {
    if (step.waitsForKind)
        return kindKey(*step.waitsForKind);
    if (step.waitsFor == CallSequence::kPreparedNotice)
        return preparedKey(m_slots[static_cast<std::size_t>(step.slot)].tag);
    // The step waited for is searched because its call decides the letter of the invoke id:
    // waiting for step 12, an upload, gives "end U12".
    for (const auto& each : m_sequence.steps)
        if (each.number == step.waitsFor)
            return endKey(prefixOf(each.call) + std::to_string(each.number));
    // The step waited for is not in the sequence, as after shorten() took it out. No invoke id
    // looks like "step 12", so the waiting step stays armed until the slot is closed or the
    // sequence ends.
    return endKey("step " + std::to_string(step.waitsFor));
}

// For a request that was refused: its end will not come, so the steps armed for it are noted as
// not run instead of waiting on.
void SequenceRun::disarm(Slot& slot, const std::string& key) {
    const auto [first, last] = slot.armed.equal_range(key);
    for (auto it = first; it != last; ++it)
        m_outcome.queuedNotRun.push_back(it->second.number);
    slot.armed.erase(first, last);
}

// Gives accepted requests of the instances still open up to kEndBoundMs to end. Steps armed for
// those ends run inside this wait, and may ask for more, which the condition then sees too.
void SequenceRun::waitForOpenRequests() {
    const auto open = [this] {
        for (auto& [invokeId, request] : m_requests) {
            const Slot& slot = m_slots[static_cast<std::size_t>(request.slot)];
            // A request of an older generation belongs to a closed instance: its end is no longer
            // due here, and heard() would call it a fault. Looking a kind up adds a count of zero,
            // which changes nothing in the sums of check().
            if (request.accepted && slot.open && request.generation == slot.generation &&
                request.notices[endOf(request.call)] == 0)
                return true;
        }
        return false;
    };
    if (!open())
        return;
    const int64_t startMs = now();
    os::MessageLoop::current().waitUntil([&] { return !open(); }, kEndBoundMs);
    // Asked anew after the wait, since it ends either with nothing open or at the bound; only in
    // the second case is something found.
    for (auto& [invokeId, request] : m_requests) {
        const Slot& slot = m_slots[static_cast<std::size_t>(request.slot)];
        if (request.accepted && slot.open && request.generation == slot.generation &&
            request.notices[endOf(request.call)] == 0)
            fault("accepted request " + invokeId + " did not end within " + std::to_string(now() - startMs) +
                  " ms of the sequence's last call");
    }
}

// The notice kind a call brings about by itself, such as the ends that closing a DTM forces on its
// running requests. Calls that end nothing have none.
std::optional<CallSequence::Notice> SequenceRun::causeOf(const CallSequence::Step& step) {
    switch (step.call) {
    case Call::DataAccess:
        // Variant 4 is the one that calls Abort in dataAccess(); the two must stay in step.
        if (step.variant == 4)
            return CallSequence::Notice::Abort;
        return std::nullopt;
    case Call::PrepareToReleaseCommunication:
    case Call::ReleaseCommunication: return CallSequence::Notice::Release;
    case Call::Close: return CallSequence::Notice::Close;
    default: return std::nullopt;
    }
}

// Looks through both slots, as the answer only decides whether runNow() has to let the loop run
// for the sake of a waiting step.
bool SequenceRun::armedFor(CallSequence::Notice kind) const {
    const std::string key = kindKey(kind);
    return std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot& slot) { return slot.armed.contains(key); });
}

// The single way into a call, for steps of the sequence and for those nested in notices. While it
// lasts, the call's cause stands on m_causes, where kindsOf() reads it for the notices arriving
// meanwhile.
void SequenceRun::runNow(const CallSequence::Step& step) {
    const auto cause = causeOf(step);
    if (cause)
        m_causes.push_back(*cause);
    // Takes the cause off however runNow() is left, by an exception too. Being local to the method
    // it also outlasts the doEvents at the end, where the posted ends are told.
    struct Caused {
        std::vector<CallSequence::Notice>& causes;
        bool pushed;
        ~Caused() {
            if (pushed)
                causes.pop_back();
        }
    } const caused{m_causes, cause.has_value()};
    Slot& slot = m_slots[static_cast<std::size_t>(step.slot)];
    // Counted before the call is tried, so a step that finds its slot closed and does nothing
    // counts too.
    ++m_outcome.calls;
    // The frame raises for a tag that is not open, as it should: that is no fault of the DTM.
    com::trap([&] {
        switch (step.call) {
        case Call::Open: open(slot, step); break;
        case Call::SetCommunication: setCommunication(slot, step.variant); break;
        case Call::Upload:
        case Call::Download:
        case Call::Read:
        case Call::Invoke: request(slot, step); break;
        case Call::Cancel: cancel(slot, step); break;
        case Call::GetParameters:
            if (const auto parameters = std::dynamic_pointer_cast<fdt::IDtmParameter>(m_frame->Dtm(slot.tag)))
                parameters->GetParameters("");
            break;
        case Call::SetParameters: setParameters(slot, step); break;
        case Call::PrepareToReleaseCommunication:
            // Asked of the DTM itself, without the wait the frame adds in ReleaseCommunication;
            // the notice arrives whenever the loop next brings it.
            if (const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm(slot.tag)))
                dtm->PrepareToReleaseCommunication();
            break;
        case Call::ReleaseCommunication: releaseCommunication(slot); break;
        case Call::Close: close(slot, step.variant % 2 == 1); break;
        // Time for the loop: answers and posted calls run in it, and with them the steps armed for
        // their notices.
        case Call::Pump: os::MessageLoop::current().sleep(kPumpMs[static_cast<std::size_t>(step.variant)]); break;
        case Call::Device: device(slot, step.variant); break;
        case Call::Compare: compare(slot); break;
        case Call::DeviceStatus:
            if (const auto diagnosis = std::dynamic_pointer_cast<fdt::IDtmOnlineDiagnosis>(m_frame->Dtm(slot.tag)))
                diagnosis->GetDeviceStatus();
            break;
        case Call::PrepareToRelease: prepareToRelease(slot); break;
        case Call::Document: document(slot, step.variant); break;
        case Call::DataAccess: dataAccess(slot, step); break;
        case Call::OfflineCompare: offlineCompare(slot, step.variant); break;
        case Call::ExportImport: exportImport(slot, step.variant); break;
        case Call::Page: page(slot, step.variant); break;
        case Call::Channel: channelFault(slot, step.variant); break;
        }
    });
    // The ends the cause posted are told from the loop as soon as the call returns: a step waiting
    // for them hears them while they are still the cause's.
    if (cause && armedFor(*cause))
        os::MessageLoop::current().doEvents();
}

// Works in three stages: finds the slot the notice belongs to, judges whether it may come now,
// then runs at most one armed step from inside it.
void SequenceRun::heard(const SequenceFrame::Notice& notice) {
    int slotIndex = -1;
    if (notice.kind == Kind::PreparedToReleaseCommunication) {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].tag == notice.key)
                slotIndex = static_cast<int>(i);
        // Not a slot's tag, as "SEQ-A-DOC" of the DTM that document() makes: nothing waits for it
        // and nothing is judged.
        if (slotIndex < 0)
            return;
        Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
        ++slot.preparedNotices;
        if (!slot.open)
            fault("OnPreparedToReleaseCommunication [" + slot.tag + "] after the DTM's release");
    } else {
        if (notice.key.empty()) {
            fault(std::string(nameOf(notice.kind)) + " with an empty invoke id");
            return;
        }
        const auto it = m_requests.find(notice.key);
        if (it == m_requests.end()) {
            fault(std::string(nameOf(notice.kind)) + " " + notice.key + " that no request carried");
            return;
        }
        Request& request = it->second;
        // Counted before anything else, so that a step run from inside this notice already finds
        // the request ended.
        ++request.notices[notice.kind];
        slotIndex = request.slot;
        const Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
        // The request is entered before its call and marked as returned after it. A notice in
        // between has overtaken the answer that tells the frame whether the request was accepted
        // at all.
        if (!request.returned)
            fault(std::string(nameOf(notice.kind)) + " " + notice.key + " before the call that started it returned");
        // The tag alone does not tell: if a request was made in generation 1 and the slot has been
        // opened again as generation 2, the slot is open, yet the notice comes from the released
        // instance.
        if (request.generation < slot.generation || !slot.open)
            fault(std::string(nameOf(notice.kind)) + " " + notice.key + " after the DTM's release");
    }
    Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
    const Request* request = nullptr;
    if (notice.kind != Kind::PreparedToReleaseCommunication)
        request = &m_requests.at(notice.key);
    // The order is the precedence: a step waiting for this very notice goes before steps that wait
    // for any notice of a kind.
    std::vector<std::string> keys = {
        notice.kind == Kind::PreparedToReleaseCommunication ? preparedKey(notice.key) : endKey(notice.key)};
    for (const auto kind : kindsOf(notice, request, slot))
        keys.push_back(kindKey(kind));
    // The first step armed for the notice: steps waiting for the same notice run in turn.
    for (const auto& key : keys) {
        // Gives the first entry under the key, or the entry that would follow it; the comparison
        // below tells the two apart.
        const auto it = slot.armed.lower_bound(key);
        if (it == slot.armed.end() || it->first != key)
            continue;
        // Copied and taken out before it runs, because the step may close the slot or arm others,
        // which would leave the iterator pointing at nothing.
        const CallSequence::Step step = it->second;
        slot.armed.erase(it);
        // Too deep already: the step is given up, not armed again for a later notice.
        if (m_depth >= kMostNesting) {
            m_outcome.queuedNotRun.push_back(step.number);
            return;
        }
        if (step.waitsForKind)
            ++m_outcome.ranInside[static_cast<std::size_t>(*step.waitsForKind)];
        ++m_depth;
        runNow(step);
        --m_depth;
        return;
    }
}

// Asks for released and not for a slot that is not open: while OpenDtm is running the slot is not
// open yet, but what the DTM tells then is in order.
void SequenceRun::heardTag(const std::string& systemTag, const std::string& what) {
    for (const auto& slot : m_slots)
        if (slot.tag == systemTag && slot.released)
            fault(what + " [" + systemTag + "] after the DTM's release");
}

// Makes the other DTM wait for its device and lets the step run from the loop during that wait, so
// that one DTM is called while another is in the middle of a call.
void SequenceRun::runInsideOtherWait(const CallSequence::Step& step) {
    const Slot& other = m_slots[step.slot == 0 ? 1 : 0];
    const auto diagnosis = std::dynamic_pointer_cast<fdt::IDtmOnlineDiagnosis>(m_frame->Dtm(other.tag));
    if (!diagnosis) {
        m_outcome.queuedNotRun.push_back(step.number);
        return;
    }
    auto& loop = os::MessageLoop::current();
    bool ran = false;
    // Without time on the wire the wait may last no time at all: the step then runs at its first look.
    const os::PostId inside = loop.post(std::min(kInsideWaitMs, m_sequence.wireDelayMs), [&] {
        ran = true;
        ++m_outcome.ranInside[static_cast<std::size_t>(CallSequence::Notice::OtherWait)];
        ++m_depth;
        runNow(step);
        --m_depth;
    });
    ++m_outcome.calls;
    // The loop runs while the DTM waits for the device's answer, and the posted step with it. An
    // error of this call is of no interest, only the wait is.
    com::trap([&] { diagnosis->GetDeviceStatus(); });
    // The posted call refers to locals of this method; left on the loop it would run after they
    // are gone. When it has run already there is nothing to cancel.
    loop.cancel(inside);
    if (!ran)
        m_outcome.queuedNotRun.push_back(step.number);
}

// Reads the state from the DTM's kernel, as no notice tells it. False when the tag's object is no
// PandevDtm::Main or has no kernel.
bool SequenceRun::releasingItself(const Slot& slot) const {
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(slot.tag));
    const auto kernel = main ? main->DtmKernel() : nullptr;
    return kernel && kernel->Releasing();
}

// Lists the kinds a notice counts as, the most particular first, since heard() runs the first step
// that matches. A read response during an abort nested in a close gives AccessRead, Abort, Close.
std::vector<CallSequence::Notice> SequenceRun::kindsOf(const SequenceFrame::Notice& notice, const Request* request,
                                                       const Slot& slot) const {
    using Notice = CallSequence::Notice;
    std::vector<Notice> kinds;
    switch (notice.kind) {
    case Kind::UploadFinished: kinds.push_back(Notice::Upload); break;
    case Kind::DownloadFinished: kinds.push_back(Notice::Download); break;
    case Kind::ReadResponse: kinds.push_back(Notice::AccessRead); break;
    case Kind::AccessFinished:
        // Variant 1 is the one data access step that reads; the other requests write.
        kinds.push_back(request && request->variant == 1 ? Notice::AccessRead : Notice::AccessWrite);
        break;
    case Kind::PreparedToReleaseCommunication: kinds.push_back(Notice::Release); break;
    default: break;
    }
    // From the innermost call outwards, leaving out a kind already listed, such as Release when
    // the notice itself is the release notice.
    for (auto cause = m_causes.rbegin(); cause != m_causes.rend(); ++cause)
        if (std::find(kinds.begin(), kinds.end(), *cause) == kinds.end())
            kinds.push_back(*cause);
    if (releasingItself(slot))
        kinds.push_back(Notice::OwnRelease);
    return kinds;
}

// Opens a new instance under the slot's tag. On a slot already open it does nothing, so two Open
// steps in a row leave the first instance and its generation alone.
void SequenceRun::open(Slot& slot, const CallSequence::Step& step) {
    if (slot.open)
        return;
    // A document that is no device type: the generic DTM takes its default definitions. (A text
    // that is no document is refused by InitNew, and the Document call plays that.)
    std::string deviceType = step.variant % 4 == 3 ? "<NoDeviceType/>" : "";
    if (step.variant == CallSequence::kOpenOtherProtocol)
        deviceType = otherProtocolDeviceType();
    if (step.variant == CallSequence::kOpenStoredOtherDevice) {
        // Put in the store under the slot's own tag before the DTM is opened, so that it finds the
        // data set of the other device as its own.
        m_frame->store().save(slot.tag, PandevDtm::Main::ProgId, otherDevice().stored);
        slot.saved = true;
    }
    // Must come before OpenDtm: what the DTM tells while it opens would otherwise be taken by
    // heardTag() as told after its release.
    slot.released = false;
    // A DTM the frame could not open it lets go at once.
    if (const auto failure = com::trap([&] { m_frame->OpenDtm(PandevDtm::Main::ProgId, slot.tag, deviceType); })) {
        slot.released = true;
        // Handed on to the trap in runNow(), with the slot still closed and its generation
        // unchanged.
        throw *failure;
    }
    slot.open = true;
    // Raised only for an instance that did open. From here on requests with a lower number belong
    // to an earlier one, and the fields below must not carry anything over from it.
    ++slot.generation;
    slot.communicationSet = false;
    slot.accessReference.clear();
    slot.pages.clear();
    slot.releasedByDtm = false;
}

// Builds a fresh channel to the slot's device each time, so faults set on an earlier channel are
// gone while those set on the device remain.
void SequenceRun::setCommunication(Slot& slot, int variant) {
    if (!slot.open)
        return;
    ParentChannel::Options options;
    options.wireDelay = WireDelay::fixed(m_sequence.wireDelayMs);
    auto channel = std::make_shared<ParentChannel>(slot.device, options);
    if (variant == CallSequence::kNoLongAddress)
        channel->addFault(ParentChannel::Fault::noLongAddress());
    // The DTM gets the watched wrapper, which counts calls made after letGo(); slot.channel keeps
    // the inner channel, to set faults on.
    auto watched = std::make_shared<WatchedChannel>(channel);
    // Kept to the end of the sequence, refused and released channels too, because check() asks
    // each of them for late calls.
    slot.channels.push_back(watched);
    if (!m_frame->SetCommunication(slot.tag, watched)) {
        // A refused channel is never the DTM's to call.
        watched->letGo();
        return;
    }
    slot.channel = std::move(channel);
    slot.communicationSet = true;
}

// Builds a request's item list from the DTM's own answer, so that its ids are ones the DTM offers.
// Empty when the DTM has no such interface.
std::string SequenceRun::itemList(const std::shared_ptr<com::Object>& dtm) const {
    const auto access = std::dynamic_pointer_cast<dataaccess::IDtmSingleDataAccess>(dtm);
    if (!access)
        return {};
    // Takes the plain id attribute of an ItemInfo with or without the prefix. The white space
    // asked for before it keeps out names that merely end in id. The pattern is compiled once.
    static const std::regex kId("<(?:fdt:)?ItemInfo[^>]*\\sid=\"([^\"]+)\"");
    const std::string infos = access->GetItemInfoList();
    auto list = std::make_shared<fdt::ItemList>();
    auto found = std::sregex_iterator(infos.begin(), infos.end(), kId);
    // The first two items are enough; with fewer offered the list is shorter, or empty.
    for (int n = 0; found != std::sregex_iterator() && n < 2; ++found, ++n) {
        auto item = std::make_shared<fdt::Item>();
        item->setId((*found)[1].str());
        list->Add(std::move(item));
    }
    auto root = std::make_shared<fdt::ItemListRoot>();
    root->setItemList(list);
    std::string text;
    fdt::ItemListLoader().Write(root, text);
    return text;
}

// Sends one request and enters it for heard() and check(). The entry goes through three states:
// asked, returned, and accepted or refused.
void SequenceRun::request(Slot& slot, const CallSequence::Step& step) {
    const auto dtm = m_frame->Dtm(slot.tag);
    if (!dtm)
        return;
    // The last form sends an empty invoke id, which nothing can carry.
    const bool noId = step.variant == CallSequence::kVariants - 1;
    const std::string invokeId = noId ? std::string() : prefixOf(step.call) + std::to_string(step.number);
    std::string functionCall;
    std::string items;
    if (step.call == Call::Invoke)
        functionCall = "<FDT><FunctionCall functionId=\"" +
                       std::to_string(kFunctions[static_cast<std::size_t>(step.variant) % kFunctions.size()]) +
                       "\"/></FDT>";
    // Variant 6 sends a document that breaks off in its first tag.
    if (step.call == Call::Read)
        items = step.variant == 6 ? std::string("<ItemList") : itemList(dtm);
    // Entered before the call, because the DTM may give a notice from inside it; without the entry
    // heard() would report an id no request carried.
    if (!noId)
        m_requests[invokeId] = Request{step.call, step.variant, step.slot, slot.generation, false, false, {}};
    // Asked before the call, which may itself change the state by running nested steps.
    const bool releasing = releasingItself(slot);
    bool accepted = false;
    switch (step.call) {
    case Call::Upload:
        if (const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(dtm))
            accepted = online->UploadRequest(invokeId, step.variant == CallSequence::kNoSuchPath ? "no/such/path" : "");
        break;
    case Call::Download:
        if (const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(dtm))
            accepted = online->DownloadRequest(invokeId, "");
        break;
    case Call::Read:
        if (const auto access = std::dynamic_pointer_cast<dataaccess::IDtmSingleDataAccess>(dtm))
            accepted = access->ReadRequest(invokeId, "sequence", items);
        break;
    default:
        if (const auto functions = std::dynamic_pointer_cast<fdt::IDtm>(dtm))
            accepted = functions->InvokeFunctionRequest(invokeId, functionCall);
        break;
    }
    // A request without an id has no entry, so its acceptance is the only thing to judge here;
    // heard() reports a notice with an empty id by itself.
    if (noId) {
        if (accepted)
            fault(std::string(prefixOf(step.call)) + " request with an empty invoke id accepted");
        return;
    }
    if (accepted && releasing)
        fault(invokeId + " accepted while [" + slot.tag + "] was being released");
    const auto it = m_requests.find(invokeId);
    if (it == m_requests.end())
        return;
    // Only now do notices count as timely in heard(). A refused request owes no end, so steps
    // armed for it are dropped below.
    it->second.accepted = accepted;
    it->second.returned = true;
    if (accepted)
        slot.lastAccepted = invokeId;
    else
        disarm(slot, endKey(invokeId));
}

void SequenceRun::cancel(Slot& slot, const CallSequence::Step& step) {
    const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(m_frame->Dtm(slot.tag));
    if (!online)
        return;
    std::string invokeId;
    // Three forms: an id no request ever gets ("X12" in step 12), the slot's last accepted
    // request, or an empty id.
    switch (step.variant % 3) {
    case 0: invokeId = "X" + std::to_string(step.number); break;
    case 1: invokeId = slot.lastAccepted; break;
    default: break;
    }
    // An id that names no upload or download of this DTM that is still running.
    const auto it = m_requests.find(invokeId);
    // Worked out before the call, since CancelAction may bring the request's end and change the
    // counts. The pointer difference is the slot's index.
    const bool unknown = invokeId.empty() || it == m_requests.end() ||
                         it->second.generation != slot.generation || it->second.slot != static_cast<int>(&slot - m_slots.data()) ||
                         !it->second.accepted || it->second.notices[endOf(it->second.call)] > 0 ||
                         it->second.call == Call::Read;
    // Only a True for an unknown id is a fault. A False for a running request is not judged.
    const bool answered = online->CancelAction(invokeId);
    if (answered && unknown)
        fault("CancelAction of an id nothing carries (\"" + invokeId + "\") answered True");
}

void SequenceRun::setParameters(Slot& slot, const CallSequence::Step& step) {
    const auto parameters = std::dynamic_pointer_cast<fdt::IDtmParameter>(m_frame->Dtm(slot.tag));
    if (!parameters)
        return;
    if (step.variant == CallSequence::kOtherDataSet) {
        // The frame hands over what another instance of another device keeps: the DTM takes
        // what fits its data set or refuses it; either way nothing it accepted may be left open.
        parameters->SetParameters("", otherDevice().parameters);
        return;
    }
    if (step.variant == CallSequence::kCodeNoDeviceHolds) {
        setCodeNoDeviceHolds(*parameters);
        return;
    }
    // The form of the document: 0 hands the DTM its own data set back, 1 an empty text, 2 the
    // first half of it, 3 sets a long tag instead.
    const int form = step.variant % 4;
    if (form == 3) {
        // A value out of range: a tag far longer than a device keeps.
        m_frame->SetParameterText(slot.tag, "TAG", std::string(40, 'W'));
        return;
    }
    // Starting from the DTM's present data set makes the unbroken form one it wrote itself.
    std::string document = parameters->GetParameters("");
    if (form == 1)
        document.clear();
    else if (form == 2)
        document.resize(document.size() / 2);
    // The same forms, passed on as a notice instead of a call; it gives no answer, so nothing is
    // judged.
    if (step.variant >= 4) {
        // The frame passes on a change another client made.
        if (const auto events = std::dynamic_pointer_cast<fdt::IFdtEvents>(m_frame->Dtm(slot.tag)))
            events->OnParameterChanged(slot.tag, document);
        return;
    }
    const bool accepted = parameters->SetParameters("", document);
    if (accepted && (form == 1 || form == 2))
        fault("SetParameters accepted a broken document");
}

// Changes one number in the DTM's own data set and hands it back. The answer is not judged; the
// DTM is then left with whatever it took for later steps to meet.
void SequenceRun::setCodeNoDeviceHolds(fdt::IDtmParameter& parameters) {
    std::shared_ptr<fdt::DtmParameterDocument> document;
    fdt::DtmParameterConverter converter;
    if (!converter.Read(parameters.GetParameters(""), document) || !document->DtmParameter() ||
        !document->DtmParameter()->Variables())
        return;
    for (const auto& variable : *document->DtmParameter()->Variables()->DtmVariables()) {
        // A variable without a value, or with one that is not a number, is left as it is.
        const auto value = variable->Value();
        const auto variant = value ? value->XML_Variant() : nullptr;
        if (variable->name() == "PV_RANGE_UNITS_CODE" && variant && variant->NumberData())
            variant->NumberData()->setNumber(kNoDeviceCode);
    }
    std::string text;
    if (converter.Write(document, text))
        parameters.SetParameters("", text);
}

// Releases through the frame, which waits for the DTM's release notice. Steps may run inside that
// wait, so the state is noted before and compared after.
void SequenceRun::releaseCommunication(Slot& slot) {
    // A close this call is nested in may have let the communication go already.
    if (!slot.open || !slot.communicationSet || !m_frame->CommunicationSet(slot.tag))
        return;
    // The count at the start tells whether a notice came during this call, however many came
    // before it.
    const int before = slot.preparedNotices;
    const int generation = slot.generation;
    const bool released = m_frame->ReleaseCommunication(slot.tag);
    // A close run meanwhile ended the instance: nothing is left to judge.
    if (!slot.open || slot.generation != generation)
        return;
    // A DTM that already agreed to its release by itself, in prepareToRelease(), is not held to
    // this notice.
    if (slot.preparedNotices == before && !slot.releasedByDtm)
        fault("PrepareToReleaseCommunication [" + slot.tag + "] never completed (no OnPreparedToReleaseCommunication)");
    if (!released) {
        fault("ReleaseCommunication [" + slot.tag + "] refused after the frame waited for it");
        return;
    }
    slot.communicationSet = false;
    // From here on each call the DTM makes on one of these channels is a fault in check().
    letGoOfChannels(slot);
}

// Closes the slot's instance and leaves the slot ready for another Open. Called by Close steps and
// by end(); a slot already closed is left alone.
void SequenceRun::close(Slot& slot, bool save) {
    if (!slot.open)
        return;
    const int before = slot.preparedNotices;
    // A close this call is nested in may have let the communication go already.
    const bool wasSet = slot.communicationSet && m_frame->CommunicationSet(slot.tag);
    const int generation = slot.generation;
    const int64_t startMs = now();
    bool closed = m_frame->CloseDtm(slot.tag, save);
    // The save may be what failed, so a close that leaves the DTM in place is tried once more
    // without it. The time bound below covers both tries.
    if (!closed && save && m_frame->Dtm(slot.tag))
        closed = m_frame->CloseDtm(slot.tag, false);
    if (now() - startMs > kCloseBoundMs)
        fault("closing [" + slot.tag + "] took " + std::to_string(now() - startMs) + " ms");
    if (slot.generation != generation || !slot.open)
        return; // a close nested in this one's waits did it
    if (!closed) {
        fault("[" + slot.tag + "] refused its release");
        return;
    }
    // Only a close that had communication to release has to bring the notice.
    if (wasSet && slot.preparedNotices == before && !slot.releasedByDtm)
        fault("the close of [" + slot.tag + "] found no OnPreparedToReleaseCommunication");
    slot.open = false;
    // Set only now, after the close: what the DTM tells while it is being released is still in
    // order for heardTag().
    slot.released = true;
    slot.communicationSet = false;
    slot.saved = slot.saved || save;
    // Their notices belong to the instance that has just gone, so these steps cannot run any more.
    for (const auto& [key, step] : slot.armed)
        m_outcome.queuedNotRun.push_back(step.number);
    slot.armed.clear();
    slot.accessReference.clear();
    slot.pages.clear();
    letGoOfChannels(slot);
}

// Marks all channels the slot ever had and drops the inner one, so later fault steps find no
// channel. The watched ones stay in the list for check().
void SequenceRun::letGoOfChannels(Slot& slot) {
    for (const auto& channel : slot.channels)
        channel->letGo();
    slot.channel.reset();
}

void SequenceRun::device(Slot& slot, int variant) {
    // The number of the next request the device will get: after 12 requests it is 13, and the
    // device falls silent from that one on.
    const int next = slot.device->faultRequests() + 1;
    switch (variant) {
    case 1:
        // The seed's parity picks the code, so one sequence gets the same code throughout and
        // another seed may get the other.
        slot.device->addFault(HartFault::responseCode(m_sequence.seed % 2 == 0 ? kNotImplemented : kAccessRestricted));
        break;
    case 2: slot.device->addFault(HartFault::busy()); break;
    case 3: slot.device->addFault(HartFault::noAnswer()); break;
    case 4: slot.device->addFault(HartFault::silentFrom(next)); break;
    case 5:
        if (slot.channel)
            slot.channel->addFault(ParentChannel::Fault::abortAt(1));
        break;
    case 6:
        if (slot.channel)
            slot.channel->addFault(ParentChannel::Fault::refuse(ParentChannel::Request::Transaction));
        break;
    case CallSequence::kRefusesEveryCommand:
        slot.device->addFault(HartFault::responseCode(kNotImplemented, HartFault::kAnyCommandButIdentity));
        break;
    default:
        // Variant 0 comes here as well: the device and its channel, if there is one, answer
        // normally again.
        slot.device->clearFaults();
        if (slot.channel)
            slot.channel->clearFaults();
        break;
    }
}

// Sets faults on the inner channel, below the watched wrapper the DTM holds. They belong to that
// channel, so the next SetCommunication starts without them.
void SequenceRun::channelFault(Slot& slot, int variant) {
    if (!slot.channel)
        return;
    using Fault = ParentChannel::Fault;
    using Request = ParentChannel::Request;
    switch (variant) {
    case 0: slot.channel->addFault(Fault::refuse(Request::Connect)); break;
    case 1: slot.channel->addFault(Fault::notADocument()); break;
    case 2: slot.channel->addFault(Fault::abortAfter(0)); break;
    case 3: slot.channel->addFault(Fault::abortAt(1)); break;
    case 4: slot.channel->addFault(Fault::neverAnswer()); break;
    case 5:
        // The channel goes: the frame's stand-in refuses every request from now on and the
        // answers on their way never come.
        if (!slot.channels.empty())
            slot.channels.back()->vanish();
        // slot.communicationSet stays as it is: the frame still has the channel set, and a later
        // release or close has to go through with the channel gone.
        slot.channel.reset();
        break;
    case 6: slot.channel->addFault(Fault::connectError(8, "The channel refuses the connection")); break;
    case CallSequence::kNeverAnswersTransactions:
        slot.channel->addFault(Fault::neverAnswer(Request::Transaction));
        break;
    default: slot.channel->clearFaults(); break;
    }
}

// Runs the frame's whole online comparison; its result is not judged, only what the DTM tells and
// leaves behind.
void SequenceRun::compare(Slot& slot) {
    if (!slot.open)
        return;
    m_frame->CompareOnline(slot.tag);
}

void SequenceRun::prepareToRelease(Slot& slot) {
    // The DTM's own answer: refused while its communication is set, agreed otherwise; after it
    // agreed, every request is refused and the frame's close still goes through.
    if (const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm(slot.tag)))
        slot.releasedByDtm = dtm->PrepareToRelease() || slot.releasedByDtm;
}

void SequenceRun::document(Slot& slot, int variant) {
    // Variants 6 and 7 go to the slot's own DTM, which keeps what it is given: 6 sends a document
    // with the wrong root, 7 the frame's real user information.
    if (variant >= 6) {
        const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm(slot.tag));
        if (!dtm)
            return;
        const bool good = variant == 7;
        const bool accepted = dtm->Config(good ? m_frame->user().document() : "<?xml version=\"1.0\"?><NoUser/>");
        // Only accepting the wrong document is a fault; a refusal of the good one is not judged.
        if (accepted && !good)
            fault("Config accepted a document that is no user information");
        return;
    }
    // A DTM of its own, the frame as its container, loaded or made new from a document and let go.
    const auto object = com::ClassRegistry::instance().create(PandevDtm::Main::ProgId);
    const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
    // The tag differs from the slot's, "SEQ-A-DOC" beside "SEQ-A", so notices of this DTM are not
    // mistaken for the slot's.
    if (!dtm || !dtm->Environment(slot.tag + "-DOC", m_frame))
        return;
    switch (variant) {
    case 0:
        // An empty text means no device type given and must be taken; open() passes the same for
        // most variants.
        if (!dtm->InitNew(""))
            fault("InitNew with no device type refused");
        break;
    case 1:
    case 2:
        // Blanks alone are not the same as an empty text: they have to be refused like any text
        // that is no document.
        if (dtm->InitNew(variant == 1 ? std::string("  \r\n ") : std::string("no device type")))
            fault("InitNew accepted a device type that is no document");
        break;
    default: {
        const auto persist = std::dynamic_pointer_cast<plinth::IPersistPropertyBag>(object);
        plinth::PropertyBag bag;
        // Variant 3 is a document cut off, 4 no document at all, and the rest a whole document
        // with the wrong root.
        bag.WriteProperty(plinth::PlinthDtmMain::kDataSetProperty,
                          variant == 3   ? std::string("<?xml version=\"1.0\"?><FDT><DtmPa")
                          : variant == 4 ? std::string("no data set")
                                         : std::string("<?xml version=\"1.0\"?><NoDataSet/>"));
        // The load has to raise: a trap that caught nothing means the broken data set was taken.
        if (persist && !com::trap([&] { persist->ReadProperties(bag); }))
            fault("a data set that cannot be read was loaded");
        break;
    }
    }
    // Asked whatever became of the loading; the object itself goes when the method's last pointers
    // to it do.
    dtm->PrepareToRelease();
}

// Plays the data access of another client: connect, read, write, abort and disconnect, by variant.
// Reads and writes are entered in m_requests like the requests of request(), with AccessFinished
// as their end.
void SequenceRun::dataAccess(Slot& slot, const CallSequence::Step& step) {
    const auto dtm = m_frame->Dtm(slot.tag);
    const auto access = std::dynamic_pointer_cast<dataaccess::IZEBDataAccess>(dtm);
    if (!access)
        return;
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(dtm);
    const auto kernel = main ? main->DtmKernel() : nullptr;
    // A request on a slot without a connection connects first, so it still does something when
    // shorten() has removed the step that connected.
    if (step.variant == 0 || (slot.accessReference.empty() && CallSequence::isDataAccessRequest(step.variant))) {
        if (!slot.accessClient)
            slot.accessClient = std::make_shared<AccessClient>([this](const std::string& invokeId, bool) {
                // The client's answer takes the same way through the frame as the DTM's notices,
                // so heard() treats both alike. After end() has reset the frame, a late answer
                // goes nowhere.
                if (m_frame)
                    m_frame->tell(Kind::AccessFinished, invokeId);
            });
        slot.accessReference = access->Connect(slot.accessClient);
        if (step.variant == 0)
            return;
    }
    if (slot.accessReference.empty())
        return;
    const std::string invokeId = prefixOf(Call::DataAccess) + std::to_string(step.number);
    const auto manager =
        kernel ? std::dynamic_pointer_cast<PandevDtm::ParameterManager>(kernel->ParameterManager()) : nullptr;
    const auto list = manager ? manager->ParameterListManager() : nullptr;
    const char* name = step.variant == CallSequence::kWriteMessage          ? "MESSAGE"
                       : step.variant == CallSequence::kWriteTextIntoNumber ? "PV_UNITS"
                                                                            : "TAG";
    // The document needs the DTM's own id of the variable, so it is looked up by name; without a
    // list it stays empty.
    const std::string id = list ? list->GetIdByName(name) : std::string();
    std::string document;
    switch (step.variant) {
    case 1:
        document = "<Information xmlns=\"x-schema:ZEBAccessInformationSchema.xml\" "
                   "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter fdt:id=\"" +
                   id + "\" fdt:name=\"TAG\" fdt:dataType=\"packedAscii\" opc=\"1\" persistent=\"1\"/></Information>";
        break;
    case 2:
    case 3:
        // Not of the parameter-access schema (its root is Access, its id fdt:id): refused at the call.
        document = std::string("<Values xmlns=\"x-schema:ZEBParameterAccessSchema.xml\" "
                               "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter id=\"") +
                   (step.variant == 2 ? id : std::string("999999")) + "\"><fdt:DtmVariable fdt:name=\"" +
                   (step.variant == 2 ? "TAG" : "NO_SUCH_VARIABLE") +
                   "\"><fdt:Variant><fdt:StringData fdt:value=\"SEQ\"/></fdt:Variant></fdt:DtmVariable></Parameter>"
                   "</Values>";
        break;
    // Both write the text "SEQ" in a well-formed document: one into a text variable, the other
    // into PV_UNITS. Whether the DTM takes it is not judged; if it does, it must end the request.
    case CallSequence::kWriteMessage:
    case CallSequence::kWriteTextIntoNumber:
        document = "<Access xmlns=\"x-schema:ZEBParameterAccessSchema.xml\" "
                   "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Parameter fdt:id=\"" +
                   id + "\"><fdt:DtmVariable fdt:name=\"" + name + "\"><fdt:Value><fdt:Variant fdt:dataType=\"" +
                   (step.variant == CallSequence::kWriteMessage ? "packedAscii" : "ascii") +
                   "\"><fdt:StringData fdt:string=\"SEQ\"/></fdt:Variant></fdt:Value></fdt:DtmVariable></Parameter>"
                   "</Access>";
        break;
    case 4: access->Abort(slot.accessReference); return;
    case 5:
        access->Disconnect(slot.accessReference);
        // Without the reference the next request connects anew instead of using a connection that
        // has been given up.
        slot.accessReference.clear();
        return;
    default: return;
    }
    // As in request(), entered before the call so that an answer from inside it finds its entry.
    m_requests[invokeId] = Request{Call::DataAccess, step.variant, step.slot, slot.generation, false, false, {}};
    const bool accepted = step.variant == 1 ? access->ReadParameter(slot.accessReference, invokeId, document)
                                            : access->WriteParameter(slot.accessReference, invokeId, document);
    // Variant 3 names a variable and an id made up for the purpose, so accepting it is a fault at
    // once.
    if (accepted && step.variant == 3)
        fault("WriteParameter of a variable the DTM does not have (" + invokeId + ") accepted");
    Request& request = m_requests[invokeId];
    request.accepted = accepted;
    request.returned = true;
    // A refusal brings no AccessFinished, so steps waiting for it are dropped.
    if (!accepted)
        disarm(slot, endKey(invokeId));
}

void SequenceRun::offlineCompare(Slot& slot, int variant) {
    const auto diagnosis = std::dynamic_pointer_cast<fdt::IDtmDiagnosis>(m_frame->Dtm(slot.tag));
    if (!diagnosis)
        return;
    switch (variant % 4) {
    // One minus the slot's index is the other slot: SEQ-A is compared with SEQ-B and the other way
    // round, whether or not that one is open.
    case 0: diagnosis->InitCompare(m_slots[1 - static_cast<std::size_t>(&slot - m_slots.data())].tag); break;
    case 1: diagnosis->InitCompare("NO-SUCH-TAG"); break;
    // Called without regard to an InitCompare before it, so the DTM also meets a comparison that
    // was never started.
    case 2: diagnosis->Compare(); break;
    default: diagnosis->ReleaseCompare(); break;
    }
}

void SequenceRun::exportImport(Slot& slot, int variant) {
    const auto porter = std::dynamic_pointer_cast<fdt::IDtmImportExport>(m_frame->Dtm(slot.tag));
    if (!porter)
        return;
    auto stream = std::make_shared<fdt::MemoryStream>();
    porter->Export(stream);
    // Odd variants import two bytes of a broken document instead of what was just exported.
    if (variant % 2 == 1)
        stream = std::make_shared<fdt::MemoryStream>(std::vector<std::uint8_t>{'<', 'x'});
    // Export leaves the position behind what it wrote; without going back Import would find
    // nothing to read.
    stream->Seek(0, fdt::SeekOrigin::Begin);
    porter->Import(stream);
}

void SequenceRun::page(Slot& slot, int variant) {
    if (!slot.open)
        return;
    if (variant == CallSequence::kTypeMessage) {
        typeMessage(slot);
        return;
    }
    if (variant >= 4) {
        if (slot.pages.empty())
            return;
        // The page opened last goes first. With no page open the step does nothing.
        m_frame->ClosePage(slot.pages.back());
        slot.pages.pop_back();
        return;
    }
    const bool releasing = releasingItself(slot);
    // Only variants 0 to 3 get this far, one for each entry of kPages.
    const std::string invokeId = m_frame->OpenPage(slot.tag, kPages[static_cast<std::size_t>(variant)]);
    if (invokeId.empty())
        return;
    slot.pages.push_back(invokeId);
    if (releasing)
        fault("page " + invokeId + " opened while [" + slot.tag + "] was being released");
}

// Types into the message box of the page opened last, as a user would. Two kinds of page have the
// form with that box; on another one, or with the box locked, nothing is typed.
void SequenceRun::typeMessage(Slot& slot) {
    if (slot.pages.empty())
        return;
    const auto page = m_frame->Page(slot.pages.back());
    std::shared_ptr<PandevControls::ConControl> form;
    if (const auto online = std::dynamic_pointer_cast<PandevControls::ParaControl>(page))
        form = online->conControl;
    else if (const auto offline = std::dynamic_pointer_cast<PandevControls::ConfiControl>(page))
        form = offline->conControl;
    if (!form || form->txtMessage->locked())
        return;
    // Typed over what the box shows, then the focus moves on, so that the box's check runs.
    if (ui::UserInput::focus(*form->txtMessage)) {
        // Selects the whole text, from its start over its full length, so that typing replaces it
        // rather than adding to it.
        form->txtMessage->setSelStart(0);
        form->txtMessage->setSelLength(static_cast<int32_t>(form->txtMessage->text().size()));
    }
    // m_played was raised in begin(), so the first sequence types "TYPED BY STEP 1" and the next
    // one a different text.
    ui::UserInput::type(*form->txtMessage, "TYPED BY STEP " + std::to_string(m_played));
    ui::UserInput::focus(*form->txtTag);
}

// Judges the counts once everything is closed and settled: an accepted request has exactly one
// end, also when its DTM was closed meanwhile, and a refused one has no notice at all.
void SequenceRun::check() {
    for (auto& [invokeId, request] : m_requests) {
        const Kind end = endOf(request.call);
        int ends = 0;
        int others = 0;
        for (const auto& [kind, count] : request.notices) {
            // An invoked upload with one FunctionFinished and one UploadFinished gives ends 1 and
            // others 0, and holds. With UploadFinished told twice, others becomes 2 and the
            // request is a fault.
            if (kind == end)
                ends += count;
            // An invoked upload or download also reports the action it ran, once.
            else if (request.call == Call::Invoke && (kind == Kind::UploadFinished || kind == Kind::DownloadFinished))
                others += count > 1 ? count : 0;
            else
                others += count;
        }
        const std::string name = std::string(nameOf(end)) + " " + invokeId;
        if (!request.accepted && ends + others > 0)
            fault("refused request " + invokeId + " got a notice");
        else if (request.accepted && ends != 1)
            fault("accepted request " + invokeId + " ended with " + std::to_string(ends) + " " + nameOf(end) +
                  " notices");
        else if (others > 0)
            fault(name + ": notices of another kind");
    }
    // Must run while the slots still hold their channels, before end() empties them.
    for (const auto& slot : m_slots)
        for (const auto& channel : slot.channels)
            if (channel->callsAfterLetGo() > 0)
                fault("[" + slot.tag + "] called a channel it had let go: " + channel->firstCallAfterLetGo());
}

// Looks for a shorter sequence that still fails by playing it with pieces left out, first large
// ones, then single steps. A sequence that holds comes back unchanged. The outcome kept here is
// that of the last trial, so the result has to be played again for its own faults.
CallSequence SequenceRun::shorten(const CallSequence& sequence) {
    CallSequence shortest = sequence;
    if (play(shortest).held())
        return shortest;
    // The pieces halve from round to round: 12 steps are tried in pieces of 6, 3 and 1.
    for (std::size_t chunk = std::max<std::size_t>(1, shortest.steps.size() / 2); chunk >= 1; chunk /= 2) {
        bool removed = true;
        // Goes over the sequence again as long as something could be left out, because a step
        // needed earlier may have become needless without the steps just removed.
        while (removed) {
            removed = false;
            // A rest shorter than the piece is not tried in this round: of 7 steps in pieces of 3
            // the last one waits for the pieces of 1.
            for (std::size_t start = 0; start + chunk <= shortest.steps.size(); ) {
                CallSequence candidate = shortest;
                candidate.steps.erase(candidate.steps.begin() + static_cast<std::ptrdiff_t>(start),
                                      candidate.steps.begin() + static_cast<std::ptrdiff_t>(start + chunk));
                // Any fault will do, not only the one the full sequence showed, so the result may
                // fail in another way.
                if (!play(candidate).held()) {
                    // start stays where it is, since the steps after the removed piece have moved
                    // up to it.
                    shortest = std::move(candidate);
                    removed = true;
                } else {
                    start += chunk;
                }
            }
        }
        if (chunk == 1)
            break;
    }
    return shortest;
}

} // namespace frame
