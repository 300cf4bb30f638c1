#pragma once

#include <optional>
#include <string_view>

namespace frame {

class ParentChannel;
class SimulatedHartDevice;

// One named fault of an upload from the simulated device, set up on the device or on the
// channel in front of it, as the upload subcommand and the end-to-end tests use them. Each hits
// the upload after commands 0, 3 and 12, so what was read before it can be checked:
//   busy     the device answers command 13 busy twice, then normally
//   timeout  the device falls silent at command 13 for good; the channel answers each try with
//            its no-response error
//   error    the device answers command 13 with a response code no master repeats
//   abort    the channel aborts the connection when the request after command 12 comes
class FaultScenario {
public:
    enum class Kind { Busy, Timeout, Error, Abort };

    static constexpr int kFaultedCommand = 13;
    static constexpr int kBusyAnswers = 2;
    // "Access restricted": an error, not worth a retry.
    static constexpr int kErrorCode = 16;
    // The transaction the channel aborts at: the fourth of the upload (0, 3, 12, then 13).
    static constexpr int kAbortAtTransaction = 4;
    // The names, as the command line takes them.
    static constexpr std::string_view kNames[] = {"busy", "timeout", "error", "abort"};

    explicit FaultScenario(Kind kind) : m_kind(kind) {}
    // Nothing for a name that is none of kNames.
    static std::optional<FaultScenario> parse(std::string_view name);

    Kind kind() const { return m_kind; }
    std::string_view name() const;
    // Adds the fault's script to the device or the channel.
    void applyTo(SimulatedHartDevice& device, ParentChannel& channel) const;

private:
    Kind m_kind;
};

} // namespace frame
