// Construction, start-up, persistence, the communication and release protocol and destruction
// of the DTM object.
#include "core/dtm/Main.h"

#include "PandevComm/HARTComm.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/TypeManager.h"
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"
#include "fdt/IFdtContainer.h"
#include "fdt/ISingleDataAccessResponse.h"
#include "os/Debugger.h"
#include "plinth/Communication.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"

#include <functional>

namespace PandevDtm {

namespace {

constexpr const char* kMainClassName = "Main";
constexpr long kMainCommunicationSet = 6;

// Counted per thread, from early in construct until the end of the destructor, so an object whose
// creation is still running is included.
thread_local int32_t mainInstanceCount = 0;

// A view of the kernel; a kernel without it cannot serve as this DTM's kernel.
template <class View>
std::shared_ptr<View> viewOf(const std::shared_ptr<plinth::PlinthDtmMain>& kernel) {
    // The cast shares ownership with the kernel pointer, so each view held by Main keeps the whole
    // kernel alive until it is reset.
    auto view = std::dynamic_pointer_cast<View>(kernel);
    if (!view)
        com::raise(com::err::TypeMismatch, kMainClassName, "The kernel lacks an interface of the DTM");
    return view;
}

} // namespace

int32_t Main::MainInstanceCount() { return mainInstanceCount; }

// Construction takes two steps because construct calls shared_from_this, which works only once a
// shared_ptr owns the object. If construct raises, the pointer is dropped here and the destructor
// runs with m_constructed still false.
std::shared_ptr<Main> Main::Create() {
    auto main = std::make_shared<Main>(Token{});
    main->construct();
    return main;
}

Main::Main(Token) {}

std::string Main::entryLine(std::string_view member) const {
    return "HART DTM Main --> " + std::string(member) + " [" + m_systemTag + "] ";
}

std::string Main::exitLine(std::string_view member) const {
    return "HART DTM Main <-- " + std::string(member) + " [" + m_systemTag + "] ";
}

// Each entry is read in a resumeNext of its own, so one that fails keeps its former value and the
// others are still read. The audit trail is read at construction and left alone by later
// refreshes.
void Main::readServiceEntries(bool withAuditTrail) {
    // A missing "Service" entry reads as the version text; it names no service level.
    com::resumeNext([&] {
        const std::string raw = GetServiceEntry("Service", "");
        m_serviceEntryPresent = !raw.empty();
        m_sService = m_serviceEntryPresent ? raw : std::string(DtmVersionText);
    });
    com::resumeNext([&] {
        // Just the first character sets the level: an entry "31" gives level 3, while IsService
        // searches the whole text. If the conversion raises, the previous level stays.
        m_service = static_cast<ServiceType>(com::CInt(com::Variant(m_sService.substr(0, 1))));
    });
    // Without a "TraceFile" entry there is no trace file, as the trace itself reads it: the
    // version default would name a file "5.2.1.0" in whatever folder the frame runs in. The entry
    // names a file in the user's trace folder, the communication trace's beside it.
    com::resumeNext([&] { m_tracefile = TraceFilePath(GetServiceEntry("TraceFile", "")); });
    com::resumeNext([&] { ParseServiceSettings(m_sService, m_tracefile); });
    if (withAuditTrail)
        com::resumeNext([&] { m_auditTrailSupport = com::CDbl(com::Variant(GetServiceEntry("AuditTrail"))) == 1.0; });
}

// Raises when the first communication object is missing or is no HARTComm. Inside construct that
// makes the creation fail; refreshTraceSettings swallows it, because a missing trace must not stop
// the frame from setting or releasing the communication.
void Main::setCommunicationTraceOptions() {
    const bool traceFlag =
        IsServiceEnabled(ServiceType::comSupport) || IsServiceEnabled(ServiceType::performanceSupport);
    if (m_aCommunicationKernels.empty())
        com::raise(com::err::ObjectNotSet, kMainClassName, "No communication object");
    auto comm = std::dynamic_pointer_cast<PandevComm::HARTComm>(m_aCommunicationKernels.front());
    if (!comm)
        com::raise(com::err::ObjectNotSet, kMainClassName, "No HART communication object");
    comm->TraceOptions(traceFlag, m_tracefile);
}

// Runs at the start of SetCommunication and PrepareToReleaseCommunication, so changed service
// entries take effect there without a new DTM object. The entries are read first because the trace
// options are derived from them.
void Main::refreshTraceSettings() {
    readServiceEntries(false);
    com::resumeNext([&] { setCommunicationTraceOptions(); });
}

void Main::construct() {
    auto& registry = com::ClassRegistry::instance();
    auto self = std::static_pointer_cast<Main>(shared_from_this());

    m_id = NextInstanceId();
    // Raised ahead of the creation steps below, because the destructor lowers it on both of its
    // paths, even when one of those steps raised. The MemoryCount line is written near the end
    // instead, and its counterpart is skipped for a half-built object.
    ++mainInstanceCount;
    Trace("++ Main::Class_Initialize ID=" + std::to_string(m_id) +
              " MainInstanceCount=" + std::to_string(mainInstanceCount),
          ServiceType::allSupport);
    os::Debugger::output("Main-->Class_Initialize --> Step 1");
    readServiceEntries(true);

    os::Debugger::output("Main-->Class_Initialize --> Step 2");
    // One kernel object stands behind the views that follow. A view that is missing raises
    // TypeMismatch and ends the creation.
    m_dtmKernel = registry.createAs<plinth::PlinthDtmMain>(plinth::PlinthDtmMain::kProgId);
    m_objDtmControlSupport = viewOf<plinth::DtmControlSupport>(m_dtmKernel);
    m_objDtm = viewOf<fdt::IDtm>(m_dtmKernel);
    m_objDtmInformation = viewOf<fdt::IDtmInformation>(m_dtmKernel);
    m_objDtmOnlineParameter = viewOf<fdt::IDtmOnlineParameter>(m_dtmKernel);
    m_objDtmParameter = viewOf<fdt::IDtmParameter>(m_dtmKernel);
    m_objDtmDiagnosis = viewOf<fdt::IDtmDiagnosis>(m_dtmKernel);
    m_objDtmOnlineDiagnosis = viewOf<fdt::IDtmOnlineDiagnosis>(m_dtmKernel);
    m_objDtmDocumentation = viewOf<fdt::IDtmDocumentation>(m_dtmKernel);
    m_objDtmActiveXInformation = viewOf<fdt::IDtmActiveXInformation>(m_dtmKernel);
    m_objFdtEvents = viewOf<fdt::IFdtEvents>(m_dtmKernel);

    os::Debugger::output("Main-->Class_Initialize --> Step 3");
    // The list holds exactly one element, and the other methods reach it through front(). It has
    // to exist before the trace options can be set on the next line.
    m_aCommunicationKernels.assign(1, registry.createAs<PandevComm::HARTComm>(PandevComm::HARTComm::ClassId));
    setCommunicationTraceOptions();
    m_objCommunicationEvents = std::static_pointer_cast<fdt::IFdtCommunicationEvents>(self);

    os::Debugger::output("Main-->Class_Initialize --> Step 4");
    auto functions = registry.createAs<FunctionManager>(FunctionManager::ProgId);
    auto parameters = registry.createAs<ParameterManager>(ParameterManager::ProgId);
    auto types = registry.createAs<TypeManager>(TypeManager::ProgId);
    // The three managers are given their Main before InitKernel hands them to the kernel, so they
    // already know it when the kernel first sees them.
    functions->MainDtm(self);
    parameters->MainDtm(self);
    types->MainDtm(self);

    os::Debugger::output("Main-->Class_Initialize --> Step 5");
    m_objCustomizedTypes = types;
    m_objCustomizedFunctions = functions;
    m_objCustomizedParameter = parameters;
    // The same manager under two members: m_objCustomizedParameter is what InitKernel receives,
    // m_objParamMgr is what PrepareToRelease stops. Both have to be reset for Main to let go of
    // it.
    m_objParamMgr = parameters;
    m_objSingleDataAccess = registry.createAs<SingleDataAccess>(SingleDataAccess::ProgId);

    TraceAlways("Main-->Class_Initialize --> Step 6");
    m_bCommunicationIsSet = false;

    // The kernel gets weak pointers, so this list does not prolong the life of the communication
    // objects; m_aCommunicationKernels holds the owning ones.
    const std::vector<std::weak_ptr<plinth::Communication>> kernels(m_aCommunicationKernels.begin(),
                                                                    m_aCommunicationKernels.end());
    m_dtmKernel->InitKernel(m_objCustomizedFunctions, m_objCustomizedParameter, m_objCustomizedTypes, kernels, self);

    MemoryCountInitialized(kMainClassName);
    // Set after the last step that builds something, so an error raised in any step above leaves
    // it false and sends the destructor down its short path.
    m_constructed = true;
    TraceAlways("Main-->Class_Initialize --> End");
}

Main::~Main() {
    if (!m_constructed) {
        // Creation failed part way: the frame never got this object, so it leaves no lines.
        --mainInstanceCount;
        return;
    }
    // An exception that leaves a destructor ends the program, so the whole teardown runs inside
    // resumeNext.
    com::resumeNext([&] {
        TraceAlways("MAIN --> Class_Terminate --> SystemTag: " + m_systemTag);
        m_objDtmControlSupport.reset();
        // Has its own resumeNext because a failing Release would otherwise skip all the resets
        // that follow in the outer block.
        if (m_objSingleDataAccess)
            com::resumeNext([&] { m_objSingleDataAccess->Release(); });
        m_objSingleDataAccess.reset();
        m_objDtmInformation.reset();
        m_objDtmOnlineParameter.reset();
        m_objDtmParameter.reset();
        m_objDtmDiagnosis.reset();
        m_objDtmOnlineDiagnosis.reset();
        m_objDtmDocumentation.reset();
        m_objDtmActiveXInformation.reset();
        m_objFdtEvents.reset();
        m_objDtm.reset();
        // m_objDtm and m_dtmKernel are dropped here and not in ReleaseObjects, so they last until
        // the destructor. With the other views already reset, this gives up Main's last hold on
        // the kernel.
        m_dtmKernel.reset();
        if (!m_aCommunicationKernels.empty())
            m_aCommunicationKernels.front().reset();
        MemoryCountTerminated(kMainClassName);
        ReleaseObjects();
    });
    // Stands outside the guarded block so that the count falls even when a teardown step failed,
    // and before the trace line so that the line shows the new number.
    --mainInstanceCount;
    com::resumeNext([&] {
        TraceAlways("MAIN <-- Class_Terminate ID=" + std::to_string(m_id) +
                    " MainInstanceCount=" + std::to_string(mainInstanceCount));
    });
}

// Finds the flag's number anywhere in the entry: "135" answers true for the flags 1, 3 and 5, and
// also for 13 and 35. Without an entry m_sService holds the version text, whose digits would match
// by accident, hence the early false.
bool Main::IsService(ServiceType serviceFlag) const {
    if (!m_serviceEntryPresent)
        return false;
    return m_sService.find(std::to_string(static_cast<int32_t>(serviceFlag))) != std::string::npos;
}

// Asks the kernel and not m_objParamMgr, which ReleaseObjects empties while the kernel stays. The
// answer is null without a kernel or when the kernel's parameter object is of another class, so
// callers have to check it or use requireParameterManager.
std::shared_ptr<ParameterManager> Main::KernelParameterManager() const {
    if (!m_dtmKernel)
        return nullptr;
    return std::dynamic_pointer_cast<ParameterManager>(m_dtmKernel->CustomizedParameter());
}

// The kernel's state is the authority on whether communication is set; m_bCommunicationIsSet is a
// copy that the communication methods refresh by comparing this value with kMainCommunicationSet.
long Main::kernelState() const {
    if (!m_dtmKernel)
        com::raise(com::err::ObjectNotSet, kMainClassName, "The DTM has no kernel");
    return m_dtmKernel->State();
}

std::shared_ptr<ParameterManager> Main::requireParameterManager() const {
    auto manager = KernelParameterManager();
    if (!manager)
        com::raise(com::err::ObjectNotSet, kMainClassName, "The DTM has no parameter manager");
    return manager;
}

// Raises after ReleaseObjects too, since that call empties the member.
std::shared_ptr<FunctionManager> Main::requireFunctionManager() const {
    if (!m_objCustomizedFunctions)
        com::raise(com::err::ObjectNotSet, kMainClassName, "The DTM has no function catalogue");
    return m_objCustomizedFunctions;
}

// --- persistence ---

void Main::ReadProperties(const plinth::PropertyBag& bag) {
    TraceAlways(entryLine("Class_ReadProperties"));
    m_dtmKernel->ReadProperties(bag);
    TraceAlways(exitLine("Class_ReadProperties"));
}

std::vector<std::string> Main::DeviceGivenNames() { return m_dtmKernel->DeviceGivenNames(); }
std::vector<std::string> Main::DeviceReadNames() { return m_dtmKernel->DeviceReadNames(); }
std::optional<std::vector<std::string>> Main::WorkNames() { return m_dtmKernel->WorkNames(); }

void Main::WriteProperties(plinth::PropertyBag& bag) {
    TraceAlways(entryLine("Class_WriteProperties"));
    m_dtmKernel->WriteProperties(bag);
    TraceAlways(exitLine("Class_WriteProperties"));
}

// --- start-up ---

bool Main::Environment(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container) {
    TraceAlways("Main-->IDtm_Environment --> Step 1");
    TraceAlways("HART DTM Main --> IDtm_Environment " + systemTag);
    // Stored before anything else because entryLine, exitLine and the other trace lines print it;
    // until this call they show empty brackets.
    m_systemTag = systemTag;

    std::shared_ptr<fdt::ISingleDataAccessResponse> responder;
    // A container that is gone or does not implement the response interface leaves the responder
    // null, and the start-up goes on with that null.
    com::resumeNext([&] {
        responder = std::dynamic_pointer_cast<fdt::ISingleDataAccessResponse>(container.lock());
        Trace("HART DTM Main : IDtm_Environment [" + m_systemTag + "] Running DTM-Instance " +
                  std::to_string(mainInstanceCount),
              ServiceType::debugSupport);
    });

    TraceAlways("Main-->IDtm_Environment --> Step 2");
    // ReleaseObjects drops this object, so an Environment call after a completed release raises
    // here before the kernel is reached.
    if (!m_objSingleDataAccess)
        com::raise(com::err::ObjectNotSet, kMainClassName, "The DTM has no single-data-access object");
    TraceAlways("Main-->IDtm_Environment --> Step 3");
    // Done before the kernel's Environment so that data access knows its Main and responder by
    // then. The responder had to be taken from the container earlier, because the next call moves
    // the container away.
    m_objSingleDataAccess->Initialize(std::static_pointer_cast<Main>(shared_from_this()), responder);
    TraceAlways("Main-->IDtm_Environment --> Step 4");

    const bool result = m_objDtm->Environment(systemTag, std::move(container));
    TraceAlways("Main-->IDtm_Environment --> Result -->  " + com::CStr(result));
    TraceAlways(exitLine("IDtm_Environment") + com::CStr(result));
    TraceAlways("Main-->IDtm_Environment --> End");
    return result;
}

// --- communication and release ---

bool Main::SetCommunication(std::weak_ptr<fdt::IFdtCommunication> communication) {
    const std::string member = "IDtm_SetCommunication";
    bool result = false;
    bool answered = false;
    // Errors raised inside are turned into the answer false, so none of them reaches the frame
    // from here.
    const auto failure = com::trap([&] {
        TraceAlways("HART DTM Main --> IDtm_SetCommunication Started For  [" + m_systemTag + "] ");
        refreshTraceSettings();
        const std::string id = std::to_string(m_id);
        TraceAlways("HART DTM Main --> IDtm_SetCommunication Step 1.1 ID=" + id + " [" + m_systemTag + "] ");
        TraceAlways("HART DTM Main --> IDtm_SetCommunication Step 1.2 ID=" + id + " [" + m_systemTag +
                    "] m_bCommunicationIsSet -> " + com::CStr(m_bCommunicationIsSet));
        TraceAlways("HART DTM Main --> IDtm_SetCommunication Step 1.3 ID=" + id + " [" + m_systemTag +
                    "] m_bPrepareToReleaseCommunicationInvoked -> " +
                    com::CStr(m_bPrepareToReleaseCommunicationInvoked));

        // Both flags together mean that PrepareToReleaseCommunication was called but the kernel
        // still held its communication when last asked. Without the make-up release the kernel
        // would be given a new communication on top of the old one.
        if (m_bCommunicationIsSet && m_bPrepareToReleaseCommunicationInvoked) {
            // The frame announced a release that did not take effect: make it up first.
            m_objDtm->ReleaseCommunication();
            Trace("HART DTM Main : IDtm_SetCommunication after failed ReleaseCommunication [" + m_systemTag + "] ",
                  ServiceType::debugSupport);
        }
        // Holds for the duration of the kernel call; after the branches the kernel's own state
        // replaces it.
        m_bCommunicationIsSet = true;

        // An expired pointer stands for a frame that passes no communication. The kernel is not
        // called and the answer is false, but the state is still read afterwards, so the flag
        // reflects what the kernel really holds.
        if (communication.expired()) {
            result = false;
            TraceAlways("HART DTM Main <-- IDtm_SetCommunication (pointer = 0)  Step 1.7 [" + m_systemTag + "] " +
                        com::CStr(result));
        } else {
            result = m_objDtm->SetCommunication(std::move(communication));
            answered = true;
            Trace("HART DTM Main <-- IDtm_SetCommunication Step 1.6 [" + m_systemTag + "] " + com::CStr(result),
                  ServiceType::debugSupport);
        }
        m_bCommunicationIsSet = kernelState() == kMainCommunicationSet;
        // A refused communication leaves the announcement pending, so a later call can still make
        // the release up.
        if (result)
            m_bPrepareToReleaseCommunicationInvoked = false;
    });
    if (failure) {
        TraceAlways("HART DTM Main --> IDtm_SetCommunication Failed with Error =" + failure->description());
        Trace("HART DTM Main <-- IDtm_SetCommunication FAILED [" + m_systemTag + "] ", ServiceType::debugSupport);
        // Tells apart where the error came from. If the kernel had already accepted and the state
        // query then raised, answered and result are both true and the communication counts as
        // set, although the frame is told false. An error before the kernel's answer leaves it
        // unset.
        m_bCommunicationIsSet = answered && result;
        return false;
    }
    return result;
}

bool Main::PrepareToReleaseCommunication() {
    const std::string member = "IDtm_PrepareToReleaseCommunication";
    bool b = false;
    const auto failure = com::trap([&] {
        refreshTraceSettings();
        TraceAlways(entryLine(member));
        // Requests the frame makes from inside the notices the release causes are refused.
        m_bPrepareToReleaseCommunicationInvoked = true;
        // Answered True whatever comes: the notice is owed even when the frame lets the
        // communication go (or sets it again) before the release could complete.
        if (const auto kernel = DtmKernel())
            kernel->ReleaseOfCommunicationAnnounced();
        // Raises when the kernel has no parameter manager; the trap then leaves b false and the
        // frame still gets true. The value of b goes into the trace and nowhere else.
        b = requireParameterManager()->InvokeDisconnectIfNeeded();
        TraceAlways(entryLine(member) + "InvokeDisconnectIfNeeded -> " + com::CStr(b));
        Trace(exitLine(member) + com::CStr(b), ServiceType::debugSupport);
        // Set a second time because the frame may call SetCommunication from inside the notices
        // above, and a successful one clears the flag. The announcement has to be pending when
        // this method returns.
        m_bPrepareToReleaseCommunicationInvoked = true;
    });
    if (failure) {
        TraceAlways("HART DTM Main <-- IDtm_PrepareToReleaseCommunication (FAILED)[" + m_systemTag + "] " +
                    com::CStr(b));
    }
    return true;
}

void Main::endActionsForRelease() {
    // An action accepted after the release was announced (the frame set the communication
    // again in between) still ends with its notice before the DTM lets go.
    com::resumeNext([&] {
        if (const auto manager = KernelParameterManager())
            manager->EndActionsForRelease();
    });
}

bool Main::ReleaseCommunication() {
    const std::string member = "IDtm_ReleaseCommunication";
    const auto failure = com::trap([&] {
        TraceAlways(entryLine(member));
        TraceAlways("HART DTM Main --> IDtm_ReleaseCommunication Step 1.1 [" + m_systemTag + "] ");
        // Has to come before the kernel's release, while the actions can still end with their
        // notices.
        endActionsForRelease();
        const bool a = m_objDtm->ReleaseCommunication();
        TraceAlways("HART DTM Main --> IDtm_ReleaseCommunication Step 1.1.1 After firing "
                    "m_objDtm.ReleaseCommunication bResult: " +
                    com::CStr(a));
        // The kernel's answer is merely traced; its state decides whether the release took effect.
        // If it did not, the flag pair stays set and SetCommunication or PrepareToRelease makes
        // the release up.
        m_bCommunicationIsSet = kernelState() == kMainCommunicationSet;
        if (m_bCommunicationIsSet && m_bPrepareToReleaseCommunicationInvoked) {
            // Still set: the announcement stays pending, to be made up later.
            Trace("HART DTM Main: IDtm_ReleaseCommunication [" + m_systemTag + "] " + com::CStr(!m_bCommunicationIsSet),
                  ServiceType::debugSupport);
        } else {
            m_bPrepareToReleaseCommunicationInvoked = false;
        }
        TraceAlways(exitLine(member) + com::CStr(true));
    });
    // An error leaves the flags as they were when it struck, so an announced release stays
    // pending. The frame is told true all the same.
    if (failure) {
        TraceAlways("HART DTM Main <-- IDtm_ReleaseCommunication Error Step  [" + m_systemTag + "] " +
                    " False Error Description" + failure->description());
    }
    return true;
}

bool Main::PrepareToRelease() {
    const std::string member = "IDtm_PrepareToRelease";
    bool result = true;
    const auto failure = com::trap([&] {
        TraceAlways(entryLine(member));
        // Raised before the kernel is asked and taken back only when the kernel refuses; after an
        // error it stays raised.
        m_bReleasing = true;
        m_bCommunicationIsSet = kernelState() == kMainCommunicationSet;
        // Makes up an announced release that did not take effect, because the kernel would refuse
        // PrepareToRelease while its communication is set. Without an announcement the
        // communication is left alone and the refusal goes to the frame.
        if (m_bCommunicationIsSet && m_bPrepareToReleaseCommunicationInvoked) {
            TraceAlways("HART DTM Main 2.1 --> Before m_objDtm.ReleaseCommunication--> IDtm_PrepareToRelease [" +
                        m_systemTag + "]");
            m_objDtm->ReleaseCommunication();
            TraceAlways("HART DTM Main 2.2 --> After m_objDtm.ReleaseCommunication--> IDtm_PrepareToRelease [" +
                        m_systemTag + "]");
        }
        // The kernel refuses the release while the communication is still set; a refused release
        // changes nothing, so the actions it would have ended run on.
        if (kernelState() != kMainCommunicationSet)
            endActionsForRelease();
        TraceAlways("HART DTM Main Step 3.1--> IDtm_PrepareToRelease [" + m_systemTag + "] ");
        result = m_objDtm->PrepareToRelease();
        if (!result) {
            m_bReleasing = false;
            TraceAlways("HART DTM Main 4.1 <-- IDtm_PrepareToRelease - Returning false - [" + m_systemTag + "] - " +
                        com::CStr(false));
            Trace(exitLine(member) + com::CStr(false), ServiceType::debugSupport);
            return;
        }
        Trace(exitLine(member) + com::CStr(true), ServiceType::debugSupport);
    });
    // After an error the frame is told true, but the release steps below are not run; the objects
    // then stay until the destructor drops them.
    if (failure) {
        TraceAlways("HART DTM Main : IDtm_PrepareToRelease FAILED Case " + com::CStr(result));
        return true;
    }
    if (!result)
        return false;

    // Release steps. With the control support present a failing step is skipped; without it
    // (an earlier release dropped it) a failure ends the release.
    const bool skipFailures = m_objDtmControlSupport != nullptr;
    // In the skipping mode an error ends just its own step. In the other mode it passes through to
    // the trap below, which ends the remaining steps.
    const auto step = [&](const std::function<void()>& body) {
        if (skipFailures)
            return com::resumeNext(body);
        body();
        return true;
    };
    const auto stepFailure = com::trap([&] {
        if (m_objDtmControlSupport) {
            com::resumeNext([&] {
                TraceAlways("HART DTM Main 5.1 --> Before m_objDtmControlSupport.UnlockRequest--> "
                            "IDtm_PrepareToRelease [" +
                            m_systemTag + "]");
                m_objDtmControlSupport->UnlockRequest();
                TraceAlways("HART DTM Main 5.2 --> After m_objDtmControlSupport.UnlockRequest--> "
                            "IDtm_PrepareToRelease [" +
                            m_systemTag + "]");
            });
        } else {
            TraceAlways("HART DTM Main 5.3 --> IDtm_PrepareToRelease [" + m_systemTag + "] ");
        }
        // Null on a repeated release, since ReleaseObjects has dropped it by then.
        if (m_objSingleDataAccess) {
            step([&] {
                TraceAlways("HART DTM Main 6.1 - Before objSingleDataAccess.Release--> IDtm_PrepareToRelease [" +
                            m_systemTag + "]");
                m_objSingleDataAccess->Release();
                TraceAlways("HART DTM Main 6.2 - After objSingleDataAccess.Release--> IDtm_PrepareToRelease [" +
                            m_systemTag + "]");
            });
        }
        // A page the frame still holds keeps the parameter manager: its online work ends here.
        if (m_objParamMgr)
            step([&] { m_objParamMgr->StopForRelease(); });
        // Comes after the data access and the parameter manager have been stopped, because it
        // drops the pointers through which they are reached.
        step([&] { ReleaseObjects(); });
        step([&] {
            TraceAlways("HART DTM Main : IDtm_PrepareToRelease [" + m_systemTag + "] Running DTM-Instance" +
                        std::to_string(mainInstanceCount));
            Trace(exitLine(member) + com::CStr(true), ServiceType::debugSupport);
            TraceAlways("HART DTM Main : IDtm_PrepareToRelease = Result val " + com::CStr(true));
        });
    });
    if (stepFailure)
        TraceAlways("HART DTM Main : IDtm_PrepareToRelease FAILED Case " + com::CStr(result));
    return true;
}

bool Main::SetLanguage(long languageId) {
    const std::string member = "IDtm_SetLanguage";
    // Read before the kernel switches, since afterwards the old language could no longer be
    // compared.
    const long old = m_dtmKernel->ResourceServer()->LanguageId();
    TraceAlways(entryLine(member) + std::to_string(languageId));
    const bool result = m_objDtm->SetLanguage(languageId);
    TraceAlways(exitLine(member) + com::CStr(result));
    // The mask keeps the low ten bits, the primary language without its regional part. With old at
    // 9, the ids 1033 and 2057 both give 9 and nothing is reloaded; 1031 gives 7, so the
    // definitions are reset. A refused switch resets nothing.
    if (result && old != (languageId & 1023)) {
        // The command definitions carry texts of the language: load them anew.
        if (auto manager = KernelParameterManager())
            manager->ResetCommandDefinitions();
    }
    return result;
}

// Runs from PrepareToRelease and again from the destructor; resetting an empty pointer does
// nothing, so the repetition does no harm. m_objDtm and m_dtmKernel are left out on purpose of the
// later calls: kernelState and the forwarding methods still need them after a release.
void Main::ReleaseObjects() {
    TraceAlways("MAIN --> ReleaseObjects --> Start");
    m_objSingleDataAccess.reset();
    m_objDtmControlSupport.reset();
    m_objDtmInformation.reset();
    m_objDtmOnlineParameter.reset();
    m_objDtmParameter.reset();
    m_objDtmDiagnosis.reset();
    m_objDtmOnlineDiagnosis.reset();
    m_objDtmDocumentation.reset();
    m_objDtmActiveXInformation.reset();
    m_objFdtEvents.reset();
    // Empties the element but keeps the list's size, so front() stays valid for later callers.
    // They find a null pointer there, which setCommunicationTraceOptions reports as a missing HART
    // object.
    if (!m_aCommunicationKernels.empty())
        m_aCommunicationKernels.front().reset();
    m_objCommunicationEvents.reset();
    m_objParamMgr.reset();
    m_objCustomizedFunctions.reset();
    m_objCustomizedParameter.reset();
    m_objCustomizedTypes.reset();
    TraceAlways("MAIN --> ReleaseObjects --> End");
}

} // namespace PandevDtm
