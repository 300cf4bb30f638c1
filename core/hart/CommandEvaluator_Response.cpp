// The evaluation of one answer: its status bytes, its verdict and texts, the action's success
// flag, the values it carries with their audit trail, and the variables that follow them.
#include "core/hart/CommandEvaluator.h"

#include "core/device/AuditTrailGenerator.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/PandevTools.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/detail/JoinKey.h"
#include "core/hart/detail/TraceStep.h"

#include "PandevCommand/CXML_CmdResponseCode.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Response.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "PandevCommand/Fdt_responseCodeType.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/PlinthDtmMessageHandler.h"
#include "plinth/StatusEvaluator.h"

#include <algorithm>

namespace PandevDtm {

namespace {

constexpr std::string_view kCommandEvaluatorResponseClassName = "CommandEvaluator";

// Resource texts of the DTM.
constexpr long kNotCheckedText = 1639;
constexpr long kNotEvaluatedText = 1640;
constexpr long kNoDocumentText = 1641;
constexpr long kShortAnswerText = 1645;

// The confirmation ids of the actions whose success the evaluator follows.
constexpr int32_t kUpload = 1900;
constexpr int32_t kDownload = 1901;
constexpr int32_t kSelfTest = 1903;
constexpr int32_t kWriteConfiguration = 1905;
constexpr int32_t kUploadForCompare = 1906;

constexpr int16_t kIdentityCommand = 0;
constexpr int16_t kFixedCurrentCommand = 40;
// The bit of the field device status that says the loop current is fixed.
constexpr uint8_t kLoopCurrentFixedBit = 0x08;
constexpr std::string_view kFixedFlag = "ZEB_OUTPUT_CURRENT_FIXED";
constexpr std::string_view kLoopCurrent = "PV_CURR";
constexpr int16_t kAdditionalStatusCommand = 48;
constexpr std::string_view kAdditionalStatus = "ADDITIONAL_DEVICE_STATUS";
constexpr std::string_view kOnlineParameterize = "Online Parameterize";

static_assert(static_cast<int32_t>(plinth::ResponseClass::Undefined) == PandevCommand::fdt_responseCodeType_Ndef &&
                  static_cast<int32_t>(plinth::ResponseClass::Error) == PandevCommand::fdt_error &&
                  static_cast<int32_t>(plinth::ResponseClass::Warning) == PandevCommand::fdt_warning &&
                  static_cast<int32_t>(plinth::ResponseClass::Ok) == PandevCommand::fdt_ok,
              "the status evaluator's classes are the severities of the command definitions");

void traceStep(std::string_view operation, std::string_view step) {
    detail::traceStep(kCommandEvaluatorResponseClassName, operation, step);
}

// Whether the answer as the status evaluator classed it leaves its values valid.
bool isValidClass(plinth::ResponseClass responseClass) {
    return responseClass == plinth::ResponseClass::Undefined || responseClass == plinth::ResponseClass::Ok;
}

// The response definition of the additional device status alone, which takes the whole data.
std::shared_ptr<PandevCommand::CXML_Response> additionalStatusOnly() {
    auto definition = std::make_shared<PandevCommand::CXML_Response>();
    auto field = std::make_shared<PandevCommand::CXML_ParameterName>();
    field->name(std::string(kAdditionalStatus));
    definition->ParameterName()->Add(std::move(field));
    return definition;
}

bool isAdditionalStatusOnly(const std::shared_ptr<PandevCommand::CXML_Response>& response) {
    if (!response)
        return false;
    const auto& fields = response->ParameterName();
    return fields->Count() == 1 && com::objectOf(fields->Item(1), kCommandEvaluatorResponseClassName).name() == kAdditionalStatus;
}

} // namespace

bool CommandEvaluator::EvaluateResponse(const OnlineRequestEntry& request, std::string_view response) {
    traceStep("EvaluateResponse", " started");
    m_lastCommunicationError.reset();
    // A verdict describes the answer just read; one that cannot be read allows no repetition.
    m_lastResponseRepeatable = false;
    m_lastAnswerStatus.reset();
    m_lastAnsweredNames.clear();
    m_lastAnswerShort = false;
    m_lastWarnings.clear();
    bool result = false;
    com::resumeNext([&] {
        fdt::HARTCommDocument document;
        fdt::HARTCommXml reader;
        if (!reader.LoadXML(response, document, m_schemaCache)) {
            showError(resourceText(kNoDocumentText));
            showError(reader.errorString());
            showError(std::string(response));
            return;
        }
        result = GenericCommandResponse(request, document);
    });
    traceStep("EvaluateResponse", " ended");
    return result;
}

bool CommandEvaluator::GenericCommandResponse(const OnlineRequestEntry& request,
                                              const fdt::HARTCommDocument& document) {
    traceStep("GenericCommandResponse", " started");
    bool result = false;
    if (com::trap([&] { result = evaluateDocument(request, document); })) {
        m_responseTexts.insert(m_responseTexts.begin(), resourceText(kNotEvaluatedText));
        MarkSequenceFailed(request);
        result = false;
    }
    traceStep("GenericCommandResponse", " ended");
    return result;
}

bool CommandEvaluator::evaluateDocument(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document) {
    m_lastCommandNumber = request.commandNumber();
    std::shared_ptr<ResponseCodes> codes;
    if (document.transactionResponse) {
        codes = com::objectOf(m_commandManager, kCommandEvaluatorResponseClassName).GetResponseCodesForCommand(m_lastCommandNumber, request.commandExtension());
        writeStatusBytes(document);
    }
    if (!codes)
        codes = std::make_shared<ResponseCodes>();
    EvaluateRequestInSequence(request);
    if (CommandIsValid(m_lastCommandNumber, document, *codes)) {
        if (!answerIsWhole(request, document)) {
            MarkSequenceFailed(request);
            return false;
        }
        return writeValues(request, document);
    }
    if (document.communicationError)
        m_lastCommunicationError = document.communicationError;
    // An answer the device may give differently next time (busy, no answer) is no failure of the
    // action yet: the online engine repeats the request and clears the flag when it gives up.
    if (!m_lastResponseRepeatable)
        MarkSequenceFailed(request);
    return false;
}

void CommandEvaluator::writeStatusBytes(const fdt::HARTCommDocument& document) {
    auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorResponseClassName);
    const auto& status = document.transactionResponse->status;
    const uint8_t communication = status && status->communicationStatus ? *status->communicationStatus : 0;
    const uint8_t responseCode = status && status->responseCode ? *status->responseCode : 0;
    const uint8_t deviceStatus = status ? status->fieldDeviceStatus : 0;
    m_lastAnswerStatus = AnswerStatus{communication, responseCode};
    // Stored together, so the list's clients hear of them once.
    fdt::DtmVariableList bytes;
    bytes.Add(CreateVariable("RESPONSE_COM", fdt::fdt_byte, com::Variant(communication)));
    bytes.Add(CreateVariable("RESPONSE_BYTE0", fdt::fdt_byte, com::Variant(responseCode)));
    bytes.Add(CreateVariable("RESPONSE_BYTE1", fdt::fdt_byte, com::Variant(deviceStatus)));
    // Whether the loop current is fixed is the device's word in every answer that carries its
    // status, whatever the command and also one it refused or cut short: a loop fixed before a
    // page opened (by another master, or a run that ended while it was fixed) is fixed for every
    // page, the close and the documentation. A communication error carries no device status.
    const bool carriesDeviceStatus = status && communication == 0;
    const bool fixed = (deviceStatus & kLoopCurrentFixedBit) != 0;
    const bool leftFixedMode = carriesDeviceStatus && !fixed && wasFixed(list);
    if (carriesDeviceStatus)
        bytes.Add(CreateVariable(std::string(kFixedFlag), fdt::fdt_byte, com::Variant(uint8_t{fixed ? uint8_t{1} : uint8_t{0}})));
    {
        const ParameterListManager::OriginScope read(list, ValueOrigin::Read);
        list.SetParameterList(bytes, true);
    }
    // Out of fixed mode the device drives a current no answer told yet: the fixed one is no
    // longer the device's, and until a read tells the new one there is none.
    if (leftFixedMode && list.GetVariableByName(kLoopCurrent)) {
        const ParameterListManager::OriginScope unknown(list, ValueOrigin::None);
        const auto type = list.GetTypeByName(kLoopCurrent);
        list.SetValueByName(kLoopCurrent, UnreadValue(type), type);
    }
}

bool CommandEvaluator::wasFixed(ParameterListManager& list) {
    bool fixed = false;
    com::resumeNext([&] { fixed = com::CDbl(list.GetValueByName(kFixedFlag)) == 1; });
    return fixed;
}

// An answer cut short is a failed command: the fields it does carry may belong to another layout,
// and the fields it lacks would stay as if read.
bool CommandEvaluator::answerIsWhole(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document) {
    const auto& transaction = document.transactionResponse;
    const Bytes none;
    const Bytes& data = transaction && transaction->data ? *transaction->data : none;
    const auto defined = ShortAnswerLength(m_lastCommandNumber, data, request.response());
    if (!defined)
        return true;
    m_responseTexts.push_back(resourceText(kShortAnswerText) + " (" + std::to_string(data.size()) + " / " +
                              std::to_string(*defined) + ")");
    m_lastResponseRepeatable = false;
    m_lastAnswerShort = true;
    return false;
}

bool CommandEvaluator::writeValues(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document) {
    std::shared_ptr<fdt::DtmVariableList> values;
    const auto& transaction = document.transactionResponse;
    if (transaction && transaction->data) {
        values = GetValuesFromBytes(*transaction->data, request.response(), request.commandNumber());
        UpdateActiveXControlParameter(*transaction->data, request);
    } else {
        values = std::make_shared<fdt::DtmVariableList>();
    }
    if (!m_targetParameterList) {
        MarkSequenceFailed(request);
        return false;
    }
    auto& list = *m_targetParameterList;
    const ParameterListManager::OriginScope read(list, ValueOrigin::Read);
    // The join key reaches the device and nowhere else: an answer that echoes it leaves the data
    // set as it was.
    for (long position = values->Count(); position >= 1; --position)
        if (const auto& value = values->Item(position); value && value->name() == detail::kKeyValue)
            values->Remove(position);
    if (m_auditTrailOn)
        writeAuditTrail(request, *values);
    if (m_lastCommandNumber == kIdentityCommand && !com::CBool(list.GetValueByName("ZEB_DEVICE_UPLOAD")))
        list.SetValueByName("ZEB_DEVICE_UPLOAD", com::Variant(uint8_t{1}), fdt::fdt_byte);
    list.SetParameterList(*values, true);
    for (const auto& [name, bytes] : m_lastTextBytes)
        list.KeepDeviceBytes(name, bytes);
    for (const auto& value : *values)
        if (value)
            m_lastAnsweredNames.push_back(value->name());
    forgetUncarried(request, list);
    if (m_lastCommandNumber == kIdentityCommand)
        updateRevision();
    UpdateDependentVariables();
    return true;
}

// A field the answer did not carry (one of a later revision's layout: a HART 5 device's identity
// ends before the expanded one) is no value of this device: what the list held of it was another
// device's, or another revision's. An entered value stays the user's.
void CommandEvaluator::forgetUncarried(const OnlineRequestEntry& request, ParameterListManager& list) {
    const auto& response = request.response();
    if (!response)
        return;
    const ParameterListManager::OriginScope unknown(list, ValueOrigin::None);
    for (const auto& field : *response->ParameterName()) {
        const std::string& name = field ? field->name() : std::string();
        if (name.empty() || IsConstantName(name) || name == detail::kKeyValue ||
            std::find(m_lastAnsweredNames.begin(), m_lastAnsweredNames.end(), name) != m_lastAnsweredNames.end() ||
            list.OriginOf(name).kind != ValueOrigin::Read)
            continue;
        const auto type = list.GetTypeByName(name);
        list.SetValueByName(name, UnreadValue(type), type);
    }
}

bool CommandEvaluator::CommandIsValid(int16_t commandNumber, const fdt::HARTCommDocument& document,
                                      const ResponseCodes& codes) {
    traceStep("CommandIsValid", " started");
    m_responseTexts.clear();
    m_responseDetailTexts.clear();
    m_deviceStatusTexts.clear();
    bool valid = false;
    if (com::trap([&] { valid = classify(document, codes); })) {
        m_responseTexts.insert(m_responseTexts.begin(),
                               resourceText(kNotCheckedText) + " " + std::to_string(commandNumber));
        valid = false;
    }
    traceStep("CommandIsValid", " ended");
    return valid;
}

bool CommandEvaluator::classify(const fdt::HARTCommDocument& document, const ResponseCodes& codes) {
    auto verdict = com::objectOf(m_statusEvaluator, kCommandEvaluatorResponseClassName).Evaluate(document);
    m_lastResponseRepeatable = verdict.repeatable;
    m_responseTexts = std::move(verdict.texts);
    m_responseDetailTexts = std::move(verdict.detailTexts);
    m_deviceStatusTexts = std::move(verdict.deviceStatusTexts);
    bool valid = isValidClass(verdict.responseClass);
    const auto& transaction = document.transactionResponse;
    if (codes.Count() == 0 || !transaction || !transaction->status || !transaction->status->responseCode)
        return valid;
    const int16_t code = *transaction->status->responseCode;
    for (const auto& definition : codes) {
        if (com::objectOf(definition, kCommandEvaluatorResponseClassName).responseCodeNumber() != code)
            continue;
        switch (definition->responseCodeType()) {
        case PandevCommand::fdt_error:
            m_responseTexts.push_back(definition->responseCodeMessage());
            valid = false;
            break;
        case PandevCommand::fdt_warning:
            m_lastWarnings.push_back(definition->responseCodeMessage());
            m_responseDetailTexts.push_back(definition->responseCodeMessage());
            break;
        case PandevCommand::fdt_ok: m_responseDetailTexts.push_back(definition->responseCodeMessage()); break;
        default: break;
        }
    }
    return valid;
}

void CommandEvaluator::EvaluateRequestInSequence(const OnlineRequestEntry& request) {
    const auto entryPoint = request.entryPoint();
    if (entryPoint == PandevCommand::fdt_first || entryPoint == PandevCommand::fdt_only)
        setSequenceFlag(request.confirmationId(), true);
}

void CommandEvaluator::MarkSequenceFailed(const OnlineRequestEntry& request) {
    setSequenceFlag(request.confirmationId(), false);
}

void CommandEvaluator::setSequenceFlag(int32_t confirmationId, bool value) {
    switch (confirmationId) {
    case kDownload:
    case kWriteConfiguration: m_downloadOK = value; break;
    case kUpload:
    case kUploadForCompare: m_uploadOK = value; break;
    case kSelfTest: m_selfTestOK = value; break;
    default: break;
    }
}

void CommandEvaluator::writeAuditTrail(const OnlineRequestEntry& request, const fdt::DtmVariableList& values) {
    const auto command = com::objectOf(m_commandManager, kCommandEvaluatorResponseClassName).GetCommand(m_lastCommandNumber, request.commandExtension());
    const auto sink = m_auditTrail.lock();
    if (!command || !sink)
        return;
    switch (command->commandType()) {
    case PandevCommand::fdt_write: auditChangedVariables(*sink, values); break;
    case PandevCommand::fdt_action: auditAction(*sink, *command); break;
    default: break;
    }
}

void CommandEvaluator::auditChangedVariables(plinth::AuditTrailSink& sink, const fdt::DtmVariableList& values) {
    auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorResponseClassName);
    std::optional<bool> begun;
    for (const auto& decoded : values) {
        const auto current = list.GetVariableByName(com::objectOf(decoded, kCommandEvaluatorResponseClassName).name());
        if (VariablesEqual(current, decoded))
            continue;
        if (!begun)
            begun = sink.AuditTrailBegin(m_systemTag);
        sink.AuditTrailWrite(m_systemTag, AuditTrailDocument(current, decoded, kOnlineParameterize));
    }
    if (begun)
        sink.AuditTrailEnd(m_systemTag, *begun);
}

void CommandEvaluator::auditAction(plinth::AuditTrailSink& sink, PandevCommand::CXML_HARTCommand& command) {
    if (!sink.AuditTrailBegin(m_systemTag))
        return;
    auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorResponseClassName);
    // The values the list holds before this answer's values are written.
    std::string text = command.commandComment();
    if (const auto response = command.Response()) {
        for (const auto& field : *response->ParameterName())
            text += ": " + com::CStr(list.GetValueByName(com::objectOf(field, kCommandEvaluatorResponseClassName).name()));
    }
    sink.AuditTrailWrite(m_systemTag, AuditTrailEvent(m_lastCommandNumber, text));
    sink.AuditTrailEnd(m_systemTag, true);
}

void CommandEvaluator::updateRevision() {
    auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorResponseClassName);
    // The DTM has one revision, the connected device's: an identity read into the list of a
    // compare or of a single access tells it as well as one read into the data set.
    const auto& revision = m_revision ? m_revision : list.GetInstanceofHARTVersion();
    auto& version = com::objectOf(revision, kCommandEvaluatorResponseClassName);
    version.SetHARTVersion(com::CInt(list.GetValueByName("UNIV_CMD_REV")), com::CInt(list.GetValueByName("DEVICE_PROFILE")));
    version.ToldByDevice(true);
    m_revisionAnswered = true;
    if (auto functions = m_functionManager.lock())
        functions->ResetFunctions();
}

void CommandEvaluator::UpdateDependentVariables() {
    if (m_lastCommandNumber != kFixedCurrentCommand || !m_responseTexts.empty() || !m_targetParameterList)
        return;
    traceStep("UpdateDependentVariables", " started");
    auto& list = *m_targetParameterList;
    const com::Variant fixed = list.GetValueByName("FIXED_OUTPUT_CURRENT");
    const bool isFixed = com::CDbl(fixed) != 0;
    // Out of fixed mode the device reports 0, which is no loop current: the status of the answer
    // made the fixed one no value, until a read tells the current the device drives again. The
    // flag of fixed mode follows the status of every answer, this one's included.
    if (isFixed)
        list.SetValueByName(kLoopCurrent, fixed, list.GetTypeByName(kLoopCurrent));
    traceStep("UpdateDependentVariables", " ended");
}

void CommandEvaluator::UpdateActiveXControlParameter(const Bytes& data, const OnlineRequestEntry& request) {
    if (m_lastCommandNumber != kAdditionalStatusCommand || isAdditionalStatusOnly(request.response()))
        return;
    traceStep("UpdateActiveXControlParameter", " started");
    auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorResponseClassName);
    // The pages show every status byte, whatever the device type's definition of command 48 lists.
    if (!list.GetVariableByName(kAdditionalStatus))
        list.SetValueByName(kAdditionalStatus, com::Variant(Bytes{}), fdt::fdt_hexString);
    const auto decoded = GetValuesFromBytes(data, additionalStatusOnly(), m_lastCommandNumber);
    if (decoded->Count() > 0) {
        const com::Variant value = GetVariableValue(decoded->Item(1));
        if (value.type() == com::VarType::Bytes)
            list.SetValueByName(kAdditionalStatus, value, fdt::fdt_hexString);
    }
    traceStep("UpdateActiveXControlParameter", " ended");
}

} // namespace PandevDtm
