#pragma once
// One HART request of an online action: the request document of one command and what the online
// engine and the response evaluation need to know about it (its action, its place in that
// action, what to report, where the answer goes). The command sequencer queues these records,
// the online engine sends them one at a time and keeps them while they are on the wire. Connect
// requests travel in the same record.
//
// Ownership: the record holds the response definition and the variable list it writes into; the
// receiver of the answer is held weakly, as every callback handed to a request is.

#include "com/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace PandevCommand {
class CXML_Response;
}

namespace plinth {
class IBaseCommunicationCallback;
}

namespace PandevDtm {

class ParameterListManager;

class OnlineRequestEntry : public com::Object {
public:
    // The placeholder of a request document that is built from the variable values current at
    // sending time; the sixth letter is U+00ED, so only this exact text counts.
    static constexpr std::string_view kLateBinding = "<LateB\xC3\xADnding>";

    OnlineRequestEntry();
    ~OnlineRequestEntry() override;

    const std::string& invokeId() const { return m_invokeId; }
    void invokeId(std::string value) { m_invokeId = std::move(value); }
    const std::string& communicationReference() const { return m_communicationReference; }
    void communicationReference(std::string value) { m_communicationReference = std::move(value); }
    const std::string& requestDocument() const { return m_requestDocument; }
    void requestDocument(std::string value) { m_requestDocument = std::move(value); }
    bool isLateBound() const { return m_requestDocument == kLateBinding; }
    const std::shared_ptr<PandevCommand::CXML_Response>& response() const { return m_response; }
    void response(std::shared_ptr<PandevCommand::CXML_Response> value) { m_response = std::move(value); }
    // Nothing when none was set or the receiver is gone.
    std::shared_ptr<plinth::IBaseCommunicationCallback> callback() const { return m_callback.lock(); }
    void callback(std::weak_ptr<plinth::IBaseCommunicationCallback> value) { m_callback = std::move(value); }
    bool generateErrorMessage() const { return m_generateErrorMessage; }
    void generateErrorMessage(bool value) { m_generateErrorMessage = value; }
    int32_t progress() const { return m_progress; }
    void progress(int32_t value) { m_progress = value; }
    bool cyclic() const { return m_cyclic; }
    void cyclic(bool value) { m_cyclic = value; }
    int32_t confirmationId() const { return m_confirmationId; }
    void confirmationId(int32_t value) { m_confirmationId = value; }
    // An Fdt_entryPoint value: 1 first, 2 intermediate, 3 last, 4 only; 0 when none was set.
    int32_t entryPoint() const { return m_entryPoint; }
    void entryPoint(int32_t value) { m_entryPoint = value; }
    const std::shared_ptr<ParameterListManager>& parameterList() const { return m_parameterList; }
    void parameterList(std::shared_ptr<ParameterListManager> value) { m_parameterList = std::move(value); }
    int16_t commandNumber() const { return m_commandNumber; }
    void commandNumber(int16_t value) { m_commandNumber = value; }
    const std::string& commandExtension() const { return m_commandExtension; }
    void commandExtension(std::string value) { m_commandExtension = std::move(value); }
    // How often the request was sent again for the answer it waits for; a failure is reported
    // once, after the last try, and names the tries.
    int32_t retries() const { return m_retries; }
    void retries(int32_t value) { m_retries = value; }
    // A read that follows a write's commands to bring back what they may have moved: it goes out
    // only when the write's account owes it.
    bool readBack() const { return m_readBack; }
    void readBack(bool value) { m_readBack = value; }

private:
    std::string m_invokeId;
    std::string m_communicationReference;
    std::string m_requestDocument;
    std::shared_ptr<PandevCommand::CXML_Response> m_response;
    std::weak_ptr<plinth::IBaseCommunicationCallback> m_callback;
    bool m_generateErrorMessage = false;
    int32_t m_progress = 0;
    bool m_cyclic = false;
    int32_t m_confirmationId = 0;
    int32_t m_entryPoint = 0;
    std::shared_ptr<ParameterListManager> m_parameterList;
    int16_t m_commandNumber = 0;
    std::string m_commandExtension;
    int32_t m_retries = 0;
    bool m_readBack = false;
};

} // namespace PandevDtm
