#include "plinth/PlinthDtmMain.h"

#include "com/Error.h"
#include "fdt/IFdtBulkData.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/IFdtContainer.h"
#include "fdt/UserInformation.h"
#include "os/Debugger.h"
#include "os/MessageLoop.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/IDtmCustomizedFunctions.h"
#include "plinth/IDtmCustomizedParameter.h"
#include "plinth/IDtmCustomizedTypes.h"
#include "plinth/PropertyBag.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "plinth/UserMessageSink.h"
#include "xml/SchemaCache.h"

#include <algorithm>
#include <utility>

namespace plinth {

namespace {
constexpr const char* kPlinthDtmMainSource = "PlinthDtmMain";
}

PlinthDtmMain::PlinthDtmMain()
    : schemaCache_(std::make_shared<xml::SchemaCache>()),
      resourceServer_(std::make_shared<plinth::ResourceServer>()),
      userMessageService_(std::make_shared<plinth::UserMessageService>()) {}

PlinthDtmMain::~PlinthDtmMain() = default;

// --- helpers ---

bool PlinthDtmMain::admit(KernelOperation operation) const {
    if (machine_.admits(operation))
        return true;
    os::Debugger::output("PlinthDtmMain: " + std::string(KernelStateMachine::name(operation)) + " refused in state " +
                         std::to_string(machine_.number()) + " [" + systemTag_ + "]");
    return false;
}

bool PlinthDtmMain::carriable(const std::string& invokeId, KernelOperation operation) const {
    if (!invokeId.empty())
        return true;
    os::Debugger::output("PlinthDtmMain: " + std::string(KernelStateMachine::name(operation)) +
                         " refused without an invoke id [" + systemTag_ + "]");
    return false;
}

void PlinthDtmMain::enter(KernelState next) {
    machine_.moveTo(next);
    if (auto f = functions_.lock())
        f->StateChanged();
}

std::shared_ptr<PlinthDtmMain> PlinthDtmMain::self() {
    return std::static_pointer_cast<PlinthDtmMain>(shared_from_this());
}

std::shared_ptr<IDtmCustomizedFunctions> PlinthDtmMain::functions() const {
    auto f = functions_.lock();
    if (!f)
        com::raise(com::err::ObjectNotSet, kPlinthDtmMainSource, "The DTM has no function object");
    return f;
}

std::shared_ptr<IDtmCustomizedParameter> PlinthDtmMain::parameter() const {
    auto p = parameter_.lock();
    if (!p)
        com::raise(com::err::ObjectNotSet, kPlinthDtmMainSource, "The DTM has no parameter object");
    return p;
}

std::shared_ptr<IDtmCustomizedTypes> PlinthDtmMain::types() const {
    auto t = types_.lock();
    if (!t)
        com::raise(com::err::ObjectNotSet, kPlinthDtmMainSource, "The DTM has no type object");
    return t;
}

std::vector<std::shared_ptr<Communication>> PlinthDtmMain::CommunicationKernels() const {
    std::vector<std::shared_ptr<Communication>> kernels;
    kernels.reserve(communicationKernels_.size());
    for (const auto& weak : communicationKernels_)
        if (auto kernel = weak.lock())
            kernels.push_back(std::move(kernel));
    return kernels;
}

std::shared_ptr<fdt::IFdtBulkData> PlinthDtmMain::BulkData() const {
    return std::dynamic_pointer_cast<fdt::IFdtBulkData>(container_.lock());
}

// --- start-up ---

void PlinthDtmMain::InitKernel(std::weak_ptr<IDtmCustomizedFunctions> functions,
                               std::weak_ptr<IDtmCustomizedParameter> parameter,
                               std::weak_ptr<IDtmCustomizedTypes> types,
                               const std::vector<std::weak_ptr<Communication>>& communicationKernels,
                               std::weak_ptr<fdt::IFdtCommunicationEvents> communicationEvents) {
    if (!admit(KernelOperation::InitKernel))
        com::raise(com::err::InvalidProcedureCall, kPlinthDtmMainSource, "InitKernel: the kernel is initialised already");
    if (functions.expired() || parameter.expired() || types.expired())
        com::raise(com::err::ObjectNotSet, kPlinthDtmMainSource, "InitKernel needs the function, parameter and type objects");
    functions_ = std::move(functions);
    parameter_ = std::move(parameter);
    types_ = std::move(types);
    communicationKernels_ = communicationKernels;
    communicationEvents_ = std::move(communicationEvents);
    machine_.moveTo(KernelState::KernelInitialized);
}

bool PlinthDtmMain::Environment(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> frameContainer) {
    if (!admit(KernelOperation::Environment))
        return false;
    systemTag_ = systemTag;
    container_ = std::move(frameContainer);
    if (auto container = container_.lock()) {
        const std::string schemaPath = container->GetXmlSchemaPath();
        if (!schemaPath.empty())
            schemaCache_->SetSchemaPath(schemaPath);
        if (auto sink = std::dynamic_pointer_cast<UserMessageSink>(container))
            userMessageService_->SetSink(sink);
    }
    auto me = self();
    for (const auto& kernel : CommunicationKernels())
        kernel->Initialize(systemTag_, schemaCache_, userMessageService_, me);
    machine_.moveTo(KernelState::EnvironmentSet);
    types()->InitTypes(systemTag_, me, schemaCache_);
    return true;
}

void PlinthDtmMain::initFunctions() {
    functions()->InitFunctions(systemTag_, userInformation_, userMessageService_, schemaCache_);
    functionsInitialized_ = true;
}

void PlinthDtmMain::becomeReady() {
    parameter()->InitParameter(systemTag_, container_, communicationKernels_, userMessageService_, schemaCache_);
    if (!functionsInitialized_)
        initFunctions();
    enter(KernelState::Ready);
}

bool PlinthDtmMain::InitNew(const std::string& deviceType) {
    if (!admit(KernelOperation::InitNew))
        return false;
    // A device type is a document; a text that is none names nothing to take.
    xml::Document document;
    if (!deviceType.empty() && !schemaCache_->ParseText(deviceType, document)) {
        os::Debugger::output("PlinthDtmMain: InitNew refused, the device type is no document [" + systemTag_ + "]");
        return false;
    }
    if (!deviceType.empty())
        parameter()->SetDeviceType(deviceType);
    becomeReady();
    return true;
}

bool PlinthDtmMain::Config(const std::string& userInformation) {
    if (!admit(KernelOperation::Config))
        return false;
    userInformation_ = userInformation;
    initFunctions();
    if (machine_.state() == KernelState::Ready || machine_.state() == KernelState::CommunicationSet)
        functions()->StateChanged();
    std::shared_ptr<fdt::UserInformation> user;
    return !userInformation.empty() && fdt::UserInformationConverter().Read(userInformation, user, schemaCache_);
}

// --- persistence ---

void PlinthDtmMain::ReadProperties(const PropertyBag& bag) {
    if (!admit(KernelOperation::ReadProperties))
        com::raise(com::err::InvalidProcedureCall, kPlinthDtmMainSource,
                   "ReadProperties: the data set can be loaded only once, after Environment (state " +
                       std::to_string(machine_.number()) + ")");
    const std::string dataSet = bag.ReadProperty(kDataSetProperty);
    // A bag without a data set loads like a new instance: the parameter object builds its default.
    // One that cannot be read is refused, and the DTM stays unloaded: going on with a default
    // in its place would replace the stored data set at the next save.
    if (!dataSet.empty() && !parameter()->SetPersistentParameters(dataSet))
        com::raise(com::err::InvalidProcedureCall, kPlinthDtmMainSource,
                   "ReadProperties: " + parameter()->GetErrorMessage());
    becomeReady();
}

void PlinthDtmMain::WriteProperties(PropertyBag& bag) {
    if (!admit(KernelOperation::WriteProperties))
        com::raise(com::err::InvalidProcedureCall, kPlinthDtmMainSource,
                   "WriteProperties: there is no data set to save in state " + std::to_string(machine_.number()));
    auto p = parameter();
    std::string dataSet = p->GetPersistentParameters();
    // An empty text means the parameter object could not build the data set; storing it would
    // replace the saved data set by nothing.
    if (dataSet.empty())
        com::raise(com::err::InvalidProcedureCall, kPlinthDtmMainSource,
                   "WriteProperties: the data set could not be built: " + p->GetErrorMessage());
    bag.WriteProperty(kDataSetProperty, std::move(dataSet));
}

std::vector<std::string> PlinthDtmMain::DeviceGivenNames() {
    const auto p = parameter_.lock();
    return p ? p->DeviceGivenNames() : std::vector<std::string>{};
}

std::vector<std::string> PlinthDtmMain::DeviceReadNames() {
    const auto p = parameter_.lock();
    return p ? p->DeviceReadNames() : std::vector<std::string>{};
}

std::optional<std::vector<std::string>> PlinthDtmMain::WorkNames() {
    const auto p = parameter_.lock();
    return p ? p->WorkNames() : std::nullopt;
}

// --- communication and release ---

bool PlinthDtmMain::SetCommunication(std::weak_ptr<fdt::IFdtCommunication> communication) {
    if (!admit(KernelOperation::SetCommunication) || communication.expired())
        return false;
    if (releasing_) {
        // The frame's handler of a notice the release delivers: the DTM lets go of everything
        // once the notices are out, so a channel set now would be dropped unreleased.
        os::Debugger::output("PlinthDtmMain: SetCommunication refused during PrepareToRelease [" + systemTag_ + "]");
        return false;
    }
    parentChannel_ = communication;
    for (const auto& kernel : CommunicationKernels())
        kernel->InitializeCommunication(communication, container_);
    enter(KernelState::CommunicationSet);
    return true;
}

bool PlinthDtmMain::PrepareToReleaseCommunication() {
    if (!admit(KernelOperation::PrepareToReleaseCommunication))
        return false;
    bool all = true;
    for (const auto& kernel : CommunicationKernels())
        all = kernel->PrepareToRelease() && all;
    preparedToReleaseOwed_ = preparedToReleaseOwed_ || all;
    return all;
}

void PlinthDtmMain::ReleaseOfCommunicationAnnounced() {
    preparedToReleaseOwed_ = true;
    if (machine_.state() != KernelState::CommunicationSet) {
        // No communication is set (the DTM let it go in its own release, which the frame's
        // handler of a notice that release delivered runs inside): nothing is left to wait for.
        if (machine_.state() != KernelState::Released)
            OnPreparedToReleaseCommunication(systemTag_);
        return;
    }
    std::weak_ptr<PlinthDtmMain> weak = self();
    releaseWatch_ =
        os::MessageLoop::current().post(kReleaseAnswerWaitMs, [weak, announcement = ++releaseAnnouncements_] {
            const auto main = weak.lock();
            if (main && main->releaseAnnouncements_ == announcement)
                main->completeOwedRelease();
        });
}

void PlinthDtmMain::completeOwedRelease() {
    if (!preparedToReleaseOwed_ || machine_.state() != KernelState::CommunicationSet)
        return;
    // A communication prepared already told its notice to the release announced before this one
    // (this one was asked inside that notice, say): nothing is on its way for this release, and
    // nothing is left to wait for.
    const auto& kernels = CommunicationKernels();
    if (!kernels.empty() && std::all_of(kernels.begin(), kernels.end(), [](const auto& kernel) {
            return kernel->State() == dtmCommunicationZombie;
        })) {
        OnPreparedToReleaseCommunication(systemTag_);
        return;
    }
    // A release that waits for its own answers bounds that wait itself; one already prepared
    // has its notice on the way.
    const auto waiting = [](Communication& kernel) {
        const long state = kernel.State();
        return state != dtmNoCommunication && state != dtmPrepareToRelease && state != dtmCommunicationZombie;
    };
    for (const auto& kernel : CommunicationKernels()) {
        if (!waiting(*kernel))
            continue;
        os::Debugger::output("PlinthDtmMain: the release of the communication waited in vain for the channel; its "
                             "requests are given up [" + systemTag_ + "]");
        // The callers hear of the abort and may complete the release themselves meanwhile.
        com::resumeNext([&] { kernel->Abort(); });
        if (preparedToReleaseOwed_ && waiting(*kernel))
            com::resumeNext([&] { kernel->PrepareToRelease(); });
    }
}

bool PlinthDtmMain::ReleaseCommunication() {
    if (!admit(KernelOperation::ReleaseCommunication))
        return false;
    bool all = true;
    for (const auto& kernel : CommunicationKernels())
        all = kernel->Release() && all;
    if (!all)
        return false; // the communication stays set until every kernel lets it go
    parentChannel_.reset();
    enter(KernelState::Ready);
    EndAcceptedRequests();
    // The release the frame announced is done, even when the communication was let go before
    // it could say so (the frame set it again in between).
    if (preparedToReleaseOwed_)
        OnPreparedToReleaseCommunication(systemTag_);
    return true;
}

bool PlinthDtmMain::PrepareToDelete() {
    if (!admit(KernelOperation::PrepareToDelete))
        return false;
    enter(KernelState::DeletePrepared);
    return true;
}

bool PlinthDtmMain::PrepareToRelease() {
    if (!admit(KernelOperation::PrepareToRelease))
        return false;
    // The frame hears what it is still owed before the DTM lets it go; its handler of one of
    // those notices may release the DTM itself.
    releasing_ = true;
    EndAcceptedRequests();
    notices_->flush();
    // The bound of an announced release has nothing left to complete.
    os::MessageLoop::current().cancel(std::exchange(releaseWatch_, 0));
    if (machine_.state() == KernelState::Released)
        return true;
    if (holdsLock_)
        UnlockRequest();
    releaseComparedDtm();
    functions_.reset();
    parameter_.reset();
    types_.reset();
    communicationKernels_.clear();
    communicationEvents_.reset();
    parentChannel_.reset();
    openControls_.clear();
    machine_.moveTo(KernelState::Released);
    notices_->clear();
    return true;
}

// --- small IDtm members ---

std::string PlinthDtmMain::GetFunctions(const std::string& operationState) {
    if (!admit(KernelOperation::GetFunctions))
        return {};
    return functions()->GetFunctions(operationState);
}

bool PlinthDtmMain::PrivateDialogEnabled(bool enabled) {
    if (!admit(KernelOperation::PrivateDialogEnabled))
        return false;
    userMessageService_->SetMayShowDialogs(enabled);
    return true;
}

bool PlinthDtmMain::SetLanguage(long languageId) {
    if (!admit(KernelOperation::SetLanguage))
        return false;
    // Texts are kept per primary language; the sub-language of the frame's id does not matter.
    resourceServer_->SetLanguageId(languageId & 1023);
    return true;
}

} // namespace plinth
