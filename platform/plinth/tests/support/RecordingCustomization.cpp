#include "RecordingCustomization.h"

#include "os/MessageLoop.h"
#include "plinth/PlinthDtmMain.h"

#include <algorithm>

namespace plinth::testing {

bool CallLog::contains(const std::string& member) const {
    // Matches whole entries only: after a Connect call, "Communication.Connect" is found and
    // "Connect" is not.
    return std::find(calls.begin(), calls.end(), member) != calls.end();
}

void RecordingTrio::plugInto(PlinthDtmMain& kernel) const {
    // The trio keeps its own shared pointers, so a test can still read the log and the recorded
    // fields after the kernel has let go of the objects. The single communication kernel is passed
    // as a list of one.
    kernel.InitKernel(functions, parameter, types, {communication}, {});
}

// --- functions ---

void RecordingFunctions::InitFunctions(const std::string& tag, const std::string& user,
                                       std::shared_ptr<UserMessageService>, std::shared_ptr<xml::SchemaCache>) {
    log_->calls.push_back("InitFunctions");
    systemTag = tag;
    userParameter = user;
}

std::string RecordingFunctions::GetFunctions(const std::string&) {
    log_->calls.push_back("GetFunctions");
    return "<Functions/>";
}

std::string RecordingFunctions::ActiveXProgIdForId(long functionId) {
    log_->calls.push_back("ActiveXProgIdForId");
    lastFunctionId = functionId;
    // The number becomes part of the name, so function 7 gives "Test.Page7" and a test can tell
    // from the answer which function was asked for.
    return "Test.Page" + std::to_string(functionId);
}

void RecordingFunctions::StateChanged() {
    log_->calls.push_back("StateChanged");
}

bool RecordingFunctions::InvokeFunctionRequest(const std::string&, long functionId) {
    log_->calls.push_back("InvokeFunctionRequest");
    // Overwrites the id left by ActiveXProgIdForId, since both share this field; the log tells
    // which of the two came last.
    lastFunctionId = functionId;
    return true;
}

// --- types ---

void RecordingTypes::InitTypes(const std::string& tag, std::weak_ptr<PlinthDtmMessageHandler> handler,
                               std::shared_ptr<xml::SchemaCache>) {
    log_->calls.push_back("InitTypes");
    systemTag = tag;
    messageHandler = std::move(handler);
}

std::string RecordingTypes::GetInformation() {
    log_->calls.push_back("GetInformation");
    return "<Information/>";
}

// --- parameter ---

void RecordingParameter::InitParameter(const std::string& tag, std::weak_ptr<fdt::IFdtContainer> container,
                                       const std::vector<std::weak_ptr<Communication>>& kernels,
                                       std::shared_ptr<UserMessageService>, std::shared_ptr<xml::SchemaCache>) {
    log_->calls.push_back("InitParameter");
    systemTag = tag;
    // A snapshot taken during this call: a container that goes away later leaves the flag true.
    hasContainer = !container.expired();
    // Counts the entries of the list, whether or not the kernels behind them are still alive.
    communicationKernelCount = kernels.size();
    // The parked text wins over whatever dataSet held, and it is used once. After
    // SetPersistentParameters("<A/>") the first InitParameter gives "<A/>"; a second one with
    // nothing parked in between gives "<DefaultDataSet/>", also discarding what SetParameters
    // stored meanwhile.
    dataSet = pendingDataSet.empty() ? "<DefaultDataSet/>" : pendingDataSet;
    pendingDataSet.clear();
}

std::string RecordingParameter::GetParameters(const std::string&, const std::string&) {
    log_->calls.push_back("GetParameters");
    return dataSet;
}

bool RecordingParameter::SetParameters(const std::string&, const std::string&, const std::string& parameters) {
    log_->calls.push_back("SetParameters");
    dataSet = parameters;
    return true;
}

std::string RecordingParameter::GetPersistentParameters() {
    log_->calls.push_back("GetPersistentParameters");
    return dataSet;
}

bool RecordingParameter::SetPersistentParameters(const std::string& data) {
    log_->calls.push_back("SetPersistentParameters");
    // Does not touch dataSet, so GetParameters keeps answering the old text until InitParameter
    // runs. An empty string counts as nothing parked and leads to the default.
    pendingDataSet = data;
    return true;
}

bool RecordingParameter::Verify() {
    log_->calls.push_back("Verify");
    return true;
}

bool RecordingParameter::Compare(const std::string& parameters) {
    log_->calls.push_back("Compare");
    lastDocument = parameters;
    // Plain text equality: a different blank or attribute order already makes the answer false,
    // even where the XML means the same.
    return parameters == dataSet;
}

std::shared_ptr<com::Object> RecordingParameter::GetChannels() {
    log_->calls.push_back("GetChannels");
    return nullptr;
}

void RecordingParameter::SetChannels(std::shared_ptr<com::Object>) {
    log_->calls.push_back("SetChannels");
}

std::string RecordingParameter::GetBusMasterConfiguration() {
    log_->calls.push_back("GetBusMasterConfiguration");
    return {};
}

std::string RecordingParameter::GetDocumentation(const std::string& functionCall) {
    log_->calls.push_back("GetDocumentation");
    lastDocument = functionCall;
    return "<Documentation/>";
}

bool RecordingParameter::Download(const std::string&, const std::string&) {
    log_->calls.push_back("Download");
    return true;
}

bool RecordingParameter::Upload(const std::string&, const std::string&) {
    log_->calls.push_back("Upload");
    return true;
}

bool RecordingParameter::CancelOnline(const std::string&) {
    log_->calls.push_back("CancelOnline");
    return true;
}

std::string RecordingParameter::CompareOnline() {
    log_->calls.push_back("CompareOnline");
    return "<CompareResult/>";
}

std::string RecordingParameter::GetChangedParameters() {
    log_->calls.push_back("GetChangedParameters");
    // Stays empty even after SetChangedParameters, which stores its text elsewhere.
    return {};
}

bool RecordingParameter::SetChangedParameters(const std::string&, const std::string&, const std::string& parameters) {
    log_->calls.push_back("SetChangedParameters");
    // Goes to lastDocument and not to dataSet, so a later GetParameters does not show the change.
    lastDocument = parameters;
    return true;
}

bool RecordingParameter::SetDeviceType(const std::string& type) {
    log_->calls.push_back("SetDeviceType");
    deviceType = type;
    return true;
}

// --- communication ---

void RecordingCommunication::Initialize(const std::string& tag, std::shared_ptr<xml::SchemaCache>,
                                        std::shared_ptr<UserMessageService>, std::weak_ptr<PlinthDtmMain> events) {
    log_->calls.push_back("Communication.Initialize");
    systemTag = tag;
    // Held weakly so that this object does not keep the kernel alive; PrepareToRelease locks it
    // when its notice is due.
    kernel = std::move(events);
}

void RecordingCommunication::InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                                     std::weak_ptr<fdt::IFdtContainer>) {
    log_->calls.push_back("Communication.InitializeCommunication");
    parent = std::move(communication);
}

bool RecordingCommunication::Connect(std::weak_ptr<fdt::IFdtCommunicationEvents>,
                                     std::weak_ptr<IBaseCommunicationCallback>, const std::string&,
                                     const std::string&, const std::string&) {
    log_->calls.push_back("Communication.Connect");
    // Only accepts the request: neither callback is used and state is unchanged, so a test that
    // needs a response has to deliver it itself. Disconnect and Transaction behave alike.
    return true;
}

bool RecordingCommunication::Disconnect(const std::string&, std::weak_ptr<IBaseCommunicationCallback>,
                                        const std::string&) {
    log_->calls.push_back("Communication.Disconnect");
    return true;
}

bool RecordingCommunication::Transaction(const std::string&, std::weak_ptr<IBaseCommunicationCallback>,
                                         const std::string&, const std::string&) {
    log_->calls.push_back("Communication.Transaction");
    return true;
}

void RecordingCommunication::Abort() {
    log_->calls.push_back("Communication.Abort");
}

void RecordingCommunication::OnConnectResponse(const std::string&, const std::string&) {
    log_->calls.push_back("Communication.OnConnectResponse");
}

void RecordingCommunication::OnDisconnectResponse(const std::string&, const std::string&) {
    log_->calls.push_back("Communication.OnDisconnectResponse");
}

void RecordingCommunication::OnTransactionResponse(const std::string&, const std::string&) {
    log_->calls.push_back("Communication.OnTransactionResponse");
}

void RecordingCommunication::OnAbort(const std::string&) {
    log_->calls.push_back("Communication.OnAbort");
}

bool RecordingCommunication::Release() {
    log_->calls.push_back("Communication.Release");
    // A refusal keeps the parent, so a test can see from that pointer whether the release took
    // place.
    if (agreeToRelease)
        parent.reset();
    return agreeToRelease;
}

bool RecordingCommunication::PrepareToRelease() {
    log_->calls.push_back("Communication.PrepareToRelease");
    // Posting lets this call return before the kernel hears the notice, so the loop of this thread
    // has to run for it to arrive. The lambda copies the weak kernel and the tag instead of
    // capturing this object, and therefore stays valid if the object is destroyed first.
    if (announcePrepared)
        os::MessageLoop::current().post(1, [weak = kernel, tag = systemTag] {
            // If the kernel is gone by then, or Initialize never supplied one, the notice is
            // dropped.
            if (auto k = weak.lock())
                k->OnPreparedToReleaseCommunication(tag);
        });
    return true;
}

} // namespace plinth::testing
