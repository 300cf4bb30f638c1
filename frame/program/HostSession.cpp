/*
 * Runs one DTM in a frame against a simulated HART device, from opening to release, and prints the
 * outcome step by step. open has to come first, because it creates the frame, the device and the
 * channel the other methods work on. The frame and the methods write what they have to tell into
 * m_notices; printStep prints it under a heading and empties it, so a text belongs to the next
 * printStep after it. The waiting methods look at the channel and the DTM's request queues to tell
 * when its work has ended.
 */
#include "frame/program/HostSession.h"

#include "com/Error.h"
#include "core/dtm/FunctionPages.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/PandevTools.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "plinth/ResourceServer.h"
#include "fdt/CompareResult.h"
#include "fdt/IDtmImportExport.h"
#include "fdt/MemoryStream.h"
#include "frame/channel/ParentChannel.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/DtmReport.h"
#include "frame/host/FdtFrame.h"
#include "frame/host/UserInformation.h"
#include "frame/program/WriteItem.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "fdt/IFdtEvents.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "os/MessageLoop.h"
#include "os/ReplacedFiles.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "ScreenPlan/CXMLLoad.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <iostream>
#include <sstream>
#include <string_view>

namespace frame {

namespace {

// The DTM's trace lines reach the debugger output behind a lead; other debugger lines (the
// construction steps, the live-object counts) are no trace.
constexpr std::string_view kTraceLead = "QZ: \t";
// Where in the project folder the DTM looks for the files of its device types.
constexpr std::string_view kDeviceFilesFolder = "DTM/HART";

} // namespace

HostSession::HostSession(const HostJob& job) : HostSession(job, std::cout) {}

// The project folder is settled here, before open. m_trace exists only when the job asks for a
// trace, and its presence is what printStep tests.
HostSession::HostSession(const HostJob& job, std::ostream& out)
    : m_job(job), m_out(out), m_project(ProjectFolder::forRun(job.project)) {
    if (m_job.trace)
        m_trace.emplace();
}

HostSession::~HostSession() = default;

void HostSession::open() {
    // Done first, so that a file that is no screen description is refused before a DTM has been
    // opened.
    checkScreenFile();
    const auto deviceFiles = m_project.path() / kDeviceFilesFolder;
    for (const std::string& file : m_job.addFiles) {
        os::createFolderChain(deviceFiles);
        const std::filesystem::path from(file);
        // Only the file name is kept: "a/b/x.txt" arrives as "DTM/HART/x.txt" in the project
        // folder.
        os::copyFile(from, deviceFiles / from.filename(), true);
    }
    UserInformation user;
    user.userLevel = m_job.userLevel;
    user.userName = "pandev";
    user.projectName = "Pandev";
    // The frame is given m_notices, so its reports come out with the step during which they were
    // made.
    m_frame = std::make_shared<FdtFrame>(m_project.path(), user, m_notices);
    // The libraries' message boxes reach the frame, which prints them.
    plinth::UserMessageService::processWide()->SetSink(m_frame);
    m_frame->OpenDtm(PandevDtm::Main::ProgId, kSystemTag);
    printStep("open: create, Environment, InitNew, Config");

    m_device = std::make_shared<SimulatedHartDevice>(
        m_job.profile.empty() ? SimulatedHartProfile{} : SimulatedHartProfileFile::load(m_job.profile));
    const auto channel = m_frame->SetDeviceCommunication(kSystemTag, m_device, {.wireDelay = m_job.wireDelay});
    m_channel = channel;
    if (!channel)
        com::raise(com::err::InvalidProcedureCall, "pandev-frame", "the DTM refused the parent channel");
    // The fault acts on the device and the channel, so it can be applied only now that both exist;
    // no upload has run yet.
    if (m_job.fault)
        m_job.fault->applyTo(*m_device, *channel);
    const auto& profile = m_device->profile();
    m_notices << "Channel [" << kSystemTag << "]: simulated HART " << profile.revision << " device \""
              << profile.tag << "\"" << (m_job.fault ? " with the fault " + std::string(m_job.fault->name()) : "")
              << '\n';
    printStep("SetCommunication");
}

void HostSession::checkScreenFile() const {
    if (m_job.screenFile.empty())
        return;
    // Checked apart from the load, so that an unreadable file is reported with its own reason and
    // not as "no screen file".
    os::requireReadable(m_job.screenFile);
    // The file is loaded only as a test and the result is dropped. A load that succeeds without
    // yielding a device is refused too.
    ScreenPlan::CXMLLoad loader;
    std::shared_ptr<ScreenPlan::CXML_Device> device;
    if (!loader.Load(m_job.screenFile, device) || !device)
        com::raise(com::err::InvalidProcedureCall, "pandev-frame",
                   m_job.screenFile + " is no screen file: " + loader.errorString());
}

// Needs an open DTM with a device type, because the target name is made from the type's ids and
// major version and from the DTM's language.
void HostSession::copyScreenFile() {
    if (m_job.screenFile.empty())
        return;
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kSystemTag));
    const auto type = main ? main->DeviceType() : nullptr;
    if (!type)
        com::raise(com::err::ObjectNotSet, "pandev-frame", "the DTM has no device type for the screen file");
    // A type without version information passes an empty text on to MajorVersionNumber.
    const auto version = type->VersionInformation();
    const std::string name = PandevDtm::DeviceXmlFileName(
        type->manufacturerId(), type->deviceTypeId(),
        PandevDtm::MajorVersionNumber(version ? version->version() : std::string()),
        static_cast<int16_t>(main->DtmKernel()->ResourceServer()->LanguageId()), PandevDtm::ScreenDescriptionKind);
    const auto folder = os::nativePath(main->ProjectRelatedPath());
    os::createFolderChain(folder);
    os::copyFile(std::filesystem::path(m_job.screenFile), folder / name, true);
}

// Functions with a page of their own count as offered without asking the DTM. For the others the
// DTM's function list decides, and without a DTM the answer is no.
bool HostSession::offersPage(long functionId) const {
    if (PandevDtm::FunctionPages::HasPageOfItsOwn(functionId))
        return true;
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kSystemTag));
    return main && DtmReport::offersFunction(main->GetFunctions(""), functionId);
}

// A function with a page of its own is never counted here, whatever the DTM's list says of it.
bool HostSession::carriedOutByDtm(long functionId) const {
    if (PandevDtm::FunctionPages::HasPageOfItsOwn(functionId))
        return false;
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kSystemTag));
    return main && DtmReport::carriedOutByDtm(main->GetFunctions(""), functionId);
}

std::string HostSession::documentation(long functionId) const { return m_frame->Documentation(kSystemTag, functionId); }

bool HostSession::printDataSet() {
    // Fetched before the heading is printed, so that notices raised by the fetch stand under it,
    // ahead of the listing.
    const std::string parameters = m_frame->GetParameters(kSystemTag);
    printStep("data set");
    return DtmReport::printDataSet(
        m_out, parameters, [this](std::string_view name, long code) { return m_units.text(name, code); },
        [this](std::string_view value) { return m_units.unitCodeOf(value); });
}

// The same listing as printDataSet, but as a text and without a step: notices raised by the fetch
// wait for the next printStep.
std::string HostSession::dataSetLines() {
    std::ostringstream lines;
    DtmReport::printDataSet(
        lines, m_frame->GetParameters(kSystemTag), [this](std::string_view name, long code) { return m_units.text(name, code); },
        [this](std::string_view value) { return m_units.unitCodeOf(value); });
    return lines.str();
}

bool HostSession::upload() {
    // The count of notices before the action marks where noteFailure starts to look for the
    // reason.
    const uint64_t before = m_frame->noticed();
    // The result has three states: true, false for an action that failed, and nothing for one that
    // did not run to its end. Callers see the last two as false; noteFailure tells them apart.
    const auto uploaded = m_frame->UploadDataSet(kSystemTag);
    noteFailure("Upload", uploaded, before);
    printStep("upload");
    return uploaded.value_or(false);
}

bool HostSession::download() {
    const uint64_t before = m_frame->noticed();
    const auto downloaded = m_frame->DownloadDataSet(kSystemTag);
    noteFailure("Download", downloaded, before);
    printStep("download");
    return downloaded.value_or(false);
}

// Keeps the first failure of the session: once m_verdict is set, later ones leave it alone.
void HostSession::noteFailure(const std::string& action, const std::optional<bool>& result, uint64_t noticedBefore) {
    if (result.value_or(false) || !m_verdict.empty())
        return;
    // The first error is the cause; what the DTM reports after it are its consequences.
    const std::string errorLead = "Error [" + std::string(kSystemTag) + "]: ";
    const auto& notices = m_frame->notices();
    std::string reason;
    // The count taken before the action is turned into an index among the notices still kept. The
    // loop stops at the first error with a text, so "Error [tag]: no answer" during an upload
    // becomes "Upload failed: no answer".
    for (std::size_t i = m_frame->keptSince(noticedBefore); i < notices.size() && reason.empty(); ++i)
        if (notices[i].starts_with(errorLead))
            reason = notices[i].substr(errorLead.size());
    // No error was noted, so the state of the result gives the reason: false means that it ended
    // without one, nothing that it did not end.
    if (reason.empty())
        reason = result ? "the DTM reported no reason" : "the DTM did not run it to its end";
    m_verdict = action + " failed: " + reason;
}

bool HostSession::compare() {
    const auto result = m_frame->CompareOnline(kSystemTag);
    printStep("compare");
    // Only an equal result gives true; any other outcome counts as a difference.
    return result == fdt::CompareResult::kEqual;
}

bool HostSession::setText(const std::string& name, const std::string& text) {
    const bool set = m_frame->SetParameterText(kSystemTag, name, text);
    printStep("SetParameters: " + name);
    return set;
}

void HostSession::writeParameters(const std::string& file) {
    const std::string parameters = m_frame->GetParameters(kSystemTag);
    const auto path = os::nativePath(file);
    // A file the user named: an interrupted run names it among what it saved.
    os::ReplacedFiles::watch(path);
    os::writeFile(path, parameters);
    m_notices << "GetParameters [" << kSystemTag << "]: written to " << file << '\n';
    printStep("GetParameters");
}

namespace {

// The text of a file the main job hands the DTM; nothing, with why on the notices, when it cannot
// be read (beyond 64 MB, for one): the step is refused and the job goes on to release the DTM.
std::optional<std::string> handedText(const std::string& file, std::ostringstream& notices, const std::string& step) {
    // An empty file gives an empty text, which is still handed on. Only a failed read gives
    // nothing.
    std::string text;
    if (const auto failure = com::trap([&] { text = os::readFile(os::nativePath(file)); })) {
        notices << step << " [" << HostSession::kSystemTag << "]: not handed: " << failure->description() << '\n';
        return std::nullopt;
    }
    return text;
}

} // namespace

bool HostSession::setParameters(const std::string& file) {
    const auto text = handedText(file, m_notices, "SetParameters");
    // Without a text the frame is not called. The step is printed all the same and shows why the
    // file was not handed.
    const bool taken = text && m_frame->SetParameters(kSystemTag, *text);
    printStep("SetParameters: " + file);
    return taken;
}

void HostSession::exportDataSet(const std::string& file) {
    const auto porter = std::dynamic_pointer_cast<fdt::IDtmImportExport>(m_frame->Dtm(kSystemTag));
    // The export is gathered in memory and the file is touched only once the DTM has agreed, so a
    // refused export leaves an earlier file as it was.
    auto stream = std::make_shared<fdt::MemoryStream>();
    const bool exported = porter && porter->Export(stream);
    if (exported) {
        const auto& bytes = stream->bytes();
        const auto path = os::nativePath(file);
        // The watch has to come before the write, as in writeParameters.
        os::ReplacedFiles::watch(path);
        os::writeFile(path, std::string(bytes.begin(), bytes.end()));
        m_notices << "Export [" << kSystemTag << "]: written to " << file << '\n';
    } else {
        m_notices << "Export [" << kSystemTag << "]: refused\n";
    }
    printStep("Export");
}

bool HostSession::importDataSet(const std::string& file) {
    const auto text = handedText(file, m_notices, "Import");
    const auto porter = std::dynamic_pointer_cast<fdt::IDtmImportExport>(m_frame->Dtm(kSystemTag));
    bool taken = false;
    // When the file could not be read, handedText has already noted the reason, so no second
    // notice is written.
    if (text && porter) {
        auto stream = std::make_shared<fdt::MemoryStream>(std::vector<std::uint8_t>(text->begin(), text->end()));
        taken = porter->Import(stream);
        m_notices << "Import [" << kSystemTag << "]: " << (taken ? "taken" : "refused") << '\n';
    }
    printStep("Import: " + file);
    return taken;
}

bool HostSession::writeRequest(const std::vector<std::string>& texts) {
    std::vector<WriteItem> items;
    std::string shown;
    // All items are parsed before anything is sent: one bad item raises an error and none of them
    // is written.
    for (const std::string& text : texts) {
        std::string why;
        auto item = WriteItem::parse(text, why);
        if (!item)
            com::raise(com::err::InvalidProcedureCall, "pandev-frame", "--write-request: " + why);
        shown += (shown.empty() ? "" : ", ") + item->shown();
        items.push_back(std::move(*item));
    }
    const auto access = std::dynamic_pointer_cast<dataaccess::IDtmSingleDataAccess>(m_frame->Dtm(kSystemTag));
    // The ids run W1, W2 and so on within the session, so that an answer can be matched to its own
    // request.
    const std::string invokeId = "W" + std::to_string(++m_writeRequests);
    // Both marks are taken before the request goes out, so that neither its wire traffic nor a
    // quick answer is missed.
    const uint64_t mark = requestMark();
    const uint64_t before = m_frame->noticed();
    const bool accepted = access && access->WriteRequest(invokeId, "pandev-frame", WriteItem::itemListText(items));
    m_notices << "WriteRequest [" << kSystemTag << "] " << invokeId << ": " << shown << ": "
              << (accepted ? "accepted" : "refused") << '\n';
    // The answer comes later, once the DTM has written (or failed to write) the items.
    const std::string answerLead = "Write response " + invokeId + ": ";
    std::optional<std::string> answer;
    // The test also fetches the answer: it leaves the text after the lead in answer, and that is
    // what the code below the wait uses.
    const auto answered = [&] {
        const auto& notices = m_frame->notices();
        for (std::size_t i = m_frame->keptSince(before); i < notices.size(); ++i)
            if (notices[i].starts_with(answerLead))
                answer = notices[i].substr(answerLead.size());
        return answer.has_value();
    };
    // A refused request is not waited for. Running out of time is noted but does not end the
    // method.
    if (accepted && !os::MessageLoop::current().waitUntil(answered, FdtFrame::kOnlineActionWaitMs))
        m_notices << "WriteRequest [" << kSystemTag << "] " << invokeId << ": no answer\n";
    // Lets the work that follows the answer finish, so that its requests are in the record before
    // they are printed.
    settle(FdtFrame::kOnlineActionWaitMs);
    // Has to happen before printStep, which prints the notices and empties them.
    if (answer)
        readableWriteResponse(answerLead, *answer);
    printStep("WriteRequest " + invokeId);
    printRequests(mark);
    const auto lines = answer ? WriteItem::answerLines(*answer) : std::nullopt;
    // True needs at least one answer line and none that reports an item as not written. A missing
    // or unreadable answer gives false.
    return lines && !lines->empty() &&
           std::none_of(lines->begin(), lines->end(),
                        [](const std::string& line) { return line.find(": not written: ") != std::string::npos; });
}

// Replaces the raw answer inside the pending notices with one indented line per item. If the
// answer cannot be taken apart or is not found there, the notices stay as they are.
void HostSession::readableWriteResponse(const std::string& lead, const std::string& answer) {
    const auto lines = WriteItem::answerLines(answer);
    std::string text = m_notices.str();
    const auto at = text.find(lead + answer);
    if (!lines || at == std::string::npos)
        return;
    // The lead ends in a blank, which is dropped before the line break: "Write response W1: "
    // becomes "Write response W1:" on a line of its own.
    std::string readable = lead.substr(0, lead.size() - 1) + '\n';
    for (const std::string& item : *lines)
        readable += "  " + item + '\n';
    // The notice ends in its own line break.
    const auto end = at + lead.size() + answer.size();
    // The old line break is replaced too, since the new text brings its own. With at = 10, a lead
    // of 19 and an answer of 30 characters, end is 59: 50 characters go if a break stands there,
    // otherwise 49.
    text.replace(at, end < text.size() && text[end] == '\n' ? end + 1 - at : end - at, readable);
    m_notices.str(text);
    // str sets the write position back to the start, so without this the next notice would
    // overwrite the text.
    m_notices.seekp(0, std::ios::end);
}

bool HostSession::parameterChanged(const std::string& file) {
    const auto text = handedText(file, m_notices, "OnParameterChanged");
    const auto events = std::dynamic_pointer_cast<fdt::IFdtEvents>(m_frame->Dtm(kSystemTag));
    if (text && events) {
        events->OnParameterChanged(kSystemTag, *text);
        m_notices << "OnParameterChanged [" << kSystemTag << "]: handed\n";
    }
    printStep("OnParameterChanged: " + file);
    // Tells whether the document was handed over, not what the DTM made of it.
    return text && events;
}

// To be taken before an action and given to printRequests after it, which then lists the requests
// made in between.
uint64_t HostSession::requestMark() const { return m_channel ? m_channel->recorded() : 0; }

void HostSession::printRequests(uint64_t mark) {
    m_out << "--- requests the device received ---\n";
    if (!m_channel)
        return;
    const auto& record = m_channel->record();
    // The mark counts everything recorded, while the record may hold fewer entries. With a mark of
    // 40 and 45 recorded the last five are shown, or just three if only three are held.
    const uint64_t since = std::min<uint64_t>(m_channel->recorded() - mark, record.size());
    for (auto entry = record.end() - static_cast<std::ptrdiff_t>(since); entry != record.end(); ++entry) {
        // Passes over answers, entries of another kind and those without bytes on the wire. A
        // frame that cannot be read is left out below.
        if (entry->kind != ParentChannel::Request::Transaction || entry->isAnswer || entry->wire.empty())
            continue;
        const auto request = HartFrame::read(entry->wire, HartFrame::kMasterToDevice);
        if (!request)
            continue;
        std::span<const uint8_t> data(request->data);
        std::string command = std::to_string(request->command);
        // Command 31 carries the number of the extended command in its first two bytes.
        if (request->command == 31 && data.size() >= 2) {
            // The high byte comes first: the data bytes 2 and 1 give 2 * 256 + 1 = 513, shown as
            // "31/513". The two bytes are then taken off the data.
            command += "/" + std::to_string(data[0] * 256 + data[1]);
            data = data.subspan(2);
        }
        m_out << command << ":" << (data.empty() ? "" : " ") << HartEncoding::hexText(data, " ") << '\n';
    }
    m_out.flush();
}

bool HostSession::close() {
    const bool closed = m_frame->CloseDtm(kSystemTag, true);
    // Printed whether or not the DTM closed, so that the notices about a refusal are seen before
    // the result is returned.
    printStep("save and release");
    return closed;
}

// Empty when nothing is open, also before open has run. The causes are tried in order: unsaved
// data first, then a page still open, and the bare refusal when neither applies.
std::string HostSession::whyStillOpen() const {
    const std::string tag = "[" + std::string(kSystemTag) + "]";
    if (!m_frame || !m_frame->Dtm(kSystemTag))
        return {};
    if (m_frame->unsaved(kSystemTag))
        return "the data set of " + tag + " was not saved; the DTM stays open with it";
    if (m_frame->hasPagesOf(kSystemTag))
        return "a page of " + tag + " stays open with what it could not save, and the DTM with it";
    return "the DTM of " + tag + " refused its release";
}

// Null when the DTM is gone or its kernel has another kind of manager. The frame itself must
// exist, so open has to have run.
std::shared_ptr<PandevDtm::ParameterManager> HostSession::parameters() const {
    const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(m_frame->Dtm(kSystemTag));
    return main ? std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager())
                : nullptr;
}

// Work is open while the channel owes an answer or one of three queues holds a request: online
// requests, data access requests or the command sequencer. Without a parameter manager the channel
// alone decides.
bool HostSession::busy() const {
    if (m_channel && m_channel->pendingAnswers() > 0)
        return true;
    const auto parameters = this->parameters();
    // A request queued while the answer before it is still being delivered goes out only once
    // that answer is in: the queue is work still open, though nothing is on the wire.
    return parameters &&
           (parameters->onlineRequests().Count() > 0 || parameters->pendingDataAccessRequests()->Count() > 0 ||
            parameters->CommandSequencer()->Requests()->Count() > 0);
}

// True when at least one request is queued and each one is cyclic. Empty queues give false, and so
// does any pending data access request.
bool HostSession::onlyRepeating() const {
    const auto parameters = this->parameters();
    if (!parameters || parameters->pendingDataAccessRequests()->Count() > 0)
        return false;
    bool any = false;
    using Requests = PandevDtm::ParameterManager::RequestCollection;
    // Held in a local so that the plain pointer in the list below stays valid during the loop. The
    // cast gives both pointers the same type, which the braced list needs.
    const std::shared_ptr<Requests> queued = parameters->CommandSequencer()->Requests();
    for (const Requests* requests : {&parameters->onlineRequests(), static_cast<const Requests*>(queued.get())}) {
        if (!requests)
            continue;
        for (const auto& request : *requests) {
            if (!request->cyclic())
                return false;
            any = true;
        }
    }
    return any;
}

// The command of the first cyclic request, looking through the online requests before the
// sequencer's queue; nothing when there is none.
std::optional<int> HostSession::cyclicCommand() const {
    const auto parameters = this->parameters();
    if (!parameters)
        return std::nullopt;
    using Requests = PandevDtm::ParameterManager::RequestCollection;
    const std::shared_ptr<Requests> queued = parameters->CommandSequencer()->Requests();
    for (const Requests* requests : {&parameters->onlineRequests(), static_cast<const Requests*>(queued.get())}) {
        if (!requests)
            continue;
        for (const auto& request : *requests)
            if (request->cyclic())
                return request->commandNumber();
    }
    return std::nullopt;
}

// Waits until no work is open. Cyclic requests would keep busy() true without end, so when only
// those are left it is enough that the device sees one more request. Reaching maxMs ends the wait
// without a report.
void HostSession::settle(int64_t maxMs) {
    auto& loop = os::MessageLoop::current();
    // Handles what is already waiting in the loop before the first look at the queues, since it
    // may start new work.
    loop.doEvents();
    // The request seen by the device when only repeating work was first left; the core sends
    // the next one only after it dealt with the answer before it.
    std::optional<int64_t> repeatingFrom;
    loop.waitUntil(
        [this, &repeatingFrom] {
            if (!busy())
                return true;
            // Other work has turned up, or there is no device to count by: the mark is dropped and
            // taken afresh once only repeating requests are left.
            if (!m_device || !onlyRepeating()) {
                repeatingFrom.reset();
                return false;
            }
            if (!repeatingFrom)
                repeatingFrom = m_device->requestsSeen();
            // With a mark of 12 the wait ends when the count reaches 13.
            return m_device->requestsSeen() > *repeatingFrom;
        },
        maxMs);
}

// Leaving quiet mode prints the messages kept meanwhile, once and under their own heading. A call
// that changes nothing, or one with no messages kept, only sets the flag.
void HostSession::setQuiet(bool quiet) {
    if (m_quiet && !quiet && !m_quietMessages.empty()) {
        m_out << "--- set-up ---\n" << m_quietMessages;
        m_out.flush();
        m_quietMessages.clear();
    }
    m_quiet = quiet;
}

void HostSession::printStep(const std::string& step) {
    if (m_quiet) {
        // In quiet mode no heading is printed, and of the notices only messages and lines about
        // saves or values that were not stored are kept for setQuiet.
        std::istringstream notices(m_notices.str());
        // A refused or unstored save is the user's to read too: told now or never, since the frame says it
        // no second time.
        for (std::string line; std::getline(notices, line);)
            if (line.starts_with("Message") || FdtFrame::tellsRefusedSave(line) || FdtFrame::tellsUnstoredValues(line))
                m_quietMessages += line + '\n';
        if (m_trace)
            m_trace->clear();
        // The notices and the trace are emptied here as well, so that nothing from the set-up
        // appears under the first step printed aloud.
        m_notices.str({});
        return;
    }
    m_out << "--- " << step << " ---\n";
    // The trace comes before the notices. Only lines with the trace lead are printed, and without
    // it.
    if (m_trace)
        for (const std::string& line : m_trace->lines())
            if (line.starts_with(kTraceLead))
                m_out << std::string_view(line).substr(kTraceLead.size()) << '\n';
    m_out << m_notices.str();
    // Each step shows as it ends, also to a reader at the other end of a pipe.
    m_out.flush();
    if (m_trace)
        m_trace->clear();
    m_notices.str({});
}

} // namespace frame
