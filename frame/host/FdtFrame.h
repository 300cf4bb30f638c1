#pragma once

#include "com/Object.h"
#include "fdt/IFdtActiveX.h"
#include "fdt/IFdtBulkData.h"
#include "fdt/IFdtContainer.h"
#include "fdt/IFdtDialog.h"
#include "fdt/ISingleDataAccessResponse.h"
#include "frame/channel/ParentChannel.h"
#include "frame/host/InstanceStore.h"
#include "frame/host/UserInformation.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/UserMessageSink.h"

#include <filesystem>
#include <iosfwd>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

namespace fdt {
class IDtm;
class IDtmOnlineParameter;
class IFdtCommunication;
} // namespace fdt

namespace frame {

// The stand-in FDT frame of one user session over a project folder: it creates DTM objects by
// ProgID, hands them their environment, their persisted data set (or a new one) and the user
// information, keeps each instance's property bag in the project folder, answers the DTM's
// container and bulk-data calls, records and prints every notice, and releases the DTM objects
// in FDT order. Frames that share a lock table are the clients of one project: they lock the
// data set of a tag against each other and pass changed data sets on.
//
// Create it with std::make_shared (the DTMs get it as their container). The frame owns the DTM
// objects and the parent channels it hands them; a DTM refers to the frame only weakly.
//
// A call into a DTM may pump the message loop, and a call run meanwhile may close (or close
// and reopen) the same tag. So no reference into the instance table is kept across a call into
// a DTM or a wait: what is needed afterwards is held by value, and the instance is looked up
// again by tag and DTM object (stillOpen).
class FdtFrame : public com::Object,
                 public fdt::IFdtContainer,
                 public fdt::IFdtDialog,
                 public fdt::IFdtBulkData,
                 public fdt::ISingleDataAccessResponse,
                 public fdt::IFdtActiveX,
                 public plinth::UserMessageSink,
                 public plinth::AuditTrailSink {
public:
    // How long CloseDtm waits for a DTM to prepare the release of its communication.
    static constexpr long kReleaseWaitMs = 5000;
    // How long UploadDataSet and DownloadDataSet wait for the DTM's report at most.
    static constexpr int64_t kOnlineActionWaitMs = 120000;

    FdtFrame(std::filesystem::path projectFolder, UserInformation user, std::ostream& out,
             std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>());
    ~FdtFrame() override;

    const UserInformation& user() const { return m_user; }
    const std::filesystem::path& projectFolder() const { return m_store.projectFolder(); }
    const InstanceStore& store() const { return m_store; }

    // Creates the DTM of the ProgID for the tag, calls Environment, loads its persisted
    // property bag (or calls InitNew with the device type when the project has none: without
    // one, the first device type of the DTM's information) and Config with the user
    // information. Raises com::Error when a step fails or the tag is open.
    std::shared_ptr<com::Object> OpenDtm(const std::string& progId, const std::string& systemTag,
                                         const std::string& deviceType = {});
    // The open DTM of the tag; nothing when none is open.
    std::shared_ptr<com::Object> Dtm(const std::string& systemTag) const;
    // Hands the parent channel to the DTM; the frame keeps it while the DTM uses it. A refused
    // channel changes nothing.
    bool SetCommunication(const std::string& systemTag, std::shared_ptr<fdt::IFdtCommunication> communication);
    // Whether the open DTM of the tag holds a parent channel the frame handed it.
    bool CommunicationSet(const std::string& systemTag) const;
    // Hands the DTM a parent channel in front of the device, as SetCommunication does; the
    // channel (for its record and faults), or nothing when the DTM refused it.
    std::shared_ptr<ParentChannel> SetDeviceCommunication(const std::string& systemTag,
                                                          std::shared_ptr<HartDevice> device,
                                                          ParentChannel::Options options = {});
    // Lets the DTM's communication go as a frame does before it takes the channel away:
    // PrepareToReleaseCommunication, a wait (pumping) for the DTM's notice, ReleaseCommunication.
    // Whether the DTM let it go; false when it was not set or the instance closed meanwhile.
    bool ReleaseCommunication(const std::string& systemTag);
    // Stores the DTM's property bag in the project folder; raises com::Error on failure. A data set
    // that holds nothing but what the device gives at every read refuses nothing: when it cannot
    // be stored, the frame is told so once (a notice, no error).
    void SaveDtm(const std::string& systemTag);
    // Whether the last save of the tag's data set was refused (and none landed since).
    bool unsaved(const std::string& systemTag) const;
    // Whether the notice tells a refused save of a data set: the user must read it, whatever else
    // a quiet stretch of the frame's notices leaves out. Every refusal is told so once; the same
    // refusal of the same changes again is not told twice.
    static bool tellsRefusedSave(std::string_view notice);
    // Whether the notice tells that a data set without a user's work could not be stored: told
    // once, and the user's to read as a refusal is.
    static bool tellsUnstoredValues(std::string_view notice);
    // Saves (when asked), releases the communication when it was set, then PrepareToRelease;
    // False when the save failed or the DTM refuses its release: it stays open either way. A
    // close of the same tag nested in this one's wait does the rest; this one then reports nothing.
    bool CloseDtm(const std::string& systemTag, bool save = true);

    // The DTM's data set (its parameter document); raises com::Error when the DTM has none to give.
    std::string GetParameters(const std::string& systemTag);
    // The DTM's documentation of one of its functions (GetDocumentation with the function-call
    // document), as the DTM gives it: empty when it gives none.
    std::string Documentation(const std::string& systemTag, long functionId);
    // Changes one text variable of the DTM's data set, as a frame's editor does: the data set
    // read, the value replaced, the document handed back with SetParameters. False when the
    // data set has no such text variable or the DTM refused the document (a notice says which).
    bool SetParameterText(const std::string& systemTag, const std::string& name, const std::string& text);
    // Hands the DTM a whole parameter document with SetParameters, as a frame that copies one
    // DTM's data set to another does. False when the DTM refused it (a notice says so).
    bool SetParameters(const std::string& systemTag, const std::string& document);

    // Asks the DTM to read its data set from the device (UploadRequest) or to write it into the
    // device (DownloadRequest) under an invoke id of the frame's, and waits, pumping, until the
    // DTM reports the action finished or the wait ran out. The success the DTM reported;
    // nothing when it refused the request or did not report in time (a notice says which).
    std::optional<bool> UploadDataSet(const std::string& systemTag, int64_t waitMs = kOnlineActionWaitMs);
    std::optional<bool> DownloadDataSet(const std::string& systemTag, int64_t waitMs = kOnlineActionWaitMs);
    // Asks the DTM to compare its data set with the device; the compare result's status flag
    // (fdt::CompareResult), or nothing when the DTM answered no result (a notice says why).
    std::optional<int32_t> CompareOnline(const std::string& systemTag);
    // What a DTM reported finished under the invoke id; nothing while it has not. The reports
    // of the last kNoticeLimit invoke ids are kept.
    std::optional<bool> finished(const std::string& invokeId) const;

    // The frame keeps the last kNoticeLimit notices, so a session of weeks does not grow.
    static constexpr std::size_t kNoticeLimit = 1000;
    using NoticeList = std::deque<std::string>;
    // The last kNoticeLimit notices the DTMs sent, as printed.
    const NoticeList& notices() const { return m_notices; }
    // How many notices were sent in all, those no longer kept included.
    uint64_t noticed() const { return m_noticed; }
    // The position in notices() of the first notice sent after noticed() read mark; 0 when some
    // of those are no longer kept.
    std::size_t keptSince(uint64_t mark) const;
    // The audit-trail documents written so far.
    const std::vector<std::string>& auditTrail() const { return m_auditTrail; }

    // --- IFdtContainer ---
    std::string GetXmlSchemaPath() override;
    bool LockDataSet(const std::string& systemTag) override;
    bool UnlockDataSet(const std::string& systemTag) override;
    bool SaveRequest(const std::string& systemTag) override;
    void OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) override;
    void OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) override;
    void OnOnlineStateChanged(const std::string& systemTag, long onlineState) override;
    void OnFunctionChanged(const std::string& systemTag) override;
    void OnUploadFinished(const std::string& invokeId, bool success) override;
    void OnDownloadFinished(const std::string& invokeId, bool success) override;
    void OnInvokedFunctionFinished(const std::string& invokeId, bool success) override;
    void OnPreparedToReleaseCommunication(const std::string& systemTag) override;
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) override;

    // --- IFdtDialog: the message is recorded and printed as a notice; the user answers "OK" ---
    std::string UserDialog(const std::string& systemTag, const std::string& userMessage) override;
    // Every user-message document a DTM asked the frame to show.
    const std::vector<std::string>& userDialogs() const { return m_userDialogs; }

    // --- IFdtBulkData: the project folder, and one folder per instance inside it ---
    std::string GetProjectRelatedPath(const std::string& systemTag) override;
    std::string GetInstanceRelatedPath(const std::string& systemTag) override;

    // --- ISingleDataAccessResponse ---
    void OnReadResponse(const std::string& invokeId, const std::string& itemList) override;
    void OnWriteResponse(const std::string& invokeId, const std::string& itemList) override;

    // --- pages (FdtFrame_Pages.cpp) ---
    // Opens the page of the DTM's function: the function-call document, the ProgID the DTM names
    // for it, the page created by that ProgID and its Init. The page's invoke id; empty when the
    // DTM names no page, no class has the ProgID or Init answers False (a notice says which;
    // the page is dropped).
    std::string OpenPage(const std::string& systemTag, long functionId);
    // Asks the DTM to carry out a function that opens no page of its own (InvokeFunctionRequest
    // with its function-call document), and pumps until the DTM reported it finished or waitMs
    // ran out. The invoke id of the page the DTM had the frame open meanwhile (function 150 opens
    // the configuration or the online parameterization page); empty when it opened none.
    std::string InvokeFunction(const std::string& systemTag, long functionId, int64_t waitMs = kOnlineActionWaitMs);
    // The same for a page class named directly.
    std::string OpenPageAs(const std::string& systemTag, const std::string& progId, long functionId = 0);
    // The open page of the invoke id; nothing when none is open.
    std::shared_ptr<com::Object> Page(const std::string& invokeId) const;
    // PrepareToRelease, then the page is dropped; one that refused (or raised) stays open, with a
    // notice. False when it refused, raised or was not open.
    bool ClosePage(const std::string& invokeId);
    // True once the page was closed; nothing while it is open or was never opened.
    std::optional<bool> pageClosed(const std::string& invokeId) const;
    // Whether a page of the tag is open.
    bool hasPagesOf(const std::string& systemTag) const;

    // --- IFdtActiveX: a DTM asks to open a page of a function, or a page asks to be closed;
    //     the close is carried out once the page's call returned ---
    bool OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) override;
    bool CloseActiveXControlRequest(const std::string& invokeId) override;

    // --- UserMessageSink: printed; a question gets the answer of its first button unless an
    //     answer was given for it ---
    long OnUserMessage(const plinth::UserMessage& message) override;
    // The answer (a message box button, ui::MessageBox::kYes ...) to the next question, once.
    void answerNextQuestion(long answer) { m_answers.push_back(answer); }

    // --- AuditTrailSink ---
    bool AuditTrailBegin(const std::string& systemTag) override;
    void AuditTrailWrite(const std::string& systemTag, const std::string& document) override;
    void AuditTrailEnd(const std::string& systemTag, bool success) override;

private:
    struct Instance {
        std::string progId;
        std::shared_ptr<com::Object> dtm;
        std::shared_ptr<fdt::IFdtCommunication> channel; // handed to the DTM, which holds it weakly
        plinth::DataSetLockTable::ClientId client = 0;
        bool communicationSet = false;
        bool preparedToRelease = false;
        // The notice of the last save that failed; cleared by one that landed.
        std::string unsavedNotice;
        // The refusals told since the last save that landed: each is told once.
        std::unordered_set<std::string> toldRefusals;
        // The notice of a data set without a user's work that could not be stored, told once as the
        // DTM closes, when no refusal was told since the last save that landed.
        std::string notStoredNotice;
    };
    // The open instance of the tag; raises when there is none. Not to be kept across a call
    // into a DTM.
    Instance& instance(const std::string& systemTag);
    // The instance of the tag while it still holds this DTM object; nothing once it was closed.
    Instance* stillOpen(const std::string& systemTag, const std::shared_ptr<com::Object>& dtm);
    // Takes the DTM's instance out of the table and the project's lock table; false when it
    // was gone already.
    bool forget(const std::string& systemTag, const std::shared_ptr<com::Object>& dtm);
    void notice(std::string line);
    // The release calls in FDT order, waiting up to releaseWaitMs for the DTM to prepare the
    // release of its communication; stops early when a nested close finished the instance.
    void release(const std::string& systemTag, const std::shared_ptr<com::Object>& dtm,
                 int64_t releaseWaitMs = kReleaseWaitMs);
    // Asks the open instance's DTM to let its communication go, waits (pumping) until it is
    // prepared or waitMs ran out, and releases it. False when a call run meanwhile closed
    // the instance.
    bool releaseCommunication(const std::string& systemTag, const std::shared_ptr<com::Object>& object,
                              fdt::IDtm& dtm, int64_t waitMs);
    using OnlineRequest = bool (fdt::IDtmOnlineParameter::*)(const std::string& invokeId,
                                                             const std::string& parameterPath);
    std::optional<bool> runOnlineAction(const std::string& systemTag, const std::string& action,
                                        OnlineRequest request, int64_t waitMs);
    void noteFinished(const std::string& invokeId, bool success);
    std::string nextInvokeId();
    std::string openPage(const std::string& systemTag, const std::string& progId, const std::string& functionCall);
    // Closes every page of the tag; false when one refused its release.
    bool closePagesOf(const std::string& systemTag);

    struct PageEntry {
        std::string systemTag;
        std::string progId;
        std::shared_ptr<com::Object> page;
    };
    // The page table and its index by tag change together.
    void keepPage(const std::string& invokeId, PageEntry entry);
    void dropPage(const std::string& invokeId);

    UserInformation m_user;
    InstanceStore m_store;
    std::ostream& m_out;
    std::shared_ptr<plinth::DataSetLockTable> m_locks;
    std::map<std::string, Instance> m_instances;
    NoticeList m_notices;
    uint64_t m_noticed = 0;
    std::vector<std::string> m_userDialogs;
    std::vector<std::string> m_auditTrail;
    // The online actions' reports by invoke id, and the last invoke id the frame gave out.
    std::map<std::string, bool> m_finished;
    std::deque<std::string> m_finishedOrder;
    long m_lastInvokeId = 0;
    // The open pages by invoke id, and what the release of each closed one answered.
    std::map<std::string, PageEntry> m_pages;
    // The invoke ids of the open pages of each tag: a DTM's close finds its own pages without
    // looking at every other DTM's.
    std::map<std::string, std::set<std::string>> m_pagesOfTag;
    std::map<std::string, bool> m_closedPages;
    // The page the last request of a DTM to open a function opened (empty when it opened none).
    std::string m_requestedPage;
    std::deque<long> m_answers;
};

} // namespace frame
