#include "plinth/StatusEvaluator.h"

#include "plinth/ResourceServer.h"

#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "os/Paths.h"

#include <array>

namespace plinth {

namespace {

// Framework texts (numbers of the files in kResourceFolder).
constexpr long kResponseCodeText = 1060;         // "Response code"
constexpr long kCommunicationErrorText = 1061;   // "Communication error"
constexpr long kSpecificErrorText = 1062;        // a code whose meaning the command defines
constexpr long kSpecificWarningText = 1063;
constexpr long kUndefinedCodeText = 1064;        // a code HART reserves
constexpr long kCommunicationStatusBits = 1070;  // + bit 0 to 6
constexpr long kFieldDeviceStatusBits = 1080;    // + bit 0 to 7
constexpr long kOwnTexts = 1100;                 // + the code, for a code of one meaning
constexpr long kOwnText = -1;

// The response codes as a HART master treats them, in ranges that cover 0 to 255 once each:
//   code                                class   repeat  text
//   0                                   ok      no      none
//   1, 37-59, 128-255                   error   no      undefined code
//   2-7, 16-23, 35, 36, 60-63           error   no      its own
//   8, 14, 24-27, 30, 31, 96-111        ok      no      command-specific warning (a detail)
//   9-13, 15, 28, 29, 65-95, 112-127    error   no      command-specific error
//   32 busy, 33 and 34 delayed response initiated and running
//                                       error   yes     its own
//   64                                  error   no      "Command not implemented"
struct CodeRange {
    int first;
    int last;
    ResponseClass responseClass;
    bool repeatable;
    long text;
};
constexpr ResponseClass kOk = ResponseClass::Ok;
constexpr ResponseClass kError = ResponseClass::Error;
constexpr CodeRange kCodeRanges[] = {
    {0, 0, kOk, false, 0},
    {1, 1, kError, false, kUndefinedCodeText},
    {2, 7, kError, false, kOwnText},
    {8, 8, kOk, false, kSpecificWarningText},
    {9, 13, kError, false, kSpecificErrorText},
    {14, 14, kOk, false, kSpecificWarningText},
    {15, 15, kError, false, kSpecificErrorText},
    {16, 23, kError, false, kOwnText},
    {24, 27, kOk, false, kSpecificWarningText},
    {28, 29, kError, false, kSpecificErrorText},
    {30, 31, kOk, false, kSpecificWarningText},
    {32, 34, kError, true, kOwnText},
    {35, 36, kError, false, kOwnText},
    {37, 59, kError, false, kUndefinedCodeText},
    {60, 63, kError, false, kOwnText},
    {64, 64, kError, false, StatusEvaluator::kNotImplementedText},
    {65, 95, kError, false, kSpecificErrorText},
    {96, 111, kOk, false, kSpecificWarningText},
    {112, 127, kError, false, kSpecificErrorText},
    {128, 255, kError, false, kUndefinedCodeText},
};

constexpr bool coversEveryCodeOnce() {
    int next = 0;
    for (const auto& range : kCodeRanges) {
        if (range.first != next || range.last < range.first)
            return false;
        next = range.last + 1;
    }
    return next == 256;
}
static_assert(coversEveryCodeOnce(), "the ranges of response codes follow each other from 0 to 255");

struct CodeRule {
    ResponseClass responseClass = ResponseClass::Error;
    bool repeatable = false;
    long text = 0;
};

constexpr std::array<CodeRule, 256> codeRules() {
    std::array<CodeRule, 256> rules{};
    for (const auto& range : kCodeRanges) {
        for (int code = range.first; code <= range.last; ++code)
            rules[static_cast<std::size_t>(code)] = {range.responseClass, range.repeatable,
                                                    range.text == kOwnText ? kOwnTexts + code : range.text};
    }
    return rules;
}
constexpr std::array<CodeRule, 256> kCodeRules = codeRules();

// The first status byte of a communication error carries bit 7; the bits below it name the faults.
constexpr int kCommunicationStatusBitCount = 7;

} // namespace

StatusEvaluator::StatusEvaluator() = default;
StatusEvaluator::~StatusEvaluator() = default;

void StatusEvaluator::Initialize(std::shared_ptr<xml::SchemaCache> schemaCache,
                                 std::shared_ptr<ResourceServer> resourceServer) {
    m_schemaCache = std::move(schemaCache);
    m_resourceServer = std::move(resourceServer);
    m_resourcePath = os::programFolder() + kResourceFolder;
}

StatusEvaluator::Verdict StatusEvaluator::EvaluateText(std::string_view responseText) {
    fdt::HARTCommDocument document;
    fdt::HARTCommXml reader;
    if (reader.LoadXML(responseText, document, m_schemaCache))
        return Evaluate(document);
    Verdict verdict;
    verdict.responseClass = ResponseClass::Error;
    verdict.texts.push_back(reader.errorString());
    return verdict;
}

StatusEvaluator::Verdict StatusEvaluator::Evaluate(const fdt::HARTCommDocument& response) {
    Verdict verdict;
    if (!response.transactionResponse) {
        if (const auto& error = response.communicationError) {
            verdict.responseClass = ResponseClass::Error;
            verdict.texts.push_back(!error->description().empty()
                                        ? error->description()
                                        : text(kCommunicationErrorText) + " " + std::to_string(error->errorCode()));
            verdict.repeatable = error->errorCode() == kNoResponse || error->errorCode() == kInvalidResponse;
        }
        return verdict;
    }
    const auto& status = response.transactionResponse->status;
    if (!status)
        return verdict;
    if (status->communicationStatus)
        addCommunicationStatus(*status->communicationStatus, verdict);
    else
        addResponseCode(status->responseCode.value_or(0), verdict);
    addFieldDeviceStatus(status->fieldDeviceStatus, verdict);
    return verdict;
}

void StatusEvaluator::addResponseCode(uint8_t code, Verdict& verdict) const {
    const CodeRule& rule = kCodeRules[code];
    verdict.responseClass = rule.responseClass;
    verdict.repeatable = rule.repeatable;
    if (rule.text == 0)
        return;
    std::string line = text(kResponseCodeText) + " " + std::to_string(code) + ": " + text(rule.text);
    (rule.responseClass == ResponseClass::Error ? verdict.texts : verdict.detailTexts).push_back(std::move(line));
}

void StatusEvaluator::addCommunicationStatus(uint8_t status, Verdict& verdict) const {
    verdict.responseClass = ResponseClass::Error;
    // The request or its answer was garbled on the wire (parity, overrun, framing, check byte,
    // buffer overflow): a HART master sends the request again, as for a garbled reply.
    verdict.repeatable = true;
    for (int bit = kCommunicationStatusBitCount - 1; bit >= 0; --bit) {
        if (status & (1u << bit))
            verdict.texts.push_back(text(kCommunicationStatusBits + bit));
    }
    // A status byte that names no fault still says that the request did not arrive intact.
    if (verdict.texts.empty())
        verdict.texts.push_back(text(kCommunicationErrorText) + " " + std::to_string(status));
}

void StatusEvaluator::addFieldDeviceStatus(uint8_t status, Verdict& verdict) const {
    for (int bit = 7; bit >= 0; --bit) {
        if (status & (1u << bit)) {
            verdict.detailTexts.push_back(text(kFieldDeviceStatusBits + bit));
            verdict.deviceStatusTexts.push_back(verdict.detailTexts.back());
        }
    }
}

std::string StatusEvaluator::text(long number) const {
    return m_resourceServer ? m_resourceServer->GetText(number, m_resourcePath) : std::string();
}

} // namespace plinth
