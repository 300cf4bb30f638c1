#pragma once
// The DTM's function catalogue. It answers the frame's request for the functions of a device
// instance with one of three function documents (offline, online, empty: by the operation phase
// the frame names or by the DTM state), carries out the functions that open no page (download
// 108, upload 109, and 150, which opens the configuration or the online parameterization page),
// maps each function id to the ProgID of its page, keeps the user the frame reported at
// start-up, and makes the project and instance folders of the DTM.
//
// Ownership: Main owns it. It refers to Main, to the kernel (its message handler) and to the
// frame's bulk data weakly, holds the kernel's schema cache, resource server and user-message
// service, and owns the function document its builders reuse.

#include "com/Object.h"
#include "plinth/IDtmCustomizedFunctions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace com {
class Error;
}

namespace fdt {
class FunctionDocument;
class FunctionEntry;
class FunctionGroup;
class IFdtBulkData;
} // namespace fdt

namespace plinth {
class IDtmCustomizedParameter;
class PlinthDtmMain;
class PlinthDtmMessageHandler;
class ResourceServer;
} // namespace plinth

namespace ScreenPlan {
class CXML_Application;
}

namespace PandevDtm {

class Main;
class ParameterListManager;
class ParameterManager;

// The user levels as the catalogue keeps them (DTMUserLevel counts the same way; the FDT user
// level is one more). "operator" is a C++ keyword, hence the trailing underscore.
struct FunctionManagerUserLevel {
    enum : long { observer = 0, operator_ = 1, maintenance = 2, planningEngineer = 3 };
};

class FunctionManager : public com::Object, public plinth::IDtmCustomizedFunctions {
public:
    // Whether an invoked function's download or upload runs under the invoke id: its end is told
    // by the function's finished notice.
    bool RunsRequest(const std::string& invokeId) const { return m_bRequestPending && m_sPendingInvokeId == invokeId; }
    static constexpr const char* ProgId = "PandevDtm.FunctionManager";
    static constexpr const char* ClassId = "{1070A36C-FDB0-4C8B-86C0-F7F366B2409D}";

    // The functions without a page of their own.
    static constexpr long kDownload = 108;
    static constexpr long kUpload = 109;
    static constexpr long kParameterize = 150;

    FunctionManager();
    ~FunctionManager() override;
    FunctionManager(const FunctionManager&) = delete;
    FunctionManager& operator=(const FunctionManager&) = delete;

    // The owning DTM object, held weakly (it owns this object).
    void MainDtm(const std::shared_ptr<Main>& main) { m_mainDtm = main; }
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }

    // --- IDtmCustomizedFunctions ---
    // Takes the kernel's services and the user information; a failure leaves the catalogue
    // uninitialized, and then it hands out only the empty list.
    void InitFunctions(const std::string& systemTag, const std::string& userParameter,
                       std::shared_ptr<plinth::UserMessageService> userMessageService,
                       std::shared_ptr<xml::SchemaCache> schemaCache) override;
    // The function document due: by the operation phase document, or by the DTM state when the
    // text is no such document. Each list is built once and kept until ResetFunctions.
    std::string GetFunctions(const std::string& operationPhase) override;
    // The ProgID of the page of the function id; "PandevControls.UserInterface" (the designed
    // screens) for every id without a page of its own.
    std::string ActiveXProgIdForId(long functionId) override;
    std::string GetErrorMessage() override { return m_sErrorText; }
    // Reports functions changed when the DTM state makes another list due.
    void StateChanged() override;
    // Carries out 108, 109 and 150; False for any other id. While a download or upload started
    // here is pending, everything but 150 is refused.
    bool InvokeFunctionRequest(const std::string& invokeId, long functionId) override;

    // The parameter manager reports the end of a download or upload sequence.
    void InvokeFunctionRequestFinished(bool result);

    // --- _FunctionManager ---
    virtual bool Administrator() { return m_bAdministrator; }
    virtual bool OEMService() { return m_bOEMService; }
    // FunctionManagerUserLevel.
    virtual long userLevel() { return m_userLevel; }
    virtual std::string UserName() { return m_sUserName; }
    virtual std::string ProjectName() { return m_sProjectName; }
    // The folder of the device types' definition files: the frame's project folder (the
    // component's folder when the frame offers none or a relative one) followed by "\DTM\HART",
    // created when missing. Built on the first get and kept; a failed build is shown to the user
    // and answers the empty text, so the next get tries again.
    virtual std::string ProjectRelatedPath();
    // The frame's folder of the instance, or "<component's folder>\DTM\HART\<tag>" (created when
    // missing) when the frame offers none. Built on the first get and kept for every tag.
    virtual std::string InstanceRelatedPath(const std::string& p_sSystemTag);
    // Forgets the built lists, so the next GetFunctions builds them again, and tells the frame.
    virtual void ResetFunctions();
    // The resource text of the level; empty for a value outside 0 to 3.
    virtual std::string TextForUserLevel(long userLevel);

    bool initialized() const { return m_bInitialized; }
    const std::string& systemTag() const { return m_sSystemTag; }

    // The project related path below a base folder: base and "\DTM\HART" ("DTM\HART" when the
    // base ends with "\").
    static std::string ProjectPathBelow(std::string_view base);

private:
    // Which list was handed out last.
    enum ListState : int32_t { kNoList = 0, kEmptyList = 1, kOnlineList = 2, kOfflineList = 3 };
    using Fill = std::function<void(fdt::FunctionGroup&)>;

    // --- services (a missing one raises 91) ---
    std::shared_ptr<Main> requireMain() const;
    std::shared_ptr<plinth::PlinthDtmMain> kernel() const;
    std::shared_ptr<plinth::PlinthDtmMessageHandler> messageHandler() const;
    std::shared_ptr<plinth::IDtmCustomizedParameter> customizedParameter() const;
    std::shared_ptr<ParameterManager> parameterManager() const;
    std::shared_ptr<ParameterListManager> offlineVariables() const;
    // The resource text of the number; empty without a resource server.
    std::string resourceText(long number) const;
    // The text goes to the frame as an error message when a message handler is set.
    void reportError(const std::string& text) const;
    void traceFailure(std::string_view operation, const com::Error& failure) const;

    // --- lists ---
    ListState listDueForState() const;
    ListState listDueForPhase(int32_t operationPhase) const;
    // The kept text of the list, built first when it is empty.
    std::string listText(ListState list);
    std::string BuildOfflineFunctions();
    std::string BuildOnlineFunctions();
    std::string BuildEmptyFunctions();
    // A new root group (with the catalogue's texts when withTexts) in the function document,
    // filled and written. On a failure: resource text 1051 reported, and the empty list
    // (emptyOnFailure) or nothing answered.
    std::string buildList(std::string_view builder, bool withTexts, bool emptyOnFailure, const Fill& fill);
    // The designed screens of the device type for the operating mode (1 offline, 2 online) that
    // the user's level admits, as function entries of a new group.
    std::shared_ptr<fdt::FunctionGroup> GenericFunctions(int32_t mode);
    std::shared_ptr<fdt::FunctionGroup> EditorFunctions();
    void appendDesignedScreens(fdt::FunctionGroup& root, int32_t mode);
    // The value of ZEB_DOCUMENT_LINK.
    std::string documentLink() const;
    std::shared_ptr<fdt::FunctionEntry> functionEntry(long functionId) const;
    std::shared_ptr<fdt::FunctionEntry> designedScreenEntry(const ScreenPlan::CXML_Application& application) const;
    std::shared_ptr<fdt::FunctionGroup> subGroup(long name, long label, long descriptor) const;
    void addStandardFunction(fdt::FunctionGroup& root, long functionId) const;
    void addDocument(fdt::FunctionGroup& root, const std::string& link) const;

    // --- requests ---
    bool carryOut(const std::string& invokeId, long functionId);
    // Download or upload through the parameter manager, pending until it reports the end.
    bool startSequence(const std::string& invokeId, long functionId);
    bool openParameterization(const std::string& invokeId);

    // --- user and paths ---
    void EvaluateUserInformation(const std::string& userParameter);
    std::string GetProjectRelatedPath();
    std::string GetInstanceRelatedPath(const std::string& systemTag);
    // True for a path without a drive (an absolute path here), which the frame's relative
    // project paths are.
    bool CheckForRelativePath(const std::string& path) const;
    // A DTM of this thread reset its functions (its editor saved a device type file) and the
    // screen descriptions file the kept lists came from changed since it was last looked at:
    // tells the user once for each new state of it (the state the file is in now).
    void screenFileMayHaveChanged(const std::string& state);
    // The kept lists came from the file, read in that state: from now on a change of the file
    // finds this catalogue by the file.
    void builtFromScreenFile(const std::string& file, const std::string& state);
    // The kept lists are gone (or the catalogue is): no change of the file concerns it any more.
    void leaveScreenFile();
    // Looks once at each screen descriptions file that lists of this thread's DTMs came from,
    // and tells the catalogues built from each file that changed since it was last looked at.
    static void tellReadersOfChangedScreenFiles();
    // Path, size and modification time as one text; empty when the file cannot be examined.
    static std::string fileState(const std::string& file);
    // Shows the message through a message service of its own, released right after.
    void showToUser(const std::string& message) const;

    std::weak_ptr<Main> m_mainDtm;
    std::string m_sSystemTag;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::weak_ptr<plinth::PlinthDtmMessageHandler> m_objMessageHandler; // the kernel
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourcePath;
    std::weak_ptr<fdt::IFdtBulkData> m_objBulkData; // the frame's
    std::string m_sErrorText;
    std::shared_ptr<fdt::FunctionDocument> m_objFunctionDocument;
    std::string m_sEmptyList;
    std::string m_sOnlineList;
    std::string m_sOfflineList;
    ListState m_listState = kNoList;
    bool m_bInitialized = false;
    // The screen descriptions file the kept lists were built from, and its state then (path, size
    // and modification time); empty while no list came from one. The state the user was last told
    // it changed to.
    std::string m_screenFile;
    std::string m_screenFileState;
    std::string m_screenStateTold;
    // The thread's table of the catalogues by the screen descriptions file they built from, and
    // this catalogue's key in it; held while m_screenFile is set.
    struct ScreenFileReaders;
    std::shared_ptr<ScreenFileReaders> m_screenFileReaders;
    uint64_t m_screenFileReaderKey = 0;
    bool m_bRequestPending = false;
    std::string m_sPendingInvokeId;

    bool m_bAdministrator = false;
    bool m_bOEMService = false;
    std::string m_sProjectName;
    std::string m_sUserName;
    long m_userLevel = FunctionManagerUserLevel::observer;
    std::string m_sProjectRelatedPath;
    std::string m_sInstanceRelatedPath;
};

} // namespace PandevDtm
