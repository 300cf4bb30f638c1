#pragma once
// The framework's classification of a HART response: whether the answer counts as good, what
// the device or the channel reported, and whether a HART master would send the request again.
// The response evaluation of a DTM creates one by ProgID, so a test may register another that
// answers whatever it needs.
//
// Per response document:
//   only a communication error   error; its description (else "Communication error <code>");
//                                repeatable for the channel's codes 1 (no response) and
//                                2 (invalid response)
//   communication status         error; one text per set bit; not repeatable
//   response code                by the table in StatusEvaluator.cpp: 0 ok; warnings ok with
//                                their text among the details; busy and a delayed response
//                                initiated or running an error worth repeating; any other an
//                                error. A code's text reads "Response code <n>: <text>".
//   field device status          one detail text per set bit; the class stays as it is
//   no status                    class Undefined, no texts
// Texts are the framework's own, read through the resource server from the folder
// "ZEBResourceServerData" beside the programs.
//
// Ownership: created and held by its user; it holds the schema cache and the resource server it
// was given.

#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fdt {
struct HARTCommDocument;
}

namespace xml {
class SchemaCache;
}

namespace plinth {

class ResourceServer;

// Numbered as the command definitions number the severity of a response code.
enum class ResponseClass : int32_t {
    Undefined = 0,
    Error = 1,
    Warning = 2,
    Ok = 3,
};

class StatusEvaluator : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.StatusEvaluator";
    static constexpr const char* kClassId = "{9B47E2D1-3C85-4F0A-B6E2-7D1A4C8F5E93}";
    // The folder of the framework's texts, below the program folder.
    static constexpr const char* kResourceFolder = "\\ZEBResourceServerData";
    // "Command not implemented", the text of response code 64.
    static constexpr long kNotImplementedText = 1020;
    // The channel's communication errors that a request may be sent again after.
    static constexpr int32_t kNoResponse = 1;
    static constexpr int32_t kInvalidResponse = 2;

    struct Verdict {
        ResponseClass responseClass = ResponseClass::Undefined;
        // Errors, then warnings and information.
        std::vector<std::string> texts;
        std::vector<std::string> detailTexts;
        bool repeatable = false;
        // Those of the detail texts that the field device status gave, which every answer of the
        // device carries; the others are the response code's, of the one command.
        std::vector<std::string> deviceStatusTexts;
    };

    StatusEvaluator();
    ~StatusEvaluator() override;

    void Initialize(std::shared_ptr<xml::SchemaCache> schemaCache, std::shared_ptr<ResourceServer> resourceServer);

    // The verdict on a response document text; a text that is no HART communication document
    // is an error whose text is the loader's.
    Verdict EvaluateText(std::string_view responseText);
    // The verdict on a response document already read.
    virtual Verdict Evaluate(const fdt::HARTCommDocument& response);

private:
    void addResponseCode(uint8_t code, Verdict& verdict) const;
    void addCommunicationStatus(uint8_t status, Verdict& verdict) const;
    void addFieldDeviceStatus(uint8_t status, Verdict& verdict) const;
    // The text of the number in the user's language; empty without a resource server.
    std::string text(long number) const;

    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    std::shared_ptr<ResourceServer> m_resourceServer;
    std::string m_resourcePath;
};

} // namespace plinth
