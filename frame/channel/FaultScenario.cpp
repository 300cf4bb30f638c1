/*
 * Turns a scenario name into a kind of fault and scripts that fault on the simulated device or,
 * for an abort, on the channel.
 */
#include "frame/channel/FaultScenario.h"

#include "frame/channel/ParentChannel.h"
#include "frame/device/SimulatedHartDevice.h"

#include <iterator>

namespace frame {

std::optional<FaultScenario> FaultScenario::parse(std::string_view name) {
    // The index doubles as the enum value, so kNames and Kind must keep the same order.
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name)
            return FaultScenario(static_cast<Kind>(i));
    return std::nullopt;
}

std::string_view FaultScenario::name() const {
    return kNames[static_cast<std::size_t>(m_kind)];
}

void FaultScenario::applyTo(SimulatedHartDevice& device, ParentChannel& channel) const {
    switch (m_kind) {
    case Kind::Busy:
        // Occurrences count from 1: the first and second command 13 are answered busy and the
        // third is not.
        for (int occurrence = 1; occurrence <= kBusyAnswers; ++occurrence)
            device.addFault(HartFault::busy(kFaultedCommand, occurrence));
        break;
    case Kind::Timeout:
        device.addFault(HartFault::noAnswer(kFaultedCommand));
        break;
    case Kind::Error:
        device.addFault(HartFault::responseCode(kErrorCode, kFaultedCommand));
        break;
    case Kind::Abort:
        // The channel starts its count anew at each connect.
        channel.addFault(ParentChannel::Fault::abortAt(kAbortAtTransaction));
        break;
    }
}

} // namespace frame
