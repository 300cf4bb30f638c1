#include "plinth/KernelStateMachine.h"

#include <array>

namespace plinth {

namespace {

constexpr unsigned bit(KernelState s) {
    return 1u << static_cast<unsigned>(s);
}

constexpr unsigned kCreated = bit(KernelState::Created);
constexpr unsigned kKernel = bit(KernelState::KernelInitialized);
constexpr unsigned kEnvironment = bit(KernelState::EnvironmentSet);
constexpr unsigned kReady = bit(KernelState::Ready);
constexpr unsigned kOnline = bit(KernelState::CommunicationSet);
constexpr unsigned kRunning = kReady | kOnline;
constexpr unsigned kAll = 0x7Fu;

struct Row {
    KernelOperation operation;
    std::string_view name;
    unsigned admitted;
};

// Kept in the order of KernelOperation.
constexpr std::array<Row, 29> kKernelStateMachineTable{{
    {KernelOperation::InitKernel, "InitKernel", kCreated},
    {KernelOperation::Environment, "Environment", kKernel},
    {KernelOperation::InitNew, "InitNew", kEnvironment},
    {KernelOperation::ReadProperties, "ReadProperties", kEnvironment},
    {KernelOperation::WriteProperties, "WriteProperties", kRunning},
    {KernelOperation::Config, "Config", kEnvironment | kRunning},
    {KernelOperation::GetInformation, "GetInformation", kKernel | kEnvironment | kRunning},
    {KernelOperation::GetFunctions, "GetFunctions", kKernel | kEnvironment | kRunning},
    {KernelOperation::ActiveXInformation, "ActiveXInformation", kKernel | kEnvironment | kRunning},
    {KernelOperation::InvokeFunctionRequest, "InvokeFunctionRequest", kRunning},
    {KernelOperation::SetLanguage, "SetLanguage", kKernel | kEnvironment | kRunning},
    {KernelOperation::PrivateDialogEnabled, "PrivateDialogEnabled", kKernel | kEnvironment | kRunning},
    {KernelOperation::SetCommunication, "SetCommunication", kReady},
    {KernelOperation::PrepareToReleaseCommunication, "PrepareToReleaseCommunication", kOnline},
    {KernelOperation::ReleaseCommunication, "ReleaseCommunication", kOnline},
    {KernelOperation::PrepareToDelete, "PrepareToDelete", kReady},
    {KernelOperation::PrepareToRelease, "PrepareToRelease", kAll & ~kOnline},
    {KernelOperation::GetParameters, "GetParameters", kRunning},
    {KernelOperation::SetParameters, "SetParameters", kRunning},
    {KernelOperation::Verify, "Verify", kRunning},
    {KernelOperation::OfflineCompare, "Compare", kRunning},
    {KernelOperation::GetDocumentation, "GetDocumentation", kRunning},
    {KernelOperation::CancelAction, "CancelAction", kRunning},
    {KernelOperation::UploadRequest, "UploadRequest", kOnline},
    {KernelOperation::DownloadRequest, "DownloadRequest", kOnline},
    {KernelOperation::OnlineCompare, "OnlineCompare", kOnline},
    {KernelOperation::ParameterChangedByFrame, "OnParameterChanged", kRunning},
    {KernelOperation::LockRequest, "LockRequest", kRunning},
    {KernelOperation::SaveRequest, "SaveRequest", kRunning},
}};

constexpr bool inOperationOrder() {
    for (size_t i = 0; i < kKernelStateMachineTable.size(); ++i)
        if (static_cast<size_t>(kKernelStateMachineTable[i].operation) != i)
            return false;
    return true;
}
static_assert(inOperationOrder(), "one row per operation, in the order of KernelOperation");

const Row& row(KernelOperation operation) {
    return kKernelStateMachineTable[static_cast<size_t>(operation)];
}

} // namespace

bool KernelStateMachine::admits(KernelOperation operation) const {
    return (row(operation).admitted & bit(state_)) != 0;
}

std::string_view KernelStateMachine::name(KernelOperation operation) {
    return row(operation).name;
}

} // namespace plinth
