#include "plinth/Registration.h"

#include "com/ClassRegistry.h"
#include "com/Strings.h"
#include "os/Registry.h"
#include "plinth/CommunicationState.h"
#include "plinth/ConnectionRecord.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/RequestRecord.h"
#include "plinth/ResourceServer.h"
#include "plinth/StatusEvaluator.h"
#include "plinth/UserMessageService.h"

namespace plinth {

namespace {
template <class T>
void add(com::ClassRegistry& registry, const char* progId, const char* classId) {
    registry.add(progId, classId, [] { return std::make_shared<T>(); });
}
} // namespace

void registerClasses(com::ClassRegistry& registry) {
    add<PlinthDtmMain>(registry, PlinthDtmMain::kProgId, PlinthDtmMain::kClassId);
    add<ResourceServer>(registry, ResourceServer::kProgId, ResourceServer::kClassId);
    add<UserMessageService>(registry, UserMessageService::kProgId, UserMessageService::kClassId);
    add<DeferredCallQueue>(registry, DeferredCallQueue::kProgId, DeferredCallQueue::kClassId);
    add<InvokeIdGenerator>(registry, InvokeIdGenerator::kProgId, InvokeIdGenerator::kClassId);
    add<StatusEvaluator>(registry, StatusEvaluator::kProgId, StatusEvaluator::kClassId);
    add<CommunicationState>(registry, CommunicationState::kProgId, CommunicationState::kClassId);
    add<RequestRecord>(registry, RequestRecord::kProgId, RequestRecord::kClassId);
    add<ConnectionRecord>(registry, ConnectionRecord::kProgId, ConnectionRecord::kClassId);
}

bool installKernel(os::Registry& registry, std::string_view programFolder) {
    constexpr auto machine = os::Registry::Root::LocalMachine;
    const std::string classId = PlinthDtmMain::kClassId;
    const std::string progIdKey = com::concat({"SOFTWARE\\Classes\\", PlinthDtmMain::kProgId, "\\Clsid"});
    const std::string serverKey = "SOFTWARE\\Classes\\CLSID\\" + classId + "\\InprocServer32";
    const std::string libraryPath = std::string(programFolder) + "\\" + std::string(kKernelLibraryFile);
    return registry.writeString(machine, progIdKey, "", classId) &&
           registry.writeString(machine, serverKey, "", libraryPath);
}

} // namespace plinth
