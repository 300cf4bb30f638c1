// Data access for pages, designed screens and the frame's single data access: the clients and
// their retry pair, the acceptance of read, write and function requests, the access information
// of the device type, and every change of the data set passed on to the clients.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/GenericCommandManager.h"
#include "core/parameters/ListedEntries.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "CommandArgs/CXML_Parameter.h"
#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDFunctionAccess/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/DtmVariable.h"
#include "fdt/Value.h"
#include "fdt/VariablesDocument.h"
#include "os/Paths.h"
#include "plinth/Communication.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/ResourceServer.h"

#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerDataAccessClassName = "ParameterManager";
constexpr long kParameterManagerDataAccessDocumentNotRendered = 1902;

void started(std::string_view operation) { TraceAlways("ParameterManager --> " + std::string(operation) + " started"); }
void ended(std::string_view operation) { TraceAlways("ParameterManager --> " + std::string(operation) + " ended"); }

// The command extension as the index of a device function: 0 when the definition has none.
int32_t extensionIndex(const std::string& extension) { return extension.empty() ? 0 : com::CLng(extension); }

// A new request record holding the document in its field; nothing when the document does not
// load with its model's schema.
template <class Loader>
std::shared_ptr<SingleDataAccessEntry> recordFor(
    const std::string& text, const std::shared_ptr<xml::SchemaCache>& schemas,
    void (SingleDataAccessEntry::*field)(std::shared_ptr<typename Loader::Root>)) {
    Loader loader;
    std::shared_ptr<typename Loader::Root> root;
    if (!loader.LoadXML(text, root, schemas))
        return nullptr;
    auto record = std::make_shared<SingleDataAccessEntry>();
    ((*record).*field)(std::move(root));
    return record;
}

} // namespace

// --- clients ---

std::string ParameterManager::Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) {
    started("IZEBDataAccess_Connect");
    const std::string reference = m_objInvokeIdGenerator->NewInvokeId();
    useDataAccessRetries(true);
    m_colDataAccessClients->Add(std::move(callback), reference);
    ended("IZEBDataAccess_Connect");
    return reference;
}

void ParameterManager::Disconnect(const std::string& reference) {
    started("IZEBDataAccess_Disconnect");
    com::resumeNext([&] { m_colDataAccessClients->Remove(reference); });
    // A client's pending requests run on; only the retry pair follows the clients.
    if (m_colDataAccessClients->Count() == 0)
        useDataAccessRetries(false);
    ended("IZEBDataAccess_Disconnect");
}

void ParameterManager::useDataAccessRetries(bool dataAccess) {
    m_fRetryWaitSeconds = dataAccess ? m_fDataAccessWaitSecondsSetting : m_fWaitSecondsSetting;
    m_iMaxRetries = dataAccess ? m_iDataAccessRetriesSetting : m_iRetriesSetting;
}

// --- requests ---

bool ParameterManager::ReadParameter(const std::string& reference, const std::string& invokeId,
                                     const std::string& accessInformation) {
    started("IZEBDataAccess_ReadParameter");
    const auto record = recordFor<ZEBPDAccessInformation::CXMLLoad>(accessInformation, m_objSchemaCache,
                                                                     &SingleDataAccessEntry::InformationDocument);
    const bool accepted = record && acceptRequest(reference, invokeId, accessInformation, record);
    ended("IZEBDataAccess_ReadParameter");
    return accepted;
}

bool ParameterManager::WriteParameter(const std::string& reference, const std::string& invokeId,
                                      const std::string& parameterAccess) {
    started("IZEBDataAccess_WriteParameter");
    const auto record = recordFor<ZEBPDParameterAccess::CXMLLoad>(parameterAccess, m_objSchemaCache,
                                                                   &SingleDataAccessEntry::AccessDocument);
    const bool accepted = record && acceptRequest(reference, invokeId, parameterAccess, record);
    ended("IZEBDataAccess_WriteParameter");
    return accepted;
}

bool ParameterManager::ExecuteFunction(const std::string& reference, const std::string& invokeId,
                                       const std::string& functionAccess) {
    started("IZEBDataAccess_ExecuteFunction");
    const auto record = recordFor<ZEBPDFunctionAccess::CXMLLoad>(functionAccess, m_objSchemaCache,
                                                                  &SingleDataAccessEntry::FunctionDocument);
    const bool accepted = record && acceptRequest(reference, invokeId, functionAccess, record);
    ended("IZEBDataAccess_ExecuteFunction");
    return accepted;
}

// A refused request ends the pending request of that invoke id, if there is one: a client that
// reuses an invoke id gets the earlier request's end at once instead of two answers under it.
bool ParameterManager::acceptRequest(const std::string& reference, const std::string& invokeId,
                                     const std::string& documentText,
                                     const std::shared_ptr<SingleDataAccessEntry>& record) {
    const auto failure = com::trap([&] {
        record->RequestInvokeId(invokeId);
        record->Callback(m_colDataAccessClients->Item(reference));
        m_colSDARequests->Add(record, invokeId);
        m_SDA_Queue->QueueCall(com::required(dispatchSelf(), kParameterManagerDataAccessClassName, "The parameter manager is not shared"),
                               "SDACommunication",
                               com::Variant(std::vector<com::Variant>{com::Variant(reference), com::Variant(invokeId),
                                                                      com::Variant(documentText)}));
    });
    if (!failure)
        return true;
    Trace("ParameterManager --> request " + invokeId + " refused: " + failure->description(), ServiceType::allSupport);
    com::resumeNext([&] { FailSingleDataAccessRequest(invokeId); });
    return false;
}

// Stops all data access, whichever client asks: the communication is aborted, every pending
// request ends unsuccessfully and the engine is left without a connection.
void ParameterManager::Abort(const std::string&) {
    started("IZEBDataAccess_Abort");
    com::required(communication(), kParameterManagerDataAccessClassName, "The DTM has no HART communication");
    const bool wasOffline = m_sCommunicationReference.empty();
    const std::string reference = m_sCommunicationReference;
    // What the abort ends is what was pending when it began.
    const ListedEntries pending(*m_colOnlineRequests);
    const auto pendingAccess = pendingAccessRequests();
    {
        struct ClientAbort {
            bool& running;
            bool outer;
            ~ClientAbort() { running = outer; }
        } const scope{m_bClientAborting, std::exchange(m_bClientAborting, true)};
        // A request dropped below would hold its action for good.
        abortConnection([this] { return m_colOnlineRequests->Count() > 0; });
    }
    finishAccessRequests(pendingAccess);
    // A request asked from inside the ends told above (the frame's upload, a client's next read)
    // stays listed for its answer to find, and keeps the engine's state its own.
    pending.dropFrom(*m_colOnlineRequests);
    if (m_sCommunicationReference == reference)
        m_sCommunicationReference.clear();
    // At most a connect was on its way: the pages hear that the DTM stays offline.
    if (wasOffline && m_colOnlineRequests->Count() == 0) {
        m_bConnecting = false;
        bool online = false;
        GoingOnline.raise(online);
    }
    ended("IZEBDataAccess_Abort");
}

// --- access information ---

std::string ParameterManager::AccessInformation(const std::string&) {
    started("IZEBDataAccess_AccessInformation");
    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    const auto& parameters = information->Parameter();
    ParameterListManager()->ReadEachParameter([&](CommandArgs::CXML_Parameter& definition) {
        if (!definition.internal() || definition.opc())
            parameters->Add(accessInformationOf(definition));
    });
    for (const auto& command : *GenericCommandManager()->Commands()->HARTCommand())
        addDevFunction(*information, *command);
    std::string text = renderAccessInformation(information);
    ended("IZEBDataAccess_AccessInformation");
    return text;
}

std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> ParameterManager::accessInformationOf(
    CommandArgs::CXML_Parameter& definition) {
    const auto variable = com::required(definition.DtmVariable(), kParameterManagerDataAccessClassName, "A parameter definition has no variable");
    const auto value = com::required(variable->Value(), kParameterManagerDataAccessClassName, "A variable has no value");
    auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
    parameter->dataType(GetVariableDataType(variable));
    parameter->descriptor(variable->descriptor());
    parameter->id(definition.id());
    parameter->name(variable->name());
    parameter->readAccess(value->readAccess());
    parameter->writeAccess(value->writeAccess());
    // A page limits what it lets the user type to what the device holds.
    parameter->byteLength(definition.size());
    parameter->tableCode(definition.tableCode());
    parameter->opc(definition.opc());
    parameter->persistent(definition.persistent());
    return parameter;
}

void ParameterManager::addDevFunction(ZEBPDAccessInformation::CXML_Information& information,
                                      PandevCommand::CXML_HARTCommand& command) const {
    auto entry = std::make_shared<fdt::EnumeratorEntry>();
    entry->setName(std::to_string(command.commandNumber()));
    entry->setIndex(extensionIndex(command.commandExtension()));
    auto function = std::make_shared<ZEBPDAccessInformation::CXML_DevFunction>();
    function->comment(command.commandComment());
    function->EnumeratorEntry(std::move(entry));
    information.DevFunction()->Add(std::move(function));
}

std::string ParameterManager::renderAccessInformation(
    const std::shared_ptr<ZEBPDAccessInformation::CXML_Information>& information) {
    std::string text;
    ZEBPDAccessInformation::CXMLLoad loader;
    if (loader.GenerateXML(text, information))
        return text;
    reportError(resourceText(kParameterManagerDataAccessDocumentNotRendered) + "\r\n" + loader.errorString());
    return {};
}

// Another device type's parameters and commands, from its command definitions: the access flags
// follow from the kinds of the commands that carry each parameter.
std::string ParameterManager::AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                                        int16_t deviceTypeId) {
    started("IZEBDataAccessExtentA_AccessExtendedInformation");
    if (manufacturerId == 0 && deviceTypeId == 0)
        return AccessInformation(reference);
    const auto resources = com::required(m_objResourceServer, kParameterManagerDataAccessClassName, "The DTM has no resource server");
    std::string file =
        FindDeviceXmlFile(projectRelatedPath(), CommandDefinitionKind, manufacturerId, deviceTypeId,
                          static_cast<int16_t>(resources->LanguageId()),
                          static_cast<int16_t>(resources->DefaultLanguageId()), m_sDeviceTypeVersion);
    if (file.empty())
        file = os::programFolder() + "\\..\\XML\\" + std::string(GenericCommandManager::kDefaultFile);
    PandevCommand::CXMLLoad definitionsLoader;
    std::shared_ptr<PandevCommand::CXML_FDT> definitions;
    if (!definitionsLoader.Load(file, definitions, m_objSchemaCache))
        return AccessInformation(reference);

    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    const auto& parameters = information->Parameter();
    for (const auto& definition : *definitions->CmdParameter()) {
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->dataType(definition->dataType());
        parameter->id(definition->id());
        parameter->tableCode(definition->tableCode());
        parameter->opc(definition->opc());
        parameter->persistent(definition->persistent());
        const std::string name =
            com::required(definition->ParameterName(), kParameterManagerDataAccessClassName, "A parameter definition has no name")->name();
        parameter->name(name);
        parameters->Add(std::move(parameter), name);
    }
    for (const auto& command : *definitions->HARTCommand()) {
        com::resumeNext([&] { addDevFunction(*information, *command); });
        const auto type = command->commandType();
        const auto grant = [&](const auto& names) {
            for (const auto& name : *names) {
                auto* parameter = parameters->Find(name->name());
                if (!parameter)
                    continue;
                if (type == PandevCommand::fdt_read)
                    (*parameter)->readAccess(true);
                else if (type == PandevCommand::fdt_write)
                    (*parameter)->writeAccess(true);
            }
        };
        if (const auto request = command->Request())
            com::resumeNext([&] { grant(request->ParameterName()); });
        if (const auto response = command->Response())
            com::resumeNext([&] { grant(response->ParameterName()); });
    }
    std::string text;
    com::resumeNext([&] { text = renderAccessInformation(information); });
    ended("IZEBDataAccessExtentA_AccessExtendedInformation");
    return text;
}

// --- changes of the data set ---

void ParameterManager::m_objParameterListManager_ParameterChanged(
    const ChangedVariablesText& sParameterList, const std::shared_ptr<fdt::VariablesDocument>& objParameterList) {
    TraceAlways("ParameterManager --> m_objParameterListManager_ParameterChanged Started");
    // The text is rendered only for listeners of this event.
    if (ParameterChanged.hasHandlers() && !sParameterList.text().empty()) {
        std::string parameterList = sParameterList.text();
        ParameterChanged.raise(parameterList);
    }
    // Every road a stored value changes by passes here: the frame hears it from the data set
    // itself, and so does every other client of the project. A failure to tell it stops no change.
    // An upload or a download is told once, as it ends, not at each answer.
    if (objParameterList && m_announcedChanges && !m_takingOthersChange && !m_holdingAnnouncement &&
        !m_bActionHoldsLock) {
        auto& offline = *ParameterListManager();
        bool stored = false;
        for (const auto& variable : *objParameterList->DtmVariables()) {
            const auto entry = variable ? offline.ReadEntryByName(variable->name()) : std::nullopt;
            if (entry && entry->persistent()) {
                stored = true;
                break;
            }
        }
        if (stored)
            com::resumeNext([&] { announceChanges(); });
    }
    // A failure ends the fan-out silently: a client must not stop the list's change.
    const auto failure = com::trap([&] {
        if (m_colDataAccessClients->Count() == 0 || !objParameterList)
            return;
        auto& offline = *ParameterListManager();
        auto changed = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
        for (const auto& variable : *objParameterList->DtmVariables()) {
            const auto definition = com::required(offline.GetParameterByName(variable->name()), kParameterManagerDataAccessClassName,
                                                  "A changed variable has no definition");
            auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
            parameter->id(definition->id());
            parameter->tableCode(definition->tableCode());
            parameter->DtmVariable(definition->DtmVariable());
            changed->Parameter()->Add(std::move(parameter));
        }
        std::string text;
        ZEBPDParameterAccess::CXMLLoad loader;
        if (!loader.GenerateXML(text, changed))
            return;
        // Looked up by position each time: a client may connect or disconnect from inside its call.
        for (long i = 1; i <= m_colDataAccessClients->Count(); ++i)
            if (const auto client = m_colDataAccessClients->Item(i).lock())
                client->OnGUIParameterChanged(text);
    });
    if (!failure)
        TraceAlways("ParameterManager --> m_objParameterListManager_ParameterChanged Ended");
}

} // namespace PandevDtm
