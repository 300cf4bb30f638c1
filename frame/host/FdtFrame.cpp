/*
 * Plays the frame's part for a set of DTMs, one instance for each system tag: it creates or loads
 * them, gives them communication, runs online actions, saves their data sets and takes their
 * callbacks. The instances in m_instances are the state nearly all of it shares, and what happens
 * is told as one-line notices, printed and kept in a limited list. A DTM may call back into the
 * frame, and waits run the message loop, so an instance can be gone when a call returns; code
 * after such a call finds it again by tag and object. Closing goes in a fixed order: pages, save,
 * communication, DTM, then the entry and its place in the lock table.
 */
#include "frame/host/FdtFrame.h"

#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmInformation.h"
#include "fdt/IDtmOnlineDiagnosis.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/IFdtEvents.h"
#include "fdt/OnlineCompareDocument.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "plinth/IPersistPropertyBag.h"
#include "plinth/PropertyBag.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace frame {

namespace {

constexpr const char* kFdtFrameSource = "FdtFrame";
// What a refused save's notice says after its lead "Error [<tag>]: ".
constexpr std::string_view kNotSavedText = "the data set could not be saved: ";
// What the notice of unstored device values says after its lead "Notice [<tag>]: ".
// tellsUnstoredValues knows the notice by this text, so writer and reader must share the constant.
constexpr std::string_view kNotStoredText =
    "the values the device gave in this run were not stored; no value a user gave was lost: ";

std::string flag(bool b) {
    return com::CStr(com::Variant(b));
}

// A notice is one line: each run of line breaks in a message's text becomes one blank.
std::string oneLine(std::string_view text) {
    std::string line;
    bool broken = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            broken = true;
            continue;
        }
        // The blank is added when the next character comes, not at the break itself, so breaks at
        // the start or end leave none and a blank already there is not doubled: "a\r\n\nb" becomes
        // "a b".
        if (broken && !line.empty() && line.back() != ' ')
            line += ' ';
        broken = false;
        line += c;
    }
    return line;
}

// Raises for an object that is no DTM and for a null one, so callers can use the result unchecked.
std::shared_ptr<fdt::IDtm> asDtm(const std::shared_ptr<com::Object>& object) {
    auto dtm = std::dynamic_pointer_cast<fdt::IDtm>(object);
    if (!dtm)
        com::raise(com::err::TypeMismatch, kFdtFrameSource, "The object is no DTM");
    return dtm;
}

// The device type a frame offers a new instance when it names none: the first one of the DTM's
// information, as a device-type document. Nothing when the DTM tells of none.
std::string firstDeviceType(const std::shared_ptr<com::Object>& object) {
    const auto dtm = std::dynamic_pointer_cast<fdt::IDtmInformation>(object);
    std::shared_ptr<fdt::DtmInformation> information;
    if (!dtm || !fdt::DtmInformationConverter().Read(dtm->GetInformation(""), information))
        return {};
    // Empty containers are passed over. Item counts from 1, so Item(1) is the first type of the
    // first container that has one.
    for (const auto& container : *information->DeviceTypeContainers()) {
        if (container->DeviceTypes()->Count() == 0)
            continue;
        auto document = std::make_shared<fdt::DeviceTypeDocument>();
        document->setDtmDeviceType(container->DeviceTypes()->Item(1));
        std::string text;
        fdt::DeviceTypeConverter().Write(document, text);
        return text;
    }
    return {};
}

std::shared_ptr<fdt::IDtmParameter> parametersOf(const std::shared_ptr<com::Object>& object) {
    auto parameters = std::dynamic_pointer_cast<fdt::IDtmParameter>(object);
    if (!parameters)
        com::raise(com::err::TypeMismatch, kFdtFrameSource, "The DTM has no parameters");
    return parameters;
}

constexpr const char* kTagVariable = "TAG";

// The text variable of that name in the data set; nothing when there is none.
std::shared_ptr<fdt::StringData> textOf(const fdt::DtmParameterDocument& document, const std::string& name) {
    const auto device = document.DtmParameter();
    const auto variables = device ? device->Variables() : nullptr;
    if (!variables)
        return nullptr;
    for (const auto& variable : *variables->DtmVariables()) {
        if (variable->name() != name)
            continue;
        // The first variable of that name decides: when it holds no value or no text, the search
        // ends with nothing.
        const auto variant = variable->Value() ? variable->Value()->XML_Variant() : nullptr;
        return variant ? variant->StringData() : nullptr;
    }
    return nullptr;
}

} // namespace

// OpenDtm and forget use the lock table without a check, so it must not be null.
FdtFrame::FdtFrame(std::filesystem::path projectFolder, UserInformation user, std::ostream& out,
                   std::shared_ptr<plinth::DataSetLockTable> locks)
    : m_user(std::move(user)), m_store(std::move(projectFolder)), m_out(out), m_locks(std::move(locks)) {}

FdtFrame::~FdtFrame() {
    // DTMs still open are released in FDT order; what they did not save is not stored here.
    // Their notices can no longer reach a frame that is ending, so none is waited for.
    while (!m_instances.empty()) {
        // Tag and DTM are copied because forget erases the entry they come from. The copy of the
        // DTM also keeps the object alive through its release.
        const std::string systemTag = m_instances.begin()->first;
        const auto dtm = m_instances.begin()->second.dtm;
        com::resumeNext([&] { closePagesOf(systemTag); });
        // Errors are swallowed, since a destructor must not throw, and forget then removes the
        // entry whatever the DTM answered; without that the loop would not end.
        com::resumeNext([&] { release(systemTag, dtm, 0); });
        forget(systemTag, dtm);
    }
}

void FdtFrame::notice(std::string line) {
    m_out << line << '\n';
    // m_noticed counts each notice ever made, while m_notices holds the latest ones up to the
    // limit. keptSince needs both to place a mark.
    ++m_noticed;
    m_notices.push_back(std::move(line));
    if (m_notices.size() > kNoticeLimit)
        m_notices.pop_front();
}

// Gives the index in m_notices of the first notice made after the mark. With 1000 made and the
// last 200 kept, mark 950 gives 200 - 50 = 150. Mark 700 gives 0, as the notices right after it
// have dropped out, and a mark beyond 1000 is cut to 1000 and gives 200, the end of the list.
std::size_t FdtFrame::keptSince(uint64_t mark) const {
    const uint64_t since = m_noticed - std::min(mark, m_noticed);
    return since >= m_notices.size() ? 0 : m_notices.size() - static_cast<std::size_t>(since);
}

// Raises when no DTM is open for the tag. The reference ends with the entry, so callers copy what
// they need before they call the DTM.
FdtFrame::Instance& FdtFrame::instance(const std::string& systemTag) {
    auto it = m_instances.find(systemTag);
    if (it == m_instances.end())
        com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "No DTM is open for [" + systemTag + "]");
    return it->second;
}

// The tag alone is not enough: during a call the instance may have been closed and another DTM
// opened under the same tag. The caller's own pointer to the object keeps its address from being
// used again, which makes the comparison reliable.
FdtFrame::Instance* FdtFrame::stillOpen(const std::string& systemTag, const std::shared_ptr<com::Object>& dtm) {
    auto it = m_instances.find(systemTag);
    return it != m_instances.end() && it->second.dtm == dtm ? &it->second : nullptr;
}

// Removes the entry only if it still belongs to this DTM and tells whether this call did it, so a
// close is reported once. The lock client is copied first, because the erase ends the iterator.
bool FdtFrame::forget(const std::string& systemTag, const std::shared_ptr<com::Object>& dtm) {
    auto it = m_instances.find(systemTag);
    if (it == m_instances.end() || it->second.dtm != dtm)
        return false;
    const auto client = it->second.client;
    m_instances.erase(it);
    m_locks->Leave(client);
    return true;
}

std::shared_ptr<com::Object> FdtFrame::Dtm(const std::string& systemTag) const {
    auto it = m_instances.find(systemTag);
    return it == m_instances.end() ? nullptr : it->second.dtm;
}

bool FdtFrame::CommunicationSet(const std::string& systemTag) const {
    auto it = m_instances.find(systemTag);
    return it != m_instances.end() && it->second.communicationSet;
}

// --- DTM instances ---

std::shared_ptr<com::Object> FdtFrame::OpenDtm(const std::string& progId, const std::string& systemTag,
                                               const std::string& deviceType) {
    if (m_instances.count(systemTag))
        com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "A DTM is open for [" + systemTag + "] already");
    std::string storedProgId;
    // A data set stored by another program id is refused before any object is created. One stored
    // without a program id is accepted.
    const auto bag = m_store.load(systemTag, &storedProgId);
    if (bag && !storedProgId.empty() && storedProgId != progId)
        com::raise(com::err::InvalidProcedureCall, kFdtFrameSource,
                   "[" + systemTag + "] was saved by " + storedProgId + ", not by " + progId);

    auto object = com::ClassRegistry::instance().create(progId);
    auto dtm = asDtm(object);
    Instance entry{progId, object, nullptr, 0, false, false, {}, {}, {}};
    entry.client = m_locks->Join(systemTag, m_user.userName, std::dynamic_pointer_cast<fdt::IFdtEvents>(object));
    // The entry is registered before the DTM is started, because the DTM may call the frame from
    // within Environment, InitNew or Config, and callbacks such as LockDataSet answer false for an
    // unknown tag.
    m_instances.emplace(systemTag, entry);
    const auto failure = com::trap([&] {
        // shared_from_this needs the frame itself to be owned by a shared_ptr.
        auto self = std::static_pointer_cast<FdtFrame>(shared_from_this());
        if (!dtm->Environment(systemTag, self))
            com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "Environment refused for [" + systemTag + "]");
        // A saved instance is loaded and a new one initialised, never both, so deviceType has no
        // effect when the store holds a data set. Config follows in either case.
        if (bag) {
            auto persist = std::dynamic_pointer_cast<plinth::IPersistPropertyBag>(object);
            if (!persist)
                com::raise(com::err::TypeMismatch, kFdtFrameSource, progId + " cannot load a saved instance");
            persist->ReadProperties(*bag);
        } else if (!dtm->InitNew(deviceType.empty() ? firstDeviceType(object) : deviceType)) {
            com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "InitNew refused for [" + systemTag + "]");
        }
        dtm->Config(m_user.document());
    });
    // A DTM that failed to start is still asked to prepare its release, whose own errors are
    // ignored. Forgetting it frees the tag for another try, and the caller gets the first error,
    // not one from this clean-up.
    if (failure) {
        com::resumeNext([&] { dtm->PrepareToRelease(); });
        forget(systemTag, object);
        throw *failure;
    }
    notice("Opened [" + systemTag + "] " + progId + (bag ? " (saved data set)" : " (new data set)"));
    return object;
}

bool FdtFrame::SetCommunication(const std::string& systemTag, std::shared_ptr<fdt::IFdtCommunication> communication) {
    // The copy keeps the DTM alive should its instance be closed while the call runs.
    const auto dtm = instance(systemTag).dtm;
    if (!asDtm(dtm)->SetCommunication(communication))
        return false;
    if (Instance* entry = stillOpen(systemTag, dtm)) {
        entry->channel = std::move(communication);
        entry->communicationSet = true;
    }
    return true;
}

std::shared_ptr<ParentChannel> FdtFrame::SetDeviceCommunication(const std::string& systemTag,
                                                                std::shared_ptr<HartDevice> device,
                                                                ParentChannel::Options options) {
    auto channel = std::make_shared<ParentChannel>(std::move(device), options);
    // Null means that the DTM refused the channel.
    return SetCommunication(systemTag, channel) ? channel : nullptr;
}

void FdtFrame::SaveDtm(const std::string& systemTag) {
    // The reference serves for these copies alone; it is not used once the DTM runs, since the
    // entry may go away meanwhile.
    const Instance& entry = instance(systemTag);
    const std::string progId = entry.progId;
    const std::shared_ptr<com::Object> persistObject = entry.dtm;
    auto persist = std::dynamic_pointer_cast<plinth::IPersistPropertyBag>(persistObject);
    if (!persist)
        com::raise(com::err::TypeMismatch, kFdtFrameSource, progId + " cannot be saved");
    plinth::PropertyBag bag;
    persist->WriteProperties(bag);
    // The names are handed over as a function, so the DTM is asked for them when the store calls
    // it, after WriteProperties has filled the bag.
    const std::string notStored = m_store.save(systemTag, progId, bag, [&persist] {
        const auto given = persist->DeviceGivenNames();
        const auto read = persist->DeviceReadNames();
        InstanceStore::DeviceValues values{{given.begin(), given.end()}, {read.begin(), read.end()}, std::nullopt};
        // A DTM without such a list leaves work at nullopt, which differs from an empty set: that
        // one says that no work is held.
        if (const auto work = persist->WorkNames())
            values.work.emplace(work->begin(), work->end());
        return values;
    });
    // The save ends in one of three ways: an empty text when the data set was stored, a text with
    // the reason when the device's values were left out, or an error, which passes on to the
    // caller.
    if (notStored.empty()) {
        // The file holds the data set now: no word of an earlier save's is true any more.
        if (Instance* open = stillOpen(systemTag, persistObject))
            open->notStoredNotice.clear();
        return;
    }
    // Nothing of the user's is lost, so nothing is refused; the user hears once, as the DTM closes,
    // that the device's values of this run stay unstored, and why: a later save may still land, or
    // be refused with the user's work, and then that is the run's word.
    std::string line = "Notice [" + systemTag + "]: " + std::string(kNotStoredText) + notStored;
    Instance* open = stillOpen(systemTag, persistObject);
    // No CloseDtm will tell it any more when the instance went away during the save, so the notice
    // is given at once.
    if (!open) {
        notice(std::move(line));
        return;
    }
    // Once a refusal named what was lost, no word may say that nothing was.
    if (open->toldRefusals.empty())
        open->notStoredNotice = std::move(line);
}

// Asks the DTM to prepare, waits for its report, then releases. False means that the instance was
// closed on the way. A DTM that refuses still gives true and is seen by communicationSet staying
// true. The instance must be open on entry, as the first line uses it unchecked.
bool FdtFrame::releaseCommunication(const std::string& systemTag, const std::shared_ptr<com::Object>& object,
                                    fdt::IDtm& dtm, int64_t waitMs) {
    // Reset before the request: the DTM may report from within PrepareToReleaseCommunication, and
    // a later reset would wipe out that report.
    stillOpen(systemTag, object)->preparedToRelease = false;
    dtm.PrepareToReleaseCommunication();
    os::MessageLoop::current().waitUntil(
        [&] {
            // A closed instance ends the wait as well; its report could no longer be noted.
            const Instance* waiting = stillOpen(systemTag, object);
            return !waiting || waiting->preparedToRelease;
        },
        waitMs);
    if (!stillOpen(systemTag, object))
        return false;
    // Also reached when the wait ran out without a report; the DTM's answer then decides.
    const bool released = dtm.ReleaseCommunication();
    Instance* entry = stillOpen(systemTag, object);
    if (!entry)
        return false;
    // After a refusal the channel is kept with the flag, since the DTM still holds its
    // communication.
    entry->communicationSet = !released;
    if (released)
        entry->channel.reset();
    return true;
}

bool FdtFrame::ReleaseCommunication(const std::string& systemTag) {
    const auto dtm = instance(systemTag).dtm;
    // False stands for no communication set, an instance closed meanwhile or a DTM that refused;
    // an unknown tag raises.
    if (!instance(systemTag).communicationSet || !releaseCommunication(systemTag, dtm, *asDtm(dtm), kReleaseWaitMs))
        return false;
    const Instance* entry = stillOpen(systemTag, dtm);
    return entry && !entry->communicationSet;
}

void FdtFrame::release(const std::string& systemTag, const std::shared_ptr<com::Object>& object,
                       int64_t releaseWaitMs) {
    auto dtm = asDtm(object);
    const Instance* entry = stillOpen(systemTag, object);
    // Returns quietly when the instance is gone, as nothing is left to release. A DTM that refused
    // to release its communication is still asked to prepare its release.
    if (!entry || (entry->communicationSet && !releaseCommunication(systemTag, object, *dtm, releaseWaitMs)))
        return;
    if (!dtm->PrepareToRelease())
        com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "PrepareToRelease refused");
}

bool FdtFrame::CloseDtm(const std::string& systemTag, bool save) {
    auto dtm = instance(systemTag).dtm;
    // Pages go before their DTM; a page that refuses its release keeps its DTM open with it.
    if (!closePagesOf(systemTag) && hasPagesOf(systemTag)) {
        notice("Error [" + systemTag + "]: the DTM stays open with its page that refused its release");
        return false;
    }
    // A DTM whose data set could not be stored stays open, so its changes are not lost.
    if (save && !SaveRequest(systemTag))
        return false;
    if (!com::resumeNext([&] { release(systemTag, dtm); })) {
        notice("Error [" + systemTag + "]: the DTM refused its release");
        return false;
    }
    // The pending notice is copied before forget erases the entry that holds it. The entry may
    // already be gone, closed by another call while the release waited.
    const Instance* closing = stillOpen(systemTag, dtm);
    std::string notStored = closing ? closing->notStoredNotice : std::string();
    // False when another call closed the instance first. The closing notices are then left out
    // here, but the answer is still true because the DTM is closed.
    const bool closedHere = forget(systemTag, dtm);
    dtm.reset(); // the DTM object goes before the frame reports it closed
    if (closedHere && !notStored.empty())
        notice(std::move(notStored));
    if (closedHere)
        notice("Closed [" + systemTag + "]");
    return true;
}

// --- the data set ---

std::string FdtFrame::GetParameters(const std::string& systemTag) {
    std::string parameters = parametersOf(instance(systemTag).dtm)->GetParameters("");
    if (parameters.empty())
        com::raise(com::err::InvalidProcedureCall, kFdtFrameSource, "The DTM of [" + systemTag + "] gave no data set");
    return parameters;
}

// Changes one text by reading the whole document, setting the variable and handing the whole
// document back. Each false comes with a notice that says why; a DTM without parameters or without
// a data set raises instead.
bool FdtFrame::SetParameterText(const std::string& systemTag, const std::string& name, const std::string& text) {
    const auto parameters = parametersOf(instance(systemTag).dtm);
    std::shared_ptr<fdt::DtmParameterDocument> document;
    fdt::DtmParameterConverter converter;
    if (!converter.Read(GetParameters(systemTag), document)) {
        notice("Set [" + systemTag + "] " + name + ": the data set cannot be read: " + converter.errorString());
        return false;
    }
    const auto value = textOf(*document, name);
    if (!value) {
        notice("Set [" + systemTag + "] " + name + ": the data set has no text variable of that name");
        return false;
    }
    value->setText(text);
    // The DTM takes the device part's tag over its TAG variable: a tag set in the variable alone
    // would be undone by the document that carries it.
    if (name == kTagVariable)
        document->DtmParameter()->setTag(text);
    std::string changed;
    if (!converter.Write(document, changed) || !parameters->SetParameters("", changed)) {
        notice("Set [" + systemTag + "] " + name + ": refused");
        return false;
    }
    notice("Set [" + systemTag + "] " + name + " = \"" + text + "\"");
    return true;
}

bool FdtFrame::SetParameters(const std::string& systemTag, const std::string& document) {
    const bool taken = parametersOf(instance(systemTag).dtm)->SetParameters("", document);
    notice("SetParameters [" + systemTag + "]: " + (taken ? "taken" : "refused"));
    return taken;
}

// --- online actions ---

std::optional<bool> FdtFrame::UploadDataSet(const std::string& systemTag, int64_t waitMs) {
    // The member pointer picks the request, so upload and download share one path of asking,
    // waiting and reporting.
    return runOnlineAction(systemTag, "Upload", &fdt::IDtmOnlineParameter::UploadRequest, waitMs);
}

std::optional<bool> FdtFrame::DownloadDataSet(const std::string& systemTag, int64_t waitMs) {
    return runOnlineAction(systemTag, "Download", &fdt::IDtmOnlineParameter::DownloadRequest, waitMs);
}

// An empty result means that the request was refused or not reported in time; true or false is the
// outcome the DTM reported.
std::optional<bool> FdtFrame::runOnlineAction(const std::string& systemTag, const std::string& action,
                                              OnlineRequest request, int64_t waitMs) {
    const auto online = std::dynamic_pointer_cast<fdt::IDtmOnlineParameter>(instance(systemTag).dtm);
    if (!online)
        com::raise(com::err::TypeMismatch, kFdtFrameSource, "The DTM of [" + systemTag + "] has no online parameters");
    const std::string invokeId = nextInvokeId();
    if (!((*online).*request)(invokeId, "")) {
        notice(action + " refused [" + systemTag + "]");
        return std::nullopt;
    }
    // The report is looked up by invoke id, so one that came during the request itself is found at
    // once. One that comes after the time limit is still recorded and can be had from finished
    // with the id named in the notice.
    const auto reported = [&] { return finished(invokeId).has_value(); };
    if (!os::MessageLoop::current().waitUntil(reported, waitMs)) {
        notice(action + " " + invokeId + " [" + systemTag + "]: no report within " + std::to_string(waitMs) + " ms");
        return std::nullopt;
    }
    return finished(invokeId);
}

// The result is the status flag as the DTM gave it. An unreadable answer, a communication error
// and a missing result each give a notice and nothing.
std::optional<int32_t> FdtFrame::CompareOnline(const std::string& systemTag) {
    const auto diagnosis = std::dynamic_pointer_cast<fdt::IDtmOnlineDiagnosis>(instance(systemTag).dtm);
    if (!diagnosis)
        com::raise(com::err::TypeMismatch, kFdtFrameSource, "The DTM of [" + systemTag + "] cannot compare online");
    const std::string answer = diagnosis->Compare();
    std::shared_ptr<fdt::OnlineCompareDocument> document;
    fdt::OnlineCompareConverter converter;
    if (!converter.Read(answer, document)) {
        notice("Compare [" + systemTag + "]: no result: " + (answer.empty() ? "empty answer" : converter.errorString()));
        return std::nullopt;
    }
    // Looked at before the result, so a document that carries both counts as failed.
    if (const auto error = document->CommunicationError()) {
        notice("Compare [" + systemTag + "]: communication error " + std::to_string(error->errorCode()) +
               (error->description().empty() ? "" : ": " + error->description()));
        return std::nullopt;
    }
    if (!document->CompareResult()) {
        notice("Compare [" + systemTag + "]: no result");
        return std::nullopt;
    }
    const int32_t result = document->CompareResult()->statusFlag();
    notice("Compare result [" + systemTag + "]: " + std::to_string(result));
    return result;
}

// Nothing means not reported, or reported so long ago that noteFinished has dropped it.
std::optional<bool> FdtFrame::finished(const std::string& invokeId) const {
    const auto it = m_finished.find(invokeId);
    return it == m_finished.end() ? std::nullopt : std::optional<bool>(it->second);
}

void FdtFrame::noteFinished(const std::string& invokeId, bool success) {
    // An id reported again takes the new outcome but no second place in the order; with two
    // places, the older one would drop the outcome too early.
    if (!m_finished.insert_or_assign(invokeId, success).second)
        return;
    m_finishedOrder.push_back(invokeId);
    // At most one entry was added, so dropping the oldest one restores the limit. Map and order
    // must lose the same id.
    if (m_finishedOrder.size() > kNoticeLimit) {
        m_finished.erase(m_finishedOrder.front());
        m_finishedOrder.pop_front();
    }
}

// --- container ---

std::string FdtFrame::GetXmlSchemaPath() {
    return os::nativePath(os::programFolder() + "\\..\\XML").string();
}

// An unknown tag gives false rather than an error, unlike the calls that go through instance.
bool FdtFrame::LockDataSet(const std::string& systemTag) {
    auto it = m_instances.find(systemTag);
    return it != m_instances.end() && m_locks->Lock(it->second.client);
}

bool FdtFrame::UnlockDataSet(const std::string& systemTag) {
    auto it = m_instances.find(systemTag);
    if (it == m_instances.end())
        return false;
    m_locks->Unlock(it->second.client);
    // True says that the tag is open, not that a lock was held.
    return true;
}

// Turns an error of SaveDtm into a notice and false, so a page or CloseDtm can go on with its DTM
// open. It looks the instance up after the save because the save may have seen it closed.
bool FdtFrame::SaveRequest(const std::string& systemTag) {
    const auto failure = com::trap([&] { SaveDtm(systemTag); });
    const auto it = m_instances.find(systemTag);
    if (!failure) {
        if (it != m_instances.end()) {
            // A stored data set ends the unsaved state and forgets the refusals told so far, so
            // the same refusal after a later change is told again.
            it->second.unsavedNotice.clear();
            it->second.toldRefusals.clear();
        }
        return true;
    }
    std::string line = "Error [" + systemTag + "]: " + std::string(kNotSavedText) + failure->description();
    // The refusal names what was not kept; the same refusal of the same changes again (the close
    // after the page's own save, or a later save once a download made a change the device's again)
    // tells the user nothing new.
    if (it == m_instances.end()) {
        // Without an entry there is nowhere to remember the refusal, so it is told each time.
        notice(line);
        return false;
    }
    // insert tells whether the line is new, so an equal refusal stays silent until a save
    // succeeds.
    if (it->second.toldRefusals.insert(line).second)
        notice(line);
    // The refusal is the run's word on what it kept: no notice may say that nothing was lost.
    it->second.notStoredNotice.clear();
    // Set even when the line was not told again: unsaved goes by this text and not by the notices.
    it->second.unsavedNotice = std::move(line);
    return false;
}

bool FdtFrame::unsaved(const std::string& systemTag) const {
    const auto it = m_instances.find(systemTag);
    return it != m_instances.end() && !it->second.unsavedNotice.empty();
}

// OnErrorMessage writes the same lead, so the text behind it decides. In "Error [T1]: the data set
// could not be saved: ..." the "]: " stands at 9 and the compared text starts at 12.
bool FdtFrame::tellsRefusedSave(std::string_view notice) {
    if (!notice.starts_with("Error ["))
        return false;
    const auto lead = notice.find("]: ");
    return lead != std::string_view::npos && notice.substr(lead + 3).starts_with(kNotSavedText);
}

bool FdtFrame::tellsUnstoredValues(std::string_view notice) {
    if (!notice.starts_with("Notice ["))
        return false;
    const auto lead = notice.find("]: ");
    return lead != std::string_view::npos && notice.substr(lead + 3).starts_with(kNotStoredText);
}

void FdtFrame::OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) {
    notice("Error [" + systemTag + "]: " + errorMessage);
}

// Waits for no one: the message is recorded and noted, and the answer is "OK" whatever was asked.
std::string FdtFrame::UserDialog(const std::string& systemTag, const std::string& userMessage) {
    m_userDialogs.push_back(userMessage);
    notice("Dialog [" + systemTag + "]: " + userMessage);
    return "OK";
}

void FdtFrame::OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) {
    // A bar hidden at a percentage (an action's last step) still tells how far it got.
    const std::string shown = title + " " + std::to_string(percentage) + " %";
    // Shown, "Upload" at 40 reads "Upload 40 %". Hidden at 0 it reads "hidden", hidden at 100
    // "hidden at Upload 100 %". Without a title the text already begins with a blank, so " at"
    // goes without its own and gives "hidden at 100 %".
    if (show)
        notice("Progress [" + systemTag + "]: " + shown);
    else
        notice("Progress [" + systemTag + "]: hidden" +
               (percentage == 0 ? std::string() : (title.empty() ? " at" : " at ") + shown));
}

void FdtFrame::OnOnlineStateChanged(const std::string& systemTag, long onlineState) {
    notice("Online state [" + systemTag + "]: " + std::to_string(onlineState));
}

void FdtFrame::OnFunctionChanged(const std::string& systemTag) {
    notice("Functions changed [" + systemTag + "]");
}

void FdtFrame::OnUploadFinished(const std::string& invokeId, bool success) {
    notice("Upload finished " + invokeId + ": " + flag(success));
    // This record is what the wait in runOnlineAction looks for; the notice alone would not end
    // it.
    noteFinished(invokeId, success);
}

void FdtFrame::OnDownloadFinished(const std::string& invokeId, bool success) {
    notice("Download finished " + invokeId + ": " + flag(success));
    noteFinished(invokeId, success);
}

void FdtFrame::OnInvokedFunctionFinished(const std::string& invokeId, bool success) {
    notice("Function finished " + invokeId + ": " + flag(success));
    // Functions share one record with uploads and downloads, so their invoke ids must differ from
    // those as well.
    noteFinished(invokeId, success);
}

void FdtFrame::OnPreparedToReleaseCommunication(const std::string& systemTag) {
    auto it = m_instances.find(systemTag);
    // Ends the wait in releaseCommunication. A report for an unknown tag is noted but changes
    // nothing.
    if (it != m_instances.end())
        it->second.preparedToRelease = true;
    notice("Prepared to release communication [" + systemTag + "]");
}

void FdtFrame::OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) {
    notice("Data set changed [" + systemTag + "]");
    auto it = m_instances.find(systemTag);
    if (it != m_instances.end())
        m_locks->TellParameterChanged(it->second.client, parameterDocument);
}

// --- bulk data ---

std::string FdtFrame::GetProjectRelatedPath(const std::string&) {
    // The folder is the same for each tag and is created before its path is given out, so the DTM
    // can write there at once.
    os::createFolderChain(m_store.projectFolder());
    return m_store.projectFolder().string();
}

std::string FdtFrame::GetInstanceRelatedPath(const std::string& systemTag) {
    // Each instance has its own folder below the project's, named by the encoded tag and not by
    // the tag itself.
    const auto folder = m_store.projectFolder() / InstanceStore::encode(systemTag);
    os::createFolderChain(folder);
    return folder.string();
}

// --- single data access ---

void FdtFrame::OnReadResponse(const std::string& invokeId, const std::string& itemList) {
    notice("Read response " + invokeId + ": " + itemList);
}

void FdtFrame::OnWriteResponse(const std::string& invokeId, const std::string& itemList) {
    notice("Write response " + invokeId + ": " + itemList);
}

// --- pages ---

// --- user messages ---

long FdtFrame::OnUserMessage(const plinth::UserMessage& message) {
    // Nothing waits for a person: the default answer for the buttons stands unless a prepared one
    // is there.
    long answer = plinth::UserMessageService::DefaultAnswer(message.buttons);
    // Only questions use up a prepared answer, so m_answers must follow the order of the questions
    // and messages in between do not shift it.
    if (message.kind == plinth::UserMessage::Kind::Question && !m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // A message without a title shows none.
    std::string line =
        (message.caption.empty() ? "Message: " : "Message [" + message.caption + "]: ") + oneLine(message.text);
    // The answer is shown for questions alone; for other messages the default is returned without
    // a word.
    if (message.kind == plinth::UserMessage::Kind::Question)
        line += " -> " + std::to_string(answer);
    notice(std::move(line));
    return answer;
}

// --- audit trail ---

bool FdtFrame::AuditTrailBegin(const std::string&) {
    return true;
}

void FdtFrame::AuditTrailWrite(const std::string& systemTag, const std::string& document) {
    // Kept besides the notice, because the list of notices drops its oldest entries.
    m_auditTrail.push_back(document);
    notice("Audit trail [" + systemTag + "]: " + document);
}

// Nothing is left to do here, as each document was recorded when it was written.
void FdtFrame::AuditTrailEnd(const std::string&, bool) {}

} // namespace frame
