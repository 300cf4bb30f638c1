#include "frame/soak/SequenceRun.h"

#include "com/Error.h"
#include "com/Object.h"
#include "core/dtm/Main.h"
#include "core/dtm/ServiceEntriesCache.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/ItemListRoot.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/soak/WatchedChannel.h"
#include "os/Files.h"
#include "os/MessageLoop.h"

#include <fstream>
#include <algorithm>
#include <regex>

namespace frame {

namespace {

using Call = CallSequence::Call;
using Kind = SequenceFrame::Notice::Kind;

constexpr std::array<const char*, 2> kTags = {"SEQ-A", "SEQ-B"};
constexpr std::array<int64_t, CallSequence::kVariants> kPumpMs = {0, 1, 5, 28, 50, 300, 1000, 6000};
constexpr std::array<long, 3> kFunctions = {108, 109, 999};
constexpr int kMostNesting = 3;
constexpr std::size_t kMostFaults = 20;
constexpr uint8_t kNotImplemented = 64;

int64_t now() {
    return os::MessageLoop::current().clock()->nowMs();
}

const char* prefixOf(Call call) {
    switch (call) {
    case Call::Upload: return "U";
    case Call::Download: return "D";
    case Call::Read: return "R";
    default: return "F";
    }
}

// The notice that ends a request of the call.
Kind endOf(Call call) {
    switch (call) {
    case Call::Upload: return Kind::UploadFinished;
    case Call::Download: return Kind::DownloadFinished;
    case Call::Read: return Kind::ReadResponse;
    default: return Kind::FunctionFinished;
    }
}

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::UploadFinished: return "upload finished";
    case Kind::DownloadFinished: return "download finished";
    case Kind::FunctionFinished: return "function finished";
    case Kind::ReadResponse: return "read response";
    case Kind::WriteResponse: return "write response";
    case Kind::PreparedToReleaseCommunication: return "prepared to release communication";
    }
    return "notice";
}

} // namespace

SequenceRun::SequenceRun(Options options) : m_options(std::move(options)) {}

SequenceRun::~SequenceRun() = default;

void SequenceRun::fault(std::string text) {
    if (m_outcome.faults.size() >= kMostFaults)
        return;
    for (const auto& known : m_outcome.faults)
        if (known == text)
            return;
    m_outcome.faults.push_back(std::move(text));
}

SequenceRun::Outcome SequenceRun::play(const CallSequence& sequence) {
    auto& loop = os::MessageLoop::current();
    const auto handler = loop.unhandledErrorHandler();
    loop.setUnhandledErrorHandler([this](const com::Error&, const std::string& report) {
        fault("a posted call failed unhandled: " + report);
    });
    begin(sequence);
    for (const auto& step : sequence.steps)
        run(step);
    end();
    loop.setUnhandledErrorHandler(handler);
    return m_outcome;
}

void SequenceRun::begin(const CallSequence& sequence) {
    m_sequence = sequence;
    m_outcome = {};
    m_requests.clear();
    m_depth = 0;
    if (!m_options.serviceEntriesFile.empty()) {
        os::createFolderChain(m_options.serviceEntriesFile.parent_path());
        std::ofstream(m_options.serviceEntriesFile)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
               "<CommonEntries Key=\"Service\" Value=\"0\"/>\r\n"
               "<CommonEntries Key=\"AlwaysDisconnect\" Value=\""
            << (sequence.alwaysDisconnect ? "1" : "0") << "\"/>\r\n</ServiceEntriesList>\r\n";
        PandevDtm::ServiceEntriesCache::instance().forget();
    }
    m_liveBefore = com::Object::liveCount();
    m_project = m_options.folder / ("sequence-" + std::to_string(m_played++));
    m_frame = std::make_shared<SequenceFrame>(m_project, UserInformation{4, "sequence", "Sequence"}, m_discard);
    m_frame->listen([this](const SequenceFrame::Notice& notice) { heard(notice); });
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i] = Slot{};
        m_slots[i].tag = kTags[i];
        m_slots[i].device = std::make_shared<SimulatedHartDevice>(SimulatedHartProfile{});
    }
}

void SequenceRun::end() {
    for (auto& slot : m_slots)
        if (slot.open) {
            ++m_outcome.calls;
            close(slot, false);
        }
    auto& loop = os::MessageLoop::current();
    loop.sleep(kSettleMs);
    check();
    m_frame->listen({});
    m_frame.reset();
    for (auto& slot : m_slots)
        slot = Slot{};
    m_requests.clear();
    loop.sleep(kSettleMs);
    // Judged, the project is of no more use; kept, a long run's projects would fill the disk.
    std::error_code ignored;
    std::filesystem::remove_all(m_project, ignored);
    const long left = com::Object::liveCount() - m_liveBefore;
    if (left != 0)
        fault(std::to_string(left) + " objects outlived the sequence");
}

void SequenceRun::run(const CallSequence::Step& step) {
    if (step.insideNotice) {
        m_slots[static_cast<std::size_t>(step.slot)].armed.push_back(step);
        return;
    }
    runNow(step);
}

void SequenceRun::runNow(const CallSequence::Step& step) {
    Slot& slot = m_slots[static_cast<std::size_t>(step.slot)];
    ++m_outcome.calls;
    // The frame raises for a tag that is not open, as it should: that is no fault of the DTM.
    com::trap([&] {
        switch (step.call) {
        case Call::Open: open(slot, step); break;
        case Call::SetCommunication: setCommunication(slot); break;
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
            if (const auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(m_frame->Dtm(slot.tag)))
                dtm->PrepareToReleaseCommunication();
            break;
        case Call::ReleaseCommunication: releaseCommunication(slot); break;
        case Call::Close: close(slot, step.variant % 2 == 1); break;
        case Call::Pump: os::MessageLoop::current().sleep(kPumpMs[static_cast<std::size_t>(step.variant)]); break;
        case Call::Device: device(slot, step.variant); break;
        }
    });
}

void SequenceRun::heard(const SequenceFrame::Notice& notice) {
    int slotIndex = -1;
    if (notice.kind == Kind::PreparedToReleaseCommunication) {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].tag == notice.key)
                slotIndex = static_cast<int>(i);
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
        ++request.notices[notice.kind];
        slotIndex = request.slot;
        const Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
        if (!request.returned)
            fault(std::string(nameOf(notice.kind)) + " " + notice.key + " before the call that started it returned");
        if (request.generation < slot.generation || !slot.open)
            fault(std::string(nameOf(notice.kind)) + " " + notice.key + " after the DTM's release");
    }
    Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
    if (slot.armed.empty() || m_depth >= kMostNesting)
        return;
    const CallSequence::Step step = slot.armed.front();
    slot.armed.pop_front();
    ++m_depth;
    runNow(step);
    --m_depth;
}

void SequenceRun::open(Slot& slot, const CallSequence::Step& step) {
    if (slot.open)
        return;
    // A device type that is no document: the generic DTM takes its default definitions.
    const std::string deviceType = step.variant % 4 == 3 ? "<not a device type/>" : "";
    m_frame->OpenDtm(PandevDtm::Main::ProgId, slot.tag, deviceType);
    slot.open = true;
    ++slot.generation;
    slot.communicationSet = false;
    slot.armed.clear();
}

void SequenceRun::setCommunication(Slot& slot) {
    if (!slot.open)
        return;
    ParentChannel::Options options;
    options.wireDelay = WireDelay::fixed(m_sequence.wireDelayMs);
    auto channel = std::make_shared<ParentChannel>(slot.device, options);
    auto watched = std::make_shared<WatchedChannel>(channel);
    slot.channels.push_back(watched);
    if (!m_frame->SetCommunication(slot.tag, watched)) {
        // A refused channel is never the DTM's to call.
        watched->letGo();
        return;
    }
    slot.channel = std::move(channel);
    slot.communicationSet = true;
}

std::string SequenceRun::itemList(const std::shared_ptr<com::Object>& dtm) const {
    const auto access = std::dynamic_pointer_cast<dataaccess::IDtmSingleDataAccess>(dtm);
    if (!access)
        return {};
    static const std::regex kId("<(?:fdt:)?ItemInfo[^>]*\\sid=\"([^\"]+)\"");
    const std::string infos = access->GetItemInfoList();
    auto list = std::make_shared<fdt::ItemList>();
    auto found = std::sregex_iterator(infos.begin(), infos.end(), kId);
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
    if (step.call == Call::Read)
        items = step.variant == 6 ? std::string("<ItemList") : itemList(dtm);
    if (!noId)
        m_requests[invokeId] = Request{step.call, step.slot, slot.generation, false, false, {}};
    bool accepted = false;
    switch (step.call) {
    case Call::Upload:
        if (const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(dtm))
            accepted = online->UploadRequest(invokeId, "");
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
    if (noId) {
        if (accepted)
            fault(std::string(prefixOf(step.call)) + " request with an empty invoke id accepted");
        return;
    }
    const auto it = m_requests.find(invokeId);
    if (it == m_requests.end())
        return;
    it->second.accepted = accepted;
    it->second.returned = true;
    if (accepted)
        slot.lastAccepted = invokeId;
}

void SequenceRun::cancel(Slot& slot, const CallSequence::Step& step) {
    const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(m_frame->Dtm(slot.tag));
    if (!online)
        return;
    std::string invokeId;
    switch (step.variant % 3) {
    case 0: invokeId = "X" + std::to_string(step.number); break;
    case 1: invokeId = slot.lastAccepted; break;
    default: break;
    }
    // An id that names no upload or download of this DTM that is still running.
    const auto it = m_requests.find(invokeId);
    const bool unknown = invokeId.empty() || it == m_requests.end() ||
                         it->second.generation != slot.generation || it->second.slot != static_cast<int>(&slot - m_slots.data()) ||
                         !it->second.accepted || it->second.notices[endOf(it->second.call)] > 0 ||
                         it->second.call == Call::Read;
    const bool answered = online->CancelAction(invokeId);
    if (answered && unknown)
        fault("CancelAction of an id nothing carries (\"" + invokeId + "\") answered True");
}

void SequenceRun::setParameters(Slot& slot, const CallSequence::Step& step) {
    const auto parameters = std::dynamic_pointer_cast<fdt::IDtmParameter>(m_frame->Dtm(slot.tag));
    if (!parameters)
        return;
    std::string document = parameters->GetParameters("");
    const int form = step.variant % 4;
    if (form == 1)
        document.clear();
    else if (form == 2)
        document.resize(document.size() / 2);
    const bool accepted = parameters->SetParameters("", document);
    if (accepted && (form == 1 || form == 2))
        fault("SetParameters accepted a broken document");
}

void SequenceRun::releaseCommunication(Slot& slot) {
    // A close this call is nested in may have let the communication go already.
    if (!slot.open || !slot.communicationSet || !m_frame->CommunicationSet(slot.tag))
        return;
    const int before = slot.preparedNotices;
    const int generation = slot.generation;
    const bool released = m_frame->ReleaseCommunication(slot.tag);
    // A close run meanwhile ended the instance: nothing is left to judge.
    if (!slot.open || slot.generation != generation)
        return;
    if (slot.preparedNotices == before)
        fault("PrepareToReleaseCommunication [" + slot.tag + "] never completed (no OnPreparedToReleaseCommunication)");
    if (!released) {
        fault("ReleaseCommunication [" + slot.tag + "] refused after the frame waited for it");
        return;
    }
    slot.communicationSet = false;
    letGoOfChannels(slot);
}

void SequenceRun::close(Slot& slot, bool save) {
    if (!slot.open)
        return;
    const int before = slot.preparedNotices;
    // A close this call is nested in may have let the communication go already.
    const bool wasSet = slot.communicationSet && m_frame->CommunicationSet(slot.tag);
    const int generation = slot.generation;
    const int64_t startMs = now();
    bool closed = m_frame->CloseDtm(slot.tag, save);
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
    if (wasSet && slot.preparedNotices == before)
        fault("the close of [" + slot.tag + "] found no OnPreparedToReleaseCommunication");
    slot.open = false;
    slot.communicationSet = false;
    slot.saved = slot.saved || save;
    slot.armed.clear();
    letGoOfChannels(slot);
}

void SequenceRun::letGoOfChannels(Slot& slot) {
    for (const auto& channel : slot.channels)
        channel->letGo();
    slot.channel.reset();
}

void SequenceRun::device(Slot& slot, int variant) {
    const int next = slot.device->faultRequests() + 1;
    switch (variant) {
    case 1: slot.device->addFault(HartFault::responseCode(kNotImplemented)); break;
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
    default:
        slot.device->clearFaults();
        if (slot.channel)
            slot.channel->clearFaults();
        break;
    }
}

void SequenceRun::check() {
    for (auto& [invokeId, request] : m_requests) {
        const Kind end = endOf(request.call);
        int ends = 0;
        int others = 0;
        for (const auto& [kind, count] : request.notices) {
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
    for (const auto& slot : m_slots)
        for (const auto& channel : slot.channels)
            if (channel->callsAfterLetGo() > 0)
                fault("[" + slot.tag + "] called a channel it had let go: " + channel->firstCallAfterLetGo());
}

CallSequence SequenceRun::shorten(const CallSequence& sequence) {
    CallSequence shortest = sequence;
    if (play(shortest).held())
        return shortest;
    for (std::size_t chunk = std::max<std::size_t>(1, shortest.steps.size() / 2); chunk >= 1; chunk /= 2) {
        bool removed = true;
        while (removed) {
            removed = false;
            for (std::size_t start = 0; start + chunk <= shortest.steps.size(); ) {
                CallSequence candidate = shortest;
                candidate.steps.erase(candidate.steps.begin() + static_cast<std::ptrdiff_t>(start),
                                      candidate.steps.begin() + static_cast<std::ptrdiff_t>(start + chunk));
                if (!play(candidate).held()) {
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
