#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace frame {

// One scripted fault of the simulated device: what goes wrong, for which command (or any), at
// which occurrence of it (1 for the first request, or every time).
struct HartFault {
    enum class Kind {
        // The device does not answer.
        NoAnswer,
        // The answer carries the response code value; an error code stops the command and its
        // data, a warning code comes with the command done and its data.
        ResponseCode,
        // The bits of value are set in the field device status byte.
        DeviceStatus,
        // The device answers a communication error: the first status byte is 0x80 | value, no data.
        CommunicationError,
        // The answer's check byte is wrong.
        BadChecksum,
        // The answer's data (after the status bytes) are cut to value bytes.
        CutData,
        // From the value-th request on the device answers nothing ever again (it is gone).
        SilentFrom,
    };
    static constexpr int kAnyCommand = -1;
    // Any command but the identity (command 0), which a connect reads: the device stays reachable.
    static constexpr int kAnyCommandButIdentity = -2;
    static constexpr int kEveryTime = 0;
    static constexpr uint8_t kBusy = 32;

    Kind kind = Kind::NoAnswer;
    int command = kAnyCommand;
    int occurrence = kEveryTime;
    int value = 0;

    static HartFault noAnswer(int command = kAnyCommand, int occurrence = kEveryTime);
    static HartFault responseCode(uint8_t code, int command = kAnyCommand, int occurrence = kEveryTime);
    static HartFault busy(int command = kAnyCommand, int occurrence = kEveryTime);
    static HartFault deviceStatus(uint8_t bits, int command = kAnyCommand, int occurrence = kEveryTime);
    // Without bits given, a framing error (0x10).
    static HartFault communicationError(uint8_t bits = 0x10, int command = kAnyCommand,
                                        int occurrence = kEveryTime);
    static HartFault badChecksum(int command = kAnyCommand, int occurrence = kEveryTime);
    static HartFault cutData(int bytes, int command = kAnyCommand, int occurrence = kEveryTime);
    static HartFault silentFrom(int request);
};

// What the faults due for one request ask of its answer.
struct HartFaultPlan {
    bool silent = false;
    std::optional<uint8_t> responseCode;
    uint8_t statusBits = 0;
    std::optional<uint8_t> communicationError;
    bool badChecksum = false;
    std::optional<std::size_t> cutTo;
};

// The scripted faults of a simulated device and the request counts they are due by. Every
// request that reaches the device counts, once in all and once for its command number (an
// extended command by its own number).
class HartFaultScript {
public:
    void add(const HartFault& fault) { m_faults.push_back(fault); }
    void clear() { m_faults.clear(); }

    // Counts the request and gathers the faults due for it.
    HartFaultPlan next(int command);
    // The requests counted so far: a fault of any command at the occurrence one more hits the next.
    int requests() const { return m_requests; }
    // The requests of the command counted so far: a fault of it at this count plus one hits its next.
    int requestsOf(int command) const {
        const auto found = m_requestsOfCommand.find(command);
        return found != m_requestsOfCommand.end() ? found->second : 0;
    }

private:
    bool due(const HartFault& fault, int command, int countOfCommand) const;

    std::vector<HartFault> m_faults;
    int m_requests = 0;
    std::map<int, int> m_requestsOfCommand;
};

} // namespace frame
