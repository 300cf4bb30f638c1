#pragma once

#include "com/Object.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ChannelDocument.h"
#include "frame/device/HartEncoding.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdt {
class IFdtCommunication;
}
namespace xml {
class SchemaCache;
}

namespace frame {

// A HART master's session through a channel, as pandev-frame's device job runs it: connect,
// send each command, disconnect, waiting (the loop pumping) for each answer before the next
// request. Create it with std::make_shared: the channel gets it as its callback.
class DeviceSession : public com::Object, public fdt::IFdtCommunicationEvents {
public:
    struct Command {
        uint16_t number = 0;
        // Nothing: the request carries no data element.
        std::optional<HartBytes> data;

        // The most request data one frame carries.
        static constexpr std::size_t kMostDataBytes = 255;

        // "COMMAND" or "COMMAND:HEXDATA": a decimal command number up to 255, and the request
        // data in hexadecimal, at most kMostDataBytes ("3:" sends no bytes); nothing for any
        // other text.
        static std::optional<Command> parse(std::string_view text);
    };

    // answerWaitMs bounds each wait for an answer.
    DeviceSession(std::shared_ptr<fdt::IFdtCommunication> channel, int64_t answerWaitMs);

    // Runs the session. True when every request was accepted and answered as asked: a connect
    // response, the device's transaction response to every command, and a disconnect response.
    // After a failed connect nothing more is sent; after a failed command the others still go.
    bool run(const ChannelDocument::Address& address, const std::vector<Command>& commands);
    // What went wrong, one line a fault.
    const std::vector<std::string>& failures() const { return m_failures; }

    // --- IFdtCommunicationEvents ---
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;

private:
    std::string nextInvokeId();
    // Waits for the answer to the request of the invoke id and reads the expected element from
    // it; nothing (and a failure noted) when none came in time or it holds no such element.
    std::optional<ChannelDocument::Part> await(const std::string& invokeId, ChannelDocument::Element expected,
                                               const std::string& what);
    void fail(std::string line) { m_failures.push_back(std::move(line)); }

    std::shared_ptr<fdt::IFdtCommunication> m_channel;
    int64_t m_answerWaitMs;
    std::shared_ptr<xml::SchemaCache> m_schemas;
    std::map<std::string, std::string> m_answers;
    bool m_aborted = false;
    int m_lastInvokeId = 0;
    std::vector<std::string> m_failures;
};

} // namespace frame
