#pragma once
// The response evaluation of HART transactions. For each answer it records the three status
// bytes in the target list, asks the framework's status evaluator for the answer's class, texts
// and whether it may be repeated, adds the texts of the command's own response-code
// definitions, writes the values the data bytes carry into the parameter list the request named
// (TargetParameterList), keeps the success flag of the running upload, download or self test,
// writes audit-trail entries and updates the variables that follow particular commands (the
// HART revision after command 0, whichever list the answer went to, the fixed output current
// after command 40, the additional device status after command 48). The online engine reads the verdicts and texts afterwards.
//
// What it holds for decoding: one byte converter for its whole life and the four texts a float
// field reads as when it holds no number, built with the locale's decimal separator at creation.
//
// Ownership: the parameter manager creates one on first need and releases it at its end. The
// evaluator owns its status evaluator and byte converter and holds the schema cache, the resource
// server, the command definitions and, between evaluations, the target list it was given; the
// kernel's views and the function manager belong to the DTM object and are held weakly.

#include "core/hart/GenericCommandManager.h"

#include "com/Object.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PandevCommand {
class CXML_Response;
}

namespace fdt {
class CommunicationError;
struct HARTCommDocument;
} // namespace fdt

namespace plinth {
class AuditTrailSink;
class ByteConverter;
class PlinthDtmMessageHandler;
class ResourceServer;
class StatusEvaluator;
class TimeConverter;
class UserMessageService;
} // namespace plinth

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class FunctionManager;
class HARTVersion;
class Main;
class OnlineRequestEntry;
class ParameterListManager;

class CommandEvaluator : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.CommandEvaluator";

    using Bytes = std::vector<uint8_t>;

    CommandEvaluator();
    ~CommandEvaluator() override;

    // --- for the other classes of the DTM library ---
    // Keeps the tag and the schema cache, creates the status evaluator (by ProgID) and takes the
    // services of the DTM object's kernel, the function manager, the parameter manager's command
    // definitions and whether the DTM keeps an audit trail. The message service is not used.
    void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> schemaCache,
                    const std::shared_ptr<plinth::UserMessageService>& messageService,
                    const std::shared_ptr<Main>& dtm);
    // Evaluates the answer to the request: True when it was valid and its values were written.
    // A text that is no HART communication document shows three error messages and changes
    // nothing but the communication error and the repeat verdict of the last answer, which it
    // clears.
    bool EvaluateResponse(const OnlineRequestEntry& request, std::string_view response);

    // The list that receives the values of the response being evaluated; it also defines the
    // length, data type and commands of each response field.
    void TargetParameterList(std::shared_ptr<ParameterListManager> list) { m_targetParameterList = std::move(list); }
    const std::shared_ptr<ParameterListManager>& TargetParameterList() const { return m_targetParameterList; }

    // The success flags of the running download or configuration write, upload or upload for
    // compare, and self test: set by the first request of the action, cleared by a failing one.
    bool DownloadOK() const { return m_downloadOK; }
    void DownloadOK(bool value) { m_downloadOK = value; }
    bool UploadOK() const { return m_uploadOK; }
    void UploadOK(bool value) { m_uploadOK = value; }
    bool SelfTestOK() const { return m_selfTestOK; }
    void SelfTestOK(bool value) { m_selfTestOK = value; }
    // Sets the flag of the request's action when the request opens it (first or only).
    void EvaluateRequestInSequence(const OnlineRequestEntry& request);

    // What the last evaluated answer said: its command, its error texts, its warning and
    // information texts (each a new array), its communication error, and whether the status
    // evaluator allows the request to be sent again.
    int16_t LastCommandNumber() const { return m_lastCommandNumber; }
    // The names of the values the last answer carried (a short or older revision's answer
    // carries fewer than its command defines); empty after an answer without values.
    const std::vector<std::string>& LastAnsweredNames() const { return m_lastAnsweredNames; }
    // Whether the last answer was shorter than its command's layout.
    bool LastAnswerShort() const { return m_lastAnswerShort; }
    // The warnings of the last answer's response code: the command was done, with a reservation.
    const std::vector<std::string>& LastWarnings() const { return m_lastWarnings; }
    std::vector<std::string> ResponseTexts() const { return m_responseTexts; }
    std::vector<std::string> ResponseDetailTexts() const { return m_responseDetailTexts; }
    // Those of the detail texts that the field device status gave: the device's, not the command's.
    const std::vector<std::string>& DeviceStatusTexts() const { return m_deviceStatusTexts; }
    const std::shared_ptr<fdt::CommunicationError>& LastCommunicationError() const { return m_lastCommunicationError; }
    bool LastResponseRepeatable() const { return m_lastResponseRepeatable; }
    // The status bytes of the last evaluated answer, as the device sent them (0 where the answer
    // had none); nothing when no answer came (a communication error) or its text could not be
    // read. The status variables of the target list keep the last answer's bytes instead, which
    // a missing answer does not overwrite.
    struct AnswerStatus {
        uint8_t communication = 0;
        uint8_t responseCode = 0;
    };
    const std::optional<AnswerStatus>& LastAnswerStatus() const { return m_lastAnswerStatus; }
    // Whether an answer to command 0 has told the device's revision since the evaluator was made.
    bool RevisionAnswered() const { return m_revisionAnswered; }

    // New variables (without keys, in response order) of the fields of the response definition
    // that the data bytes carry: a constant field ("$") takes one byte and yields nothing; the
    // answer of the command answered, when it is an extended one (numbered above 255), starts
    // after the two bytes of its number, whatever list the values go to; a field
    // the data are too short for yields nothing, except a hex string, which holds the whole
    // data. Decoding stops at the first field that fails (one the target list does not know
    // among them) and hands out what it made so far.
    std::shared_ptr<fdt::DtmVariableList>
    GetValuesFromBytes(const Bytes& data, const std::shared_ptr<PandevCommand::CXML_Response>& response,
                       int16_t commandNumber);
    // The bytes of each text field the last GetValuesFromBytes decoded, by name, as the device sent them.
    const std::vector<std::pair<std::string, Bytes>>& LastTextBytes() const { return m_lastTextBytes; }

    // The data bytes the response definition lays out when the answer to the command carries
    // fewer, else nothing. An answer may end early at a field's end only where the protocol
    // lets it (an older revision's identity, range or flag reset, fewer dynamic variables); the
    // additional status and the device variables of command 9 take what comes, and a hex string
    // takes the rest of the data.
    std::optional<int32_t> ShortAnswerLength(int16_t commandNumber, const Bytes& data,
                                             const std::shared_ptr<PandevCommand::CXML_Response>& response) const;

private:
    // The fields of the response the answer did not carry, held as read, become no value.
    void forgetUncarried(const OnlineRequestEntry& request, ParameterListManager& list);
    using ResponseCodes = GenericCommandManager::ResponseCodeCollection;

    bool GenericCommandResponse(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document);
    bool evaluateDocument(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document);
    bool writeValues(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document);
    bool answerIsWhole(const OnlineRequestEntry& request, const fdt::HARTCommDocument& document);
    void writeStatusBytes(const fdt::HARTCommDocument& document);
    // Whether the list holds the loop current as fixed, as the last answer before this one said.
    static bool wasFixed(ParameterListManager& list);
    bool CommandIsValid(int16_t commandNumber, const fdt::HARTCommDocument& document, const ResponseCodes& codes);
    bool classify(const fdt::HARTCommDocument& document, const ResponseCodes& codes);
    void MarkSequenceFailed(const OnlineRequestEntry& request);
    void setSequenceFlag(int32_t confirmationId, bool value);
    void writeAuditTrail(const OnlineRequestEntry& request, const fdt::DtmVariableList& values);
    void auditChangedVariables(plinth::AuditTrailSink& sink, const fdt::DtmVariableList& values);
    void auditAction(plinth::AuditTrailSink& sink, PandevCommand::CXML_HARTCommand& command);
    void updateRevision();
    void UpdateDependentVariables();
    void UpdateActiveXControlParameter(const Bytes& data, const OnlineRequestEntry& request);
    // The DTM's own text of the number.
    std::string resourceText(long number) const;
    void showError(const std::string& text) const;

    // The decoding of one field; nothing for a data type without a rule.
    struct Field {
        const std::string& name;
        fdt::Fdt_dataType dataType;
        int32_t length;
    };
    std::shared_ptr<fdt::DtmVariable> decodeField(const Bytes& data, int32_t& position, const Field& field,
                                                  const plinth::TimeConverter& time) const;
    std::shared_ptr<fdt::DtmVariable> decodeFloat(const Bytes& data, int32_t position, const Field& field) const;
    static std::shared_ptr<fdt::DtmVariable> decodeUnsigned(const Bytes& data, int32_t& position, const Field& field,
                                                            const plinth::ByteConverter& bytes);
    bool isSpecialNumberText(std::string_view text) const;

    std::string m_systemTag;
    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    std::shared_ptr<ParameterListManager> m_targetParameterList;
    std::shared_ptr<plinth::ResourceServer> m_resourceServer;
    std::string m_resourceFolder;
    std::shared_ptr<GenericCommandManager> m_commandManager;
    std::weak_ptr<plinth::PlinthDtmMessageHandler> m_messageHandler;
    std::weak_ptr<plinth::AuditTrailSink> m_auditTrail;
    std::weak_ptr<FunctionManager> m_functionManager;
    // The DTM's one revision, held by its data set's list; none without a DTM.
    std::shared_ptr<HARTVersion> m_revision;
    bool m_revisionAnswered = false;
    bool m_auditTrailOn = false;
    std::shared_ptr<plinth::StatusEvaluator> m_statusEvaluator;
    std::shared_ptr<plinth::ByteConverter> m_byteConverter;

    int16_t m_lastCommandNumber = 0;
    std::vector<std::string> m_lastAnsweredNames;
    std::vector<std::pair<std::string, Bytes>> m_lastTextBytes;
    bool m_lastAnswerShort = false;
    std::vector<std::string> m_lastWarnings;
    bool m_downloadOK = false;
    bool m_uploadOK = false;
    bool m_selfTestOK = false;
    std::vector<std::string> m_responseTexts;
    std::vector<std::string> m_responseDetailTexts;
    std::vector<std::string> m_deviceStatusTexts;
    std::shared_ptr<fdt::CommunicationError> m_lastCommunicationError;
    bool m_lastResponseRepeatable = false;
    std::optional<AnswerStatus> m_lastAnswerStatus;
    // "1.#QNAN", "-1.#QNAN", "1.#INF" and "-1.#INF" with the locale's decimal separator.
    std::array<std::string, 4> m_specialNumberTexts;
};

} // namespace PandevDtm
