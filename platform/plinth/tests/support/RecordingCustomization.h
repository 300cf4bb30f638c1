/*
 * Stands in for the objects a kernel is customised with and for its communication, so that tests
 * can check what the kernel calls and in which order. RecordingTrio creates one log and hands it
 * to all four objects, which puts their calls into a single sequence. The public fields work in
 * two directions: some capture arguments for the test to read, others, such as errorMessage,
 * agreeToRelease and state, are set by the test to steer an answer. Interface members answered
 * inline here leave no entry in the log.
 */
#pragma once
// Customised objects and a communication kernel that record every call the kernel makes.

#include "com/Object.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/IDtmCustomizedFunctions.h"
#include "plinth/IDtmCustomizedParameter.h"
#include "plinth/IDtmCustomizedTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace plinth::testing {

// The members called, in call order, across all recording objects sharing the log.
struct CallLog {
    // Repeated calls give repeated entries, so counts and relative order can be read from here,
    // while contains only tells whether a member was called at all. Clearing it between steps
    // limits a check to the calls of the next step.
    std::vector<std::string> calls;
    bool contains(const std::string& member) const;
    void clear() { calls.clear(); }
};

// Keeps what InitFunctions was given and the last function id, and agrees to each function request
// without carrying anything out.
class RecordingFunctions : public com::Object, public IDtmCustomizedFunctions {
public:
    // The log must not be null: the recording members dereference it unchecked.
    explicit RecordingFunctions(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void InitFunctions(const std::string& systemTag, const std::string& userParameter,
                       std::shared_ptr<UserMessageService>, std::shared_ptr<xml::SchemaCache>) override;
    std::string GetFunctions(const std::string& operationPhase) override;
    std::string ActiveXProgIdForId(long functionId) override;
    std::string GetErrorMessage() override { return {}; }
    void StateChanged() override;
    bool InvokeFunctionRequest(const std::string& invokeId, long functionId) override;

    std::string systemTag;
    std::string userParameter;
    // Stays at -1 until ActiveXProgIdForId or InvokeFunctionRequest runs, so a call with id 0 can
    // be told from no call.
    long lastFunctionId = -1;

private:
    std::shared_ptr<CallLog> log_;
};

class RecordingTypes : public com::Object, public IDtmCustomizedTypes {
public:
    explicit RecordingTypes(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void InitTypes(const std::string& systemTag, std::weak_ptr<PlinthDtmMessageHandler> messageHandler,
                   std::shared_ptr<xml::SchemaCache>) override;
    std::string GetInformation() override;
    std::string GetErrorMessage() override { return {}; }

    std::string systemTag;
    // Weak, so recording the handler does not prolong its life; lock gives null before InitTypes
    // and after the handler is destroyed.
    std::weak_ptr<PlinthDtmMessageHandler> messageHandler;

private:
    std::shared_ptr<CallLog> log_;
};

// Keeps a data set text: the persisted one it is handed, or "<DefaultDataSet/>" when
// initialised without one; SetParameters replaces it.
class RecordingParameter : public com::Object, public IDtmCustomizedParameter {
public:
    explicit RecordingParameter(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                       const std::vector<std::weak_ptr<Communication>>& communicationKernels,
                       std::shared_ptr<UserMessageService>, std::shared_ptr<xml::SchemaCache>) override;
    std::string GetParameters(const std::string& systemTag, const std::string& parameterPath) override;
    bool SetParameters(const std::string& systemTag, const std::string& parameterPath,
                       const std::string& parameters) override;
    std::string GetPersistentParameters() override;
    bool SetPersistentParameters(const std::string& data) override;
    bool Verify() override;
    bool Compare(const std::string& parameters) override;
    std::shared_ptr<com::Object> GetChannels() override;
    void SetChannels(std::shared_ptr<com::Object>) override;
    std::string GetBusMasterConfiguration() override;
    std::string GetDocumentation(const std::string& functionCall) override;
    std::string GetErrorMessage() override { return errorMessage; }
    bool Download(const std::string& parameterPath, const std::string& invokeId) override;
    bool Upload(const std::string& parameterPath, const std::string& invokeId) override;
    bool CancelOnline(const std::string& invokeId) override;
    std::string CompareOnline() override;
    std::string GetChangedParameters() override;
    bool SetChangedParameters(const std::string& systemTag, const std::string& parameterPath,
                              const std::string& parameters) override;
    bool SetDeviceType(const std::string& deviceType) override;

    std::string systemTag;
    // Filled by SetPersistentParameters and emptied by the next InitParameter, which moves the
    // text into dataSet.
    std::string pendingDataSet;
    // Empty until InitParameter or SetParameters first runs; after InitParameter it holds at least
    // the default text.
    std::string dataSet;
    std::string deviceType;
    // The latest argument of Compare, GetDocumentation or SetChangedParameters; as the three share
    // it, read it before the next of them is called.
    std::string lastDocument;
    // Written by no member of this class: a test sets it to choose what GetErrorMessage answers.
    std::string errorMessage;
    size_t communicationKernelCount = 0;
    bool hasContainer = false;

private:
    std::shared_ptr<CallLog> log_;
};

// Accepts requests without a bus behind it: a true from Connect or Transaction is followed by no
// response, and state changes only when a test assigns it.
class RecordingCommunication : public com::Object, public Communication {
public:
    explicit RecordingCommunication(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache>,
                    std::shared_ptr<UserMessageService>, std::weak_ptr<PlinthDtmMain> plinthDtmEvents) override;
    void InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                 std::weak_ptr<fdt::IFdtContainer>) override;
    bool Connect(std::weak_ptr<fdt::IFdtCommunicationEvents>, std::weak_ptr<IBaseCommunicationCallback>,
                 const std::string&, const std::string&, const std::string&) override;
    bool Disconnect(const std::string&, std::weak_ptr<IBaseCommunicationCallback>, const std::string&) override;
    bool Transaction(const std::string&, std::weak_ptr<IBaseCommunicationCallback>, const std::string&,
                     const std::string&) override;
    void Abort() override;
    void OnConnectResponse(const std::string&, const std::string&) override;
    void OnDisconnectResponse(const std::string&, const std::string&) override;
    void OnTransactionResponse(const std::string&, const std::string&) override;
    void OnAbort(const std::string&) override;
    bool Release() override;
    bool PrepareToRelease() override;
    // Fixed, so even a Transaction accepted a moment ago does not count as outstanding.
    bool HasPendingRequests() override { return false; }
    long State() override { return state; }
    // A fixed identifier, written as a bare GUID without braces.
    std::string SupportedProtocol() override { return "036D1498-387B-11D4-86E1-00E0987270B9"; }
    // Leaves the caller's flag as it was, so the value it held before the call stands.
    void OnVerifyConnection(bool&) override {}

    std::string systemTag;
    std::weak_ptr<PlinthDtmMain> kernel;
    // Set by InitializeCommunication and emptied by a Release that is agreed to; after a refused
    // one it still points to the parent.
    std::weak_ptr<fdt::IFdtCommunication> parent;
    // Set to false, it makes Release answer false and keep the parent.
    bool agreeToRelease = true;
    // What State answers.
    long state = dtmNoCommunication;
    // PrepareToRelease sends the kernel the prepared-to-release notice 1 ms later.
    bool announcePrepared = false;

private:
    std::shared_ptr<CallLog> log_;
};

// The three customised objects and one communication kernel, owned together as a DTM object
// owns them.
struct RecordingTrio {
    // Must stay the first member: members are initialised in declaration order, and the four
    // initialisers below copy this pointer. Declared after them, it would be read before it
    // exists. Copying a trio copies pointers, so both copies share the same objects and log.
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingFunctions> functions = std::make_shared<RecordingFunctions>(log);
    std::shared_ptr<RecordingParameter> parameter = std::make_shared<RecordingParameter>(log);
    std::shared_ptr<RecordingTypes> types = std::make_shared<RecordingTypes>(log);
    std::shared_ptr<RecordingCommunication> communication = std::make_shared<RecordingCommunication>(log);

    // Hands everything to the kernel (InitKernel).
    void plugInto(PlinthDtmMain& kernel) const;
};

} // namespace plinth::testing
