#pragma once

#include <string_view>

namespace plinth {

// The states of a DTM object as its kernel runs it. The number of each state is what the
// kernel's State answers; the DTM's objects rely on 5 (ready, no communication) and 6
// (communication set), and on "above 4" meaning the data set is there.
enum class KernelState : long {
    Created = 0,           // constructed; the customised objects are not known yet
    KernelInitialized = 1, // InitKernel handed over the customised objects
    EnvironmentSet = 2,    // Environment gave the system tag and the container; types initialised
    Released = 3,          // PrepareToRelease agreed; the kernel dropped what it was handed
    DeletePrepared = 4,    // PrepareToDelete agreed; only PrepareToRelease may follow
    Ready = 5,             // InitNew or a loaded data set: parameters initialised, no communication
    CommunicationSet = 6,  // SetCommunication gave the parent channel
};

// Every call the kernel accepts from the frame, the pages and the DTM's own objects that
// depends on the state.
enum class KernelOperation {
    InitKernel,
    Environment,
    InitNew,
    ReadProperties,
    WriteProperties,
    Config,
    GetInformation,
    GetFunctions,
    ActiveXInformation,
    InvokeFunctionRequest,
    SetLanguage,
    PrivateDialogEnabled,
    SetCommunication,
    PrepareToReleaseCommunication,
    ReleaseCommunication,
    PrepareToDelete,
    PrepareToRelease,
    GetParameters,
    SetParameters,
    Verify,
    OfflineCompare,
    GetDocumentation,
    CancelAction,
    UploadRequest,
    DownloadRequest,
    OnlineCompare,
    ParameterChangedByFrame,
    LockRequest,
    SaveRequest,
};

// The state table of the kernel. A call made in a state that does not admit it changes
// nothing: Boolean calls answer False, text calls the empty text, and the persistence calls
// raise an error (so that the frame never stores or loses a data set by mistake).
//
//   operation                                   admitted in states      next state
//   InitKernel                                  0                       1
//   Environment                                 1                       2
//   InitNew, ReadProperties                     2                       5
//   Config                                      2, 5, 6
//   GetInformation, GetFunctions,
//     GetActiveXGuid/ProgId, SetLanguage,
//     PrivateDialogEnabled                      1, 2, 5, 6
//   WriteProperties, GetParameters,
//     SetParameters, Verify, InitCompare,
//     Compare, ReleaseCompare, GetDocumentation,
//     InvokeFunctionRequest, CancelAction,
//     OnParameterChanged (frame), LockRequest,
//     SaveRequest                               5, 6
//   SetCommunication                            5                       6
//   PrepareToReleaseCommunication               6
//   ReleaseCommunication                        6                       5 (when every communication kernel let go)
//   UploadRequest, DownloadRequest,
//     online Compare                            6
//   PrepareToDelete                             5                       4
//   PrepareToRelease                            every state but 6       3
//
// Entering 4, 5 or 6 (and leaving 6) tells the function catalogue (StateChanged).
class KernelStateMachine {
public:
    KernelState state() const { return state_; }
    long number() const { return static_cast<long>(state_); }

    bool admits(KernelOperation operation) const;
    void moveTo(KernelState next) { state_ = next; }

    static std::string_view name(KernelOperation operation);

private:
    KernelState state_ = KernelState::Created;
};

} // namespace plinth
