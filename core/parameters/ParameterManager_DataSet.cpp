// The data set exchanged with the kernel: the frame's parameter documents, persistence, changed
// parameters, the device type and the comparison; the default data set and the checks that
// guard every document handed in.
#include "core/parameters/ParameterManager.h"
#include "core/parameters/DefaultDocumentText.h"

#include "core/device/DTMCompatibility.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/device/StorableValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/GenericCommandManager.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DeviceTypeDocument.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/VariablesConverter.h"
#include "os/Debugger.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PlinthDtmMessageHandler.h"
#include "plinth/UserMessageService.h"
#include "xml/PlainText.h"
#include "xml/TypedValue.h"

#include <filesystem>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerDataSetClassName = "ParameterManager";
constexpr long kParameterManagerDataSetCompareFailed = 1617;
constexpr long kGetPersistentFailed = 1625;
constexpr long kSetChangedFailed = 1628;
constexpr long kSetDeviceTypeFailed = 1630;
constexpr long kSetParametersFailed = 1631;
constexpr long kVariablesDoNotFit = 1636;
constexpr long kDefaultComment = 1642;
constexpr long kValueNotTakenText = 1992;
constexpr int32_t kStored = 1;
constexpr int32_t kModified = 2;
constexpr int32_t kWritten = 2;
constexpr int32_t kNotVerified = 3;
constexpr const char* kReadOnlyMode = "HART_READ_ONLY_MODE";
constexpr const char* kParameterManagerDataSetNoValue = "-/-";
constexpr std::string_view kParameterManagerDataSetPlainDeclaration = "<?xml version=\"1.0\"?>";
constexpr std::string_view kStoredDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

std::string loaderError(const std::string& errorString) { return com::concat({kParameterManagerDataSetClassName, "\r\n", errorString}); }

// The variables of a document that may change the data set's values or their origins.
std::shared_ptr<fdt::DtmVariableList> changedByDocument(ParameterListManager& list,
                                                        const fdt::DtmVariableList& variables) {
    auto changed = std::make_shared<fdt::DtmVariableList>();
    // One the data set holds without an origin still goes in: the sender's record may give it one.
    for (const auto& variable : variables)
        if (!list.HoldsAlready(variable) || !list.OriginOf(variable->name()).hasValue())
            changed->Add(variable);
    return changed;
}

// The list's record of origins, replaced by one that names the version as well.
void versionRecord(fdt::DtmVariableList& variables, const std::string& version) {
    for (long position = variables.Count(); position >= 1; --position) {
        auto& variable = variables.Item(position);
        if (!variable || variable->name() != ParameterListManager::kOriginsVariable)
            continue;
        variable = CreateVariable(std::string(ParameterListManager::kOriginsVariable), fdt::fdt_ascii,
                                  com::Variant(ParameterListManager::RecordWithVersion(
                                      com::CStr(GetVariableValue(variable)), version)));
        return;
    }
}

// Sets a flag for its scope, and gives it back as it was, whatever ends the scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_was(std::exchange(flag, true)) {}
    ~FlagScope() { m_flag = m_was; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

bool holdsVariableNamed(const fdt::DtmVariableList& variables, std::string_view name) {
    for (const auto& variable : variables)
        if (variable && variable->name() == name)
            return true;
    return false;
}

// Tells the user once what of a document was not taken as it came.
void tellIntake(plinth::UserMessageService* service, const std::string& tag,
                const ParameterListManager::DocumentIntake& intake) {
    if (!service)
        return;
    const auto& dropped = intake.droppedEntries;
    if (dropped.damaged)
        service->ShowWarning(
            "The document's record of where its values came from is damaged: it does not begin as a record does. Its "
            "entries that hold up were kept; the values of the others are taken as from a document without a record" +
                (dropped.count > 0 ? ": " + dropped.text() : std::string()) + ".",
            tag);
    else if (dropped.count > 0)
        service->ShowWarning(
            "The document's record of where its values came from held entries that were dropped; their values are "
            "taken as from a document without a record: " +
                dropped.text() + ".",
            tag);
    if (!intake.repeated.empty())
        service->ShowWarning("The document holds more than one variable of one name; only the first was taken: " +
                                 com::Join(intake.repeated, ", ") + ".",
                             tag);
    if (!intake.otherIdentity.empty())
        service->ShowWarning(std::string("The document is of another ") +
                                 (intake.otherType ? "device type or revision: " : "device: ") + intake.otherIdentity +
                                 "; this DTM's device: " + intake.ownIdentity +
                                 ". The identity read from the device was kept.",
                             tag);
    if (!intake.typeTaken.empty())
        service->ShowWarning("The document gave this DTM, which knew no device type yet, its device type: " +
                                 intake.typeTaken + ".",
                             tag);
    if (!intake.setAside.empty())
        service->ShowWarning("These values of the document were not taken; the rest of it was: " +
                                 com::Join(intake.setAside, " "),
                             tag);
    if (!intake.notTakenOverHeld.empty())
        service->ShowWarning("These values of the document, which its record says its sender held no value of, were "
                             "not taken over the values the DTM holds: " +
                                 com::Join(intake.notTakenOverHeld, ", ") + ".",
                             tag);
    // The mark of no value replaces nothing: a user who meant a 0 or an empty text enters it here.
    if (!intake.notTaken.empty())
        service->ShowWarning(
            "These values of the document, the mark of no value of their type, were not taken: " +
                com::Join(intake.notTaken, ", ") + ".",
            tag);
}

} // namespace

// --- documents of the data set ---

std::shared_ptr<fdt::DtmParameterDocument> ParameterManager::documentFor(std::shared_ptr<fdt::VariableList> variables) {
    auto& offline = *ParameterListManager();
    // The stored device part is shared with every document handed out and updated in place.
    const auto part = com::required(m_objDtmParameter->DtmParameter(), kParameterManagerDataSetClassName, "The data set has no device part");
    part->setVariables(std::move(variables));
    part->setTag(com::CStr(offline.GetValueByName("TAG")));
    if (!part->BusAddress())
        part->setBusAddress(std::make_shared<fdt::HartAddress>());
    part->BusAddress()->setPollingAddress(com::CLng(offline.GetValueByName("POLL_ADDR")));
    const auto type = com::required(deviceType(), kParameterManagerDataSetClassName, "The data set has no device type");
    // The identity variables speak for the device type once they hold a value. A code they cannot
    // hold (a device type's manufacturer or type code past one byte) leaves them without one, and
    // the device type keeps its own: the export's header names it, and the import takes it back.
    if (offline.OriginOf("MFR_ID").hasValue())
        type->setManufacturerId(com::CLng(offline.GetValueByName("MFR_ID")));
    if (offline.OriginOf("MFR_DEVICE_TYP").hasValue())
        type->setDeviceTypeId(com::CLng(offline.GetValueByName("MFR_DEVICE_TYP")));
    auto document = std::make_shared<fdt::DtmParameterDocument>();
    document->setDtmParameter(part);
    document->setDtmDeviceType(type);
    return document;
}

std::string ParameterManager::GetParameters(const std::string&, const std::string&) {
    TraceAlways("ParameterManager --> GetParameters [" + m_sSystemTag + "] ");
    m_sLastErrorMessage.clear();
    // A failed upload keeps the document handed out before it; with none handed out yet there
    // is nothing to keep, and the frame gets the data set as it stands rather than no data set.
    // Any change of a value or an origin since, by whatever road, makes it stale.
    auto& offline = *ParameterListManager();
    // A document without a version (the device type's shared default document) is made anew.
    if (!m_bRebuildParameters && m_sParameterDocument && !m_sParameterDocument->empty() && m_parameterDocumentSaid &&
        m_parameterDocumentChanges == offline.Changes()) {
        m_handedDocument.handedAgain(m_parameterDocumentVersion);
        return *m_sParameterDocument;
    }
    const auto document = documentFor(nullptr);
    // Under a safety module the read-only mode travels as 0 or 1.
    if (IsParentQX512()) {
        const bool readOnly = com::CByte(offline.GetValueByName(kReadOnlyMode)) != 0;
        offline.SetValueByName(kReadOnlyMode, com::Variant(int16_t{readOnly ? int16_t{1} : int16_t{0}}), fdt::fdt_byte);
    }
    // The text is written from the variables as they stand, made or not, so writing it makes
    // none; the stored part then holds the list that makes them when read, as before the write.
    const auto part = document->DtmParameter();
    // What the frame is given is kept as the objects say it, not read back from the text.
    auto variables = offline.ReadNonInternalParameter();
    part->setVariables(variables);
    m_parameterDocumentSaid = HandedDocument::saidBy(*part);
    m_parameterDocumentVersion = m_handedDocument.handedOut(m_parameterDocumentSaid);
    // The record of the origins goes with the values, and names the version they are of: handed
    // back, the document is read against it.
    const auto record = offline.OriginRecordVariable();
    variables->DtmVariables()->Add(CreateVariable(
        std::string(ParameterListManager::kOriginsVariable), fdt::fdt_ascii,
        com::Variant(ParameterListManager::RecordWithVersion(com::CStr(GetVariableValue(record)),
                                                             m_parameterDocumentVersion))));
    document->setStorageState(offline.ParametersAreDirty() ? kModified : m_iStorageState);
    document->setDataSetState(m_iDataSetState);
    std::string text;
    fdt::DtmParameterConverter converter;
    if (!converter.Write(document, text))
        m_sLastErrorMessage = converter.errorString();
    part->setVariables(offline.GetNonInternalParameter());
    m_sParameterDocument = std::make_shared<const std::string>(std::move(text));
    m_parameterDocumentChanges = offline.Changes();
    m_bRebuildParameters = false;
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_GetParameters --> End");
    TraceAlways("ParameterManager <-- GetParameters [" + m_sSystemTag + "] ");
    return *m_sParameterDocument;
}

bool ParameterManager::SetParameters(const std::string&, const std::string&, const std::string& parameters) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetParameters Started");
    TraceAlways("ParameterManager--> IDtmCustomizedParameter_SetParameters start");
    bIsBDMParam = true;
    TraceAlways("ParameterManager--> value of bIsBDMParam is set to TRUE");
    Trace("ParameterManager --> IDtmCustomizedParameter_SetParameter", ServiceType::debugSupport);
    bool result = false;
    const auto failure = com::trap([&] {
        // A refusal says why: the frame shows it, as it shows an upload refused.
        if (kernel()->DataSetLocked()) {
            m_sLastErrorMessage = "The parameters were not set: another client of the project holds the data set "
                                  "(a page of it is open for editing there).";
            reportError(m_sLastErrorMessage);
            Trace("ParameterManager <-- IDtmCustomizedParameter_SetParameter [Locked]", ServiceType::debugSupport);
            return;
        }
        if (com::required(m_objFunctionManager.lock(), kParameterManagerDataSetClassName, "The DTM has no function catalogue")->userLevel() ==
            FunctionManagerUserLevel::observer) {
            m_sLastErrorMessage = "The parameters were not set: an observer may not change the data set.";
            reportError(m_sLastErrorMessage);
            Trace("ParameterManager <-- IDtmCustomizedParameter_SetParameter [Observer]", ServiceType::debugSupport);
            return;
        }
        std::shared_ptr<fdt::DtmParameterDocument> incoming;
        fdt::DtmParameterConverter converter;
        if (!converter.Read(parameters, incoming, m_objSchemaCache)) {
            // The user learns what is wrong with the document, in words, before the parser's own.
            const std::string why = com::Trim(parameters).empty() ? "it is empty."
                                    : converter.errorString().empty()
                                        ? "it is no parameter document."
                                        : "it is no whole parameter document (" + com::Trim(converter.errorString()) + ").";
            const std::string words = "The parameter document handed in cannot be read: " + why;
            m_sLastErrorMessage = loaderError(words);
            // The frame shows the first line of a report: the words go first.
            reportError(words);
            Trace("ParameterManager <-- IDtmCustomizedParameter_SetParameter [LoaderError]", ServiceType::debugSupport);
            return;
        }
        {
            // The document's values are told once it is judged, taken and said, not value by value.
            const FlagScope held(m_holdingAnnouncement);
            if (!takeFrameDocument(incoming))
                return;
        }
        result = Verify();
        DataSetState(result ? kWritten : kNotVerified);
        if (result)
            m_bRebuildParameters = true;
        StorageState(kModified);
        com::required(m_objControlSupport.lock(), kParameterManagerDataSetClassName, "The data set cannot be saved without the kernel")
            ->SaveRequest();
        // Told by the save; when the frame stored nothing, told here.
        if (m_iDataSetState != kNotVerified)
            announceChanges();
        TraceAlways("ParameterManager <-- IDtmCustomizedParameter_setparameter Ended");
    });
    if (!failure)
        return result;
    Trace("ParameterManager <-- IDtmCustomizedParameter_setparameter failed", ServiceType::allSupport);
    reportError(resourceText(kSetParametersFailed));
    return false;
}

bool ParameterManager::takeFrameDocument(const std::shared_ptr<fdt::DtmParameterDocument>& incoming) {
    const auto part = incoming->DtmParameter();
    if (!part)
        return true;
    const auto stored = com::required(m_objDtmParameter->DtmParameter(), kParameterManagerDataSetClassName, "The data set has no device part");
    auto& offline = *ParameterListManager();
    const auto variables = part->Variables();
    if (variables) {
        if (!NewVariablesAreWellDefined(*variables->DtmVariables())) {
            std::vector<std::string> unfit;
            for (const auto& variable : *variables->DtmVariables())
                if (const std::string why = unfitVariableText(variable); !why.empty())
                    unfit.push_back(why);
            m_sLastErrorMessage = resourceText(kVariablesDoNotFit);
            if (!unfit.empty())
                m_sLastErrorMessage += "\r\n" + com::Join(unfit, "\r\n");
            reportError(m_sLastErrorMessage);
            Trace("ParameterManager <-- IDtmCustomizedParameter_SetParameter [not well defined]",
                  ServiceType::debugSupport);
            return false;
        }
    }
    // The frame changed only what differs from the version it was given: another client's change
    // that reached the data set since stays.
    // An import is the user's request for the file's values: the version an export carries makes
    // it no delta, and it is read by its record as a document of another session is.
    auto sent = m_importing ? HandedDocument::Changes{} : m_handedDocument.changesOf(*part, offline);
    if (m_importing) {
        sent.variables = std::make_shared<fdt::DtmVariableList>();
        if (variables)
            for (const auto& variable : *variables->DtmVariables())
                sent.variables->Add(variable);
    }
    using Reading = ParameterListManager::Reading;
    const auto reading = sent.versioned ? Reading::AsChanges : Reading::ByRecord;
    // Judged whole before anything of it is taken.
    if (variables && refused(offline.DocumentRefusal(*sent.variables, reading)))
        return false;
    if (refusesDevicePart(*part))
        return false;
    if (variables) {
        stored->setVariables(variables);
        const auto keptBefore = keptAsideNames();
        // A document of no version kept here may be older than a change made since: what it
        // replaced is named, never overwritten unsaid.
        const auto replaced = sent.versioned ? HandedDocument::Replaced{}
                                             : HandedDocument::heldBefore(*sent.variables, offline);
        const auto intake = offline.TakeDocument(*changedByDocument(offline, *sent.variables), true, reading);
        if (refused(intake.refused))
            return false;
        if (const std::string words = HandedDocument::replacedText(
                replaced, offline, m_importing ? "The import replaced these values of the data set: " : "");
            !words.empty() && m_objUserMessageService)
            m_objUserMessageService->ShowWarning(words, m_sSystemTag);
        tellIntake(m_objUserMessageService.get(), m_sSystemTag, intake);
        if (const std::string both = HandedDocument::bothSidesText(sent.changedOnBothSides);
            !both.empty() && m_objUserMessageService)
            m_objUserMessageService->ShowWarning(both, m_sSystemTag);
        // A value its sender held under other definitions is converted now, or named as kept
        // and not written, before any write meets it; one kept before was named then.
        reshapeStoredValues(keptBefore);
    }
    // The device part's address and tag handed back as the data set holds them enter nothing
    // (a tag never read, the mark of no value, least of all); changed, they were entered.
    if (const auto address = part->BusAddress(); address && sent.addressChanged) {
        stored->setBusAddress(address);
        if (address->pollingAddress() != com::CLng(offline.GetValueByName("POLL_ADDR")))
            offline.SetValueByName("POLL_ADDR", com::Variant(address->pollingAddress()), fdt::fdt_byte);
    }
    if (!part->tag().empty() && sent.tagChanged) {
        stored->setTag(part->tag());
        if (part->tag() != com::CStr(offline.GetValueByName("TAG")) && part->tag() != kParameterManagerDataSetNoValue)
            offline.SetValueByName("TAG", com::Variant(part->tag()), fdt::fdt_packedAscii);
        // The device part's tag stands over the TAG variable: the sender who edited the
        // variable alone learns that its edit was not taken.
        if (variables && m_objUserMessageService)
            for (const auto& variable : *variables->DtmVariables())
                if (variable && variable->name() == "TAG" && com::CStr(GetVariableValue(variable)) != part->tag() &&
                    com::CStr(offline.GetValueByName("TAG")) == part->tag()) {
                    m_objUserMessageService->ShowWarning("The document's TAG \"" +
                                                             com::CStr(GetVariableValue(variable)) +
                                                             "\" differs from its device part's tag; TAG took \"" +
                                                             part->tag() + "\".",
                                                         m_sSystemTag);
                    break;
                }
    }
    return true;
}

bool ParameterManager::refusesDevicePart(const fdt::DtmParameter& part) {
    auto& offline = *ParameterListManager();
    // Handed back as the data set holds them, the tag and the address enter nothing and are not judged.
    if (const auto address = part.BusAddress();
        address && refused(offline.Refusal("POLL_ADDR", com::Variant(address->pollingAddress()), fdt::fdt_byte)))
        return true;
    return !part.tag().empty() && part.tag() != kParameterManagerDataSetNoValue &&
           refused(offline.Refusal("TAG", com::Variant(part.tag()), offline.GetTypeByName("TAG")));
}

std::string ParameterManager::GetPersistentParameters() { return persistentParameters(false); }

std::optional<std::string> ParameterManager::persistentText(bool withVersion, std::string& error, bool toStore) {
    auto& offline = *ParameterListManager();
    const auto persistent = toStore ? offline.GetPersistentParameter() : offline.ReadPersistentParameter();
    // The device part is shared: a text that is only told gives it back the variables it held.
    const auto part = m_objDtmParameter ? m_objDtmParameter->DtmParameter() : nullptr;
    const auto heldBefore = part && !toStore ? part->Variables() : nullptr;
    const auto document = documentFor(persistent);
    // The export names the version it was made from, as GetParameters does; the stored data
    // set does not: a version means nothing to a later session, and the file stays as it is
    // while the data set does.
    if (withVersion) {
        const auto said = HandedDocument::saidBy(*document->DtmParameter());
        versionRecord(*persistent->DtmVariables(), m_handedDocument.handedOut(said));
    }
    document->setStorageState(m_iStorageState);
    document->setDataSetState(m_iDataSetState);
    std::string text;
    fdt::DtmParameterConverter converter;
    const bool written = converter.Write(document, text);
    // The stored part holds the data set's own variables again, not the marks written in the
    // place of values held as none.
    document->DtmParameter()->setVariables(heldBefore ? heldBefore : offline.GetNonInternalParameter());
    if (!written) {
        error = converter.errorString();
        return std::nullopt;
    }
    // Only the declaration can hold it: every "<" in the text after it is markup or escaped.
    if (text.starts_with(kParameterManagerDataSetPlainDeclaration))
        text.replace(0, kParameterManagerDataSetPlainDeclaration.size(), kStoredDeclaration);
    // The stored data set's bytes are what its declaration says, for every reader of them.
    return xml::bytesAsDeclared(text);
}

void ParameterManager::announceChanges() {
    if (!m_announcedChanges || m_takingOthersChange || *m_announcedChanges == ParameterListManager()->Changes())
        return;
    std::string error;
    if (const auto text = persistentText(false, error, false))
        announceChanges(*text);
}

void ParameterManager::announceChanges(const std::string& text) {
    const uint64_t changes = ParameterListManager()->Changes();
    if (!m_announcedChanges || *m_announcedChanges == changes)
        return;
    m_announcedChanges = changes;
    // A change of what the data set does not store (a process value read) leaves the document as
    // it was told.
    if (m_announcedText == text)
        return;
    m_announcedText = text;
    const auto handler = com::required(m_objMessageHandler.lock(), kParameterManagerDataSetClassName,
                                       "The data set cannot be announced without the kernel");
    handler->OnPersistentData(m_sSystemTag, text);
}

std::string ParameterManager::persistentParameters(bool withVersion) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_GetPersistentParameters --> Start");
    TraceAlways({"ParameterManager --> GetPersistentParameters [", m_sSystemTag, "] "});
    std::string text;
    const auto failure = com::trap([&] {
        const auto main = MainDtm();
        auto& offline = *ParameterListManager();
        if (main && main->AuditTrailSupport() && offline.AuditTrailEntries()->Count() > 0)
            auditPendingChanges();
        std::string error;
        if (auto written = persistentText(withVersion, error, true)) {
            text = std::move(*written);
            // Whatever road changed the data set, the change is news once; one the frame's check
            // refused is not. A page may ask for the data set to be told again.
            if (m_iDataSetState != kNotVerified)
                announceChanges(text);
            if (m_bCheckPersistant) {
                com::required(m_objMessageHandler.lock(), kParameterManagerDataSetClassName,
                              "The data set cannot be announced without the kernel")
                    ->OnPersistentData(m_sSystemTag, text);
                m_bCheckPersistant = false;
            }
        } else {
            m_sLastErrorMessage = loaderError(error);
            reportError(m_sLastErrorMessage);
        }
        m_bRebuildParameters = true;
        StorageState(kStored);
        offline.ResetDirtyFlags();
        TraceAlways("ParameterManager --> IDtmCustomizedParameter_GetPersistentParameters --> End");
        TraceAlways({"ParameterManager <-- GetPersistentParameters [", m_sSystemTag, "] "});
    });
    if (!failure)
        return text;
    Trace("ParameterManager <-- GetPersistentParameters FAILED [" + m_sSystemTag + "] ",
          ServiceType::performanceSupport);
    reportError(resourceText(kGetPersistentFailed));
    return {};
}

std::vector<std::string> ParameterManager::DeviceGivenNames() { return ParameterListManager()->DeviceGivenNames(); }
std::vector<std::string> ParameterManager::DeviceReadNames() { return ParameterListManager()->DeviceReadNames(); }
std::optional<std::vector<std::string>> ParameterManager::WorkNames() { return ParameterListManager()->WorkNames(); }

bool ParameterManager::SetPersistentParameters(const std::string& data) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetPersistentParameters Started");
    m_sLastErrorMessage.clear();
    // A stored data set that cannot be read is refused here, at the load, rather than found out
    // when the start-up takes it in and the DTM would go on without a data set.
    std::string reason;
    auto loaded = readStoredDataSet(data, reason);
    if (!loaded) {
        m_sLastErrorMessage = "The data set cannot be read: " + reason;
        TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetPersistentParameters refused: " + reason);
        return false;
    }
    m_pendingDataSet = std::move(loaded);
    StorageState(kStored);
    DataSetState(4);
    TraceAlways("ParameterManager--> IDtmCustomizedParameter_SetPersistentParameters start");
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetPersistentParameters Ended");
    return true;
}

std::shared_ptr<fdt::DtmParameterDocument> ParameterManager::readStoredDataSet(const std::string& data,
                                                                               std::string& reason) {
    const auto cache = m_objSchemaCache ? m_objSchemaCache : kernel()->SchemaCache();
    auto loaded = ReadConvertedDataSet(data, cache, reason);
    if (!loaded) {
        if (reason.empty())
            reason = "no data set document";
        return nullptr;
    }
    if (!loaded->DtmParameter()) {
        reason = "the data set has no device part";
        return nullptr;
    }
    return loaded;
}

bool ParameterManager::SetChangedParameters(const std::string&, const std::string&, const std::string& parameters) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetChangedParameters Started");
    bool result = false;
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::DtmParameterDocument> changed;
        fdt::DtmParameterConverter converter;
        if (!converter.Read(parameters, changed, m_objSchemaCache)) {
            m_sLastErrorMessage = loaderError(converter.errorString());
        } else if (const auto part = changed->DtmParameter(); part && part->Variables()) {
            auto& offline = *ParameterListManager();
            auto& variables = *part->Variables()->DtmVariables();
            // A tag changed without its variable still reaches the data set, as a value of the
            // document: the data set's own variable is not touched before the document is judged.
            // A device part without a tag gives none.
            if (!part->tag().empty() && part->tag() != com::CStr(offline.GetValueByName("TAG")) &&
                !holdsVariableNamed(variables, "TAG"))
                variables.Add(CreateVariable("TAG", offline.GetTypeByName("TAG"), com::Variant(part->tag())));
            // Judged as every document is, before anything of it is taken.
            if (refused(offline.DocumentRefusal(variables)))
                return;
            const auto keptBefore = keptAsideNames();
            // What the other client's change replaces is named, as a document of no version is.
            const auto replaced = HandedDocument::heldBefore(variables, offline);
            // The other client's change is its own news, told by it: it is not told back. A
            // change of this one not told yet still is.
            const uint64_t changesBefore = offline.Changes();
            const bool toldBefore = m_announcedChanges == changesBefore;
            ParameterListManager::DocumentIntake intake;
            {
                const FlagScope taking(m_takingOthersChange);
                intake = offline.TakeDocument(*changedByDocument(offline, variables), false);
            }
            if (toldBefore && m_announcedChanges) {
                m_announcedChanges = offline.Changes();
                m_announcedText.reset();
            }
            if (refused(intake.refused))
                return;
            if (const std::string words = HandedDocument::replacedText(
                    replaced, offline, "Another client of the project changed the data set; its change replaced these values: ");
                !words.empty() && m_objUserMessageService)
                m_objUserMessageService->ShowWarning(words, m_sSystemTag);
            tellIntake(m_objUserMessageService.get(), m_sSystemTag, intake);
            reshapeStoredValues(keptBefore);
            result = true;
        }
        DataSetState(kWritten);
        TraceAlways("ParameterManager --> IDtmCustomizedParameter_SetChangedParameters Ended");
    });
    if (!failure)
        return result;
    Trace("ParameterManager --> IDtmCustomizedParameter_SetChangedParameters Failed", ServiceType::allSupport);
    m_sLastErrorMessage = resourceText(kSetChangedFailed);
    reportError(m_sLastErrorMessage);
    return false;
}

bool ParameterManager::SetDeviceType(const std::string& deviceTypeDocument) {
    TraceAlways("ParameterManager --> SetDeviceType [" + m_sSystemTag + "] ");
    m_sLastErrorMessage.clear();
    bool result = false;
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::DeviceTypeDocument> document;
        fdt::DeviceTypeConverter converter;
        if (converter.Read(deviceTypeDocument, document, m_objSchemaCache)) {
            takeDeviceType(document->DtmDeviceType());
            const int32_t manufacturer = m_objDeviceType->manufacturerId();
            const int32_t typeId = m_objDeviceType->deviceTypeId();
            int32_t manufacturerId = manufacturer;
            int32_t deviceTypeId = typeId;
            GenericCommandManager()->SetDeviceType(manufacturerId, deviceTypeId, m_sDeviceTypeVersion);
            auto& offline = *ParameterListManager();
            offline.SetValueByName("MFR_ID", com::Variant(manufacturer), fdt::fdt_byte);
            offline.SetValueByName("MFR_DEVICE_TYP", com::Variant(typeId), fdt::fdt_byte);
            result = true;
        } else {
            m_sLastErrorMessage = loaderError(converter.errorString());
            reportError(m_sLastErrorMessage);
        }
        DataSetState(1);
        StorageState(kModified);
        TraceAlways("ParameterManager <-- SetDeviceType [" + m_sSystemTag + "] ");
    });
    if (!failure)
        return result;
    Trace("ParameterManager <-- SetDeviceType FAILED [" + m_sSystemTag + "] ", ServiceType::performanceSupport);
    reportError(resourceText(kSetDeviceTypeFailed));
    return false;
}

bool ParameterManager::Compare(const std::string& parameters) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Compare Started");
    bool result = false;
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::DtmParameterDocument> other;
        fdt::DtmParameterConverter converter;
        if (!converter.Read(parameters, other, m_objSchemaCache))
            return;
        const auto part = other->DtmParameter();
        if (!part || !part->Variables())
            return;
        auto& offline = *ParameterListManager();
        result = true;
        // Every variable is visited, so a page comparing the two sees each one asked once.
        for (const auto& variable : *part->Variables()->DtmVariables()) {
            const auto own = offline.GetVariableByName(com::required(variable, kParameterManagerDataSetClassName, "No variable")->name());
            const bool equal = own && VariablesEqual(variable, own);
            result = equal && result;
        }
    });
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Compare Ended");
    if (!failure)
        return result;
    Trace("ParameterManager --> IDtmCustomizedParameter_Compare failed", ServiceType::allSupport);
    reportError(resourceText(kParameterManagerDataSetCompareFailed));
    return false;
}

bool ParameterManager::Verify() {
    m_sLastErrorMessage.clear();
    return true;
}

std::shared_ptr<com::Object> ParameterManager::GetChannels() {
    m_sLastErrorMessage.clear();
    return m_objChannels;
}

void ParameterManager::SetChannels(std::shared_ptr<com::Object>) { m_sLastErrorMessage.clear(); }

std::string ParameterManager::GetBusMasterConfiguration() {
    m_sLastErrorMessage = "Not available";
    return {};
}

std::string ParameterManager::GetChangedParameters() {
    m_sLastErrorMessage.clear();
    return {};
}

bool ParameterManager::IsParentSafetyModule(const std::string& parent) const {
    const auto modules = com::Split(GetServiceEntry("SafetyModules"), ";");
    os::Debugger::output("ParameterManager --> IsParentSafetyModule Entry with parent: " + parent);
    os::Debugger::output("ParameterManager --> IsParentSafetyModule: C_DTM_VERSION" + std::string(DtmVersionText));
    if (parent.empty())
        return false;
    for (const auto& module : modules) {
        if (module == parent) {
            os::Debugger::output("ParameterManager --> IsParentSafetyModule: Yes");
            return true;
        }
    }
    return false;
}

void ParameterManager::auditPendingChanges() {
    auto& offline = *ParameterListManager();
    SendAuditTrailVariableEvent(*offline.AuditTrailEntries());
    offline.AuditTrailEntries(std::make_shared<PandevDtm::ParameterListManager::AuditTrailEntryCollection>());
}

// --- checks of documents handed in ---

bool ParameterManager::isKnownVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const std::string& name = com::required(variable, kParameterManagerDataSetClassName, "No variable")->name();
    // Under a safety module a document may add the read-only mode to the data set.
    if (name == kReadOnlyMode && m_bParentIsSafetyModule)
        return true;
    // The record of where the values came from travels with every stored data set.
    if (name == ParameterListManager::kOriginsVariable)
        return GetVariableDataType(variable) == fdt::fdt_ascii;
    // Names compare exactly here; the list finds them without regard to case. Read, neither made
    // nor copied: a document checks every variable of the data set.
    const auto own = ParameterListManager()->ReadEntryByName(name);
    return own && own->name() == name && own->dataType() == GetVariableDataType(variable);
}

std::string ParameterManager::unfitVariableText(const std::shared_ptr<fdt::DtmVariable>& variable) {
    if (!variable || isKnownVariable(variable))
        return {};
    const std::string& name = variable->name();
    const auto own = ParameterListManager()->ReadVariableByName(name);
    if (!own)
        return name + ": the DTM has no such variable";
    if (own->name() != name)
        return name + ": the DTM's variable is named " + own->name();
    return name + ": " + std::string(fdt::DataTypeToText(GetVariableDataType(variable))) + ", the DTM's is " +
           std::string(fdt::DataTypeToText(GetVariableDataType(own)));
}

// A value the data set cannot store or HART cannot carry is refused as it enters, with its name
// and why: stored, it would make the data set unreadable or reach the device as another value.
bool ParameterManager::refusedEntry(const std::shared_ptr<fdt::DtmVariable>& variable) {
    // The data set judges a page's value; one it holds already changes nothing.
    return refused(ParameterListManager()->Refusal(variable));
}

bool ParameterManager::refused(const std::string& refusal) {
    if (refusal.empty())
        return false;
    m_sLastErrorMessage = resourceText(kValueNotTakenText) + " " + refusal;
    reportError(m_sLastErrorMessage);
    TraceAlways("ParameterManager --> value refused --> " + refusal);
    return true;
}

bool ParameterManager::refusesAnyEntry(const std::string& variablesDocument) {
    std::shared_ptr<fdt::VariablesDocument> document;
    if (!fdt::VariablesConverter().Read(variablesDocument, document, m_objSchemaCache))
        return false;
    for (const auto& variable : *document->DtmVariables())
        if (refusedEntry(variable))
            return true;
    return false;
}

bool ParameterManager::NewVariablesAreWellDefined(const std::string& variablesDocument) {
    std::shared_ptr<fdt::VariablesDocument> document;
    if (!fdt::VariablesConverter().Read(variablesDocument, document, m_objSchemaCache)) {
        TraceAlways("ParameterManager --> NewVariablesAreWellDefined --> False --> Start");
        return false;
    }
    return NewVariablesAreWellDefined(*document->DtmVariables());
}

bool ParameterManager::NewVariablesAreWellDefined(const fdt::DtmVariableList& variables) {
    bool wellDefined = false;
    com::resumeNext([&] {
        long counter = 0;
        for (const auto& variable : variables) {
            TraceAlways("ParameterManager --> NewVariablesAreWellDefined -->for_loop_Counter:  " +
                        std::to_string(++counter));
            if (!isKnownVariable(variable)) {
                TraceAlways("ParameterManager --> NewVariablesAreWellDefined --> False --> " +
                            (variable ? variable->name() : std::string()));
                return;
            }
        }
        TraceAlways("ParameterManager --> NewVariablesAreWellDefined --> End");
        wellDefined = true;
    });
    return wellDefined;
}

// --- the default data set ---

std::string ParameterManager::documentLink() const {
    const std::string folder = std::filesystem::path(os::programFolder()).parent_path().string();
    std::string file;
    com::resumeNext([&] {
        for (const auto& candidate : os::filesOfFolder(os::nativePath(folder + "\\Doc"))) {
            const std::string name = candidate.filename().string();
            if (com::UCase(com::Right(name, 15)) == "KESTRIN_DTM.PDF") {
                file = name;
                return;
            }
        }
    });
    return folder + "\\Doc\\" + file;
}

void ParameterManager::SetDefaultParameter() {
    TraceAlways("ParameterManager --> SetDefaultParameter --> Step1");
    auto& offline = *ParameterListManager();
    // The DTM's own placeholders: no one read or entered them, and no one changed anything the
    // audit trail would have to tell.
    const ParameterListManager::OriginScope placeholders(offline, ValueOrigin::None);
    struct Unaudited {
        PandevDtm::ParameterListManager& list;
        const bool audits = list.AuditsChanges();
        ~Unaudited() { list.AuditsChanges(audits); }
    } const unaudited{offline};
    offline.AuditsChanges(false);
    auto put = [&](const char* name, com::Variant value, fdt::Fdt_dataType type) {
        offline.SetValueByName(name, value, type);
    };
    const auto number = [](int value) { return com::Variant(static_cast<int16_t>(value)); };
    if (m_bParentIsSafetyModule)
        put(kReadOnlyMode, "0", fdt::fdt_byte);
    put("TAG", kParameterManagerDataSetNoValue, fdt::fdt_packedAscii);
    put("MESSAGE", kParameterManagerDataSetNoValue, fdt::fdt_packedAscii);
    put("LONG_TAG", kParameterManagerDataSetNoValue, fdt::fdt_ascii);
    put("LOWER_SENSOR_LIMIT", number(0), fdt::fdt_float);
    put("UPPER_SENSOR_LIMIT", number(0), fdt::fdt_float);
    put("DEVICE_ID_NUMBER", number(0), fdt::fdt_unsigned);
    put("FINAL_ASSY_NUMBER", number(0), fdt::fdt_unsigned);
    put("MIN_SPAN", number(0), fdt::fdt_float);
    put("TRANSDUCER_SERIAL_NO", number(0), fdt::fdt_unsigned);
    for (const char* revision : {"HARD_REV", "SOFT_REV", "TRANS_SPEC_REV", "UNIV_CMD_REV"})
        put(revision, "0", fdt::fdt_byte);
    put("XFER_FNCT_CODE", number(-1), fdt::fdt_byte);
    put("ZEB_DEVICE_UPLOAD", number(0), fdt::fdt_byte);
    put("MFR_ID_CODE", number(0), fdt::fdt_unsigned);
    put("PVT_LBL_DIST_CODE", number(0), fdt::fdt_unsigned);
    for (const char* byte : {"DEVICE_PROFILE", "WRITE_PROT_CODE", "MAX_NUM_DEV_VARIABLES"})
        put(byte, number(0), fdt::fdt_byte);
    // Slots 0 to 6 name the device variables 243 to 249; slot 7 names none.
    for (int slot = 0; slot < 7; ++slot)
        put(("DEV_VAR_CODE_SLOT" + std::to_string(slot)).c_str(), number(243 + slot), fdt::fdt_unsigned);
    put("DEV_VAR_CODE_SLOT7", number(0), fdt::fdt_unsigned);
    const std::string link = documentLink();
    TraceAlways("ParameterManager --> SetDefaultParameter --> PDFFileName : " + link);
    put("ZEB_DOCUMENT_LINK", link, fdt::fdt_ascii);
    put("DESCRIPTOR", kParameterManagerDataSetNoValue, fdt::fdt_packedAscii);
    const std::string comment = com::CStr(offline.GetValueByName("ZEB_COMMENT"));
    if (comment == kParameterManagerDataSetNoValue || comment.empty())
        put("ZEB_COMMENT", resourceText(kDefaultComment), fdt::fdt_ascii);
    const std::string preambles = GetServiceEntry("PreambleCount", "");
    put("NUMBER_RQUEST_PREAM", preambles.empty() ? std::string("8") : preambles, fdt::fdt_byte);
    put("ZEB_DTM_REVISION", DtmVersionText, fdt::fdt_ascii);
    TraceAlways("ParameterManager --> SetDefaultParameter --> End");
}

bool ParameterManager::BuildDefaultParameterDocument() {
    TraceAlways("ParameterManager --> BuildDefaultParameterDocument --> Start1");
    m_sLastErrorMessage.clear();
    bool built = false;
    com::resumeNext([&] {
        m_objDtmParameter->setDtmDeviceType(m_objDeviceType);
        m_bGeneric = isGenericType(*com::required(m_objDeviceType, kParameterManagerDataSetClassName, "The DTM has no device type"));
        m_objDtmParameter->setDataSetState(1);
        m_objDtmParameter->setStorageState(kStored);
        TraceAlways("ParameterManager --> BuildDefaultParameterDocument --> Step2");
        SetDefaultParameter();
        auto& offline = *ParameterListManager();
        auto part = std::make_shared<fdt::DtmParameter>();
        part->setTag(com::CStr(offline.GetValueByName("TAG")));
        part->setReadAccess(true);
        part->setWriteAccess(true);
        part->setVariables(offline.GetNonInternalParameter());
        auto address = std::make_shared<fdt::HartAddress>();
        address->setReadAccess(true);
        address->setWriteAccess(true);
        address->setPollingAddress(0);
        part->setBusAddress(std::move(address));
        m_objDtmParameter->setDtmParameter(std::move(part));
        {
            // The new data set's own address: no one gave it.
            const ParameterListManager::OriginScope placeholder(offline, ValueOrigin::None);
            offline.SetValueByName("POLL_ADDR", com::Variant(int16_t{0}), fdt::fdt_byte);
        }
        TraceAlways("ParameterManager --> BuildDefaultParameterDocument --> Step3");
        // The instances of one device type build the same document: its text is shared.
        auto text = DefaultDocumentText::of(m_objDtmParameter, m_sLastErrorMessage, &offline);
        if (!text)
            return;
        m_sParameterDocument = std::move(text);
        m_parameterDocumentSaid.reset();
        m_parameterDocumentChanges = offline.Changes();
        built = true;
    });
    TraceAlways("ParameterManager --> BuildDefaultParameterDocument --> End");
    return built;
}

} // namespace PandevDtm

