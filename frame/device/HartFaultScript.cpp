/*
 * Builds scripted faults and works out which of them hit a request. For each request, next raises
 * the counters, asks due about each fault and folds the hits into one plan for the device to carry
 * out. Faults stay in the script after they hit, so the counters alone decide whether one comes up
 * again.
 */
#include "frame/device/HartFaultScript.h"

namespace frame {

HartFault HartFault::noAnswer(int command, int occurrence) {
    return {Kind::NoAnswer, command, occurrence, 0};
}

HartFault HartFault::responseCode(uint8_t code, int command, int occurrence) {
    return {Kind::ResponseCode, command, occurrence, code};
}

HartFault HartFault::busy(int command, int occurrence) {
    return responseCode(kBusy, command, occurrence);
}

HartFault HartFault::deviceStatus(uint8_t bits, int command, int occurrence) {
    return {Kind::DeviceStatus, command, occurrence, bits};
}

HartFault HartFault::communicationError(uint8_t bits, int command, int occurrence) {
    return {Kind::CommunicationError, command, occurrence, bits};
}

HartFault HartFault::badChecksum(int command, int occurrence) {
    return {Kind::BadChecksum, command, occurrence, 0};
}

HartFault HartFault::cutData(int bytes, int command, int occurrence) {
    return {Kind::CutData, command, occurrence, bytes};
}

HartFault HartFault::silentFrom(int request) {
    return {Kind::SilentFrom, kAnyCommand, kEveryTime, request};
}

// Status bits of several due faults add up; for a response code, communication error or cut, the
// fault added last wins.
HartFaultPlan HartFaultScript::next(int command) {
    ++m_requests;
    const int countOfCommand = ++m_requestsOfCommand[command];
    HartFaultPlan plan;
    for (const HartFault& fault : m_faults) {
        if (fault.kind == HartFault::Kind::SilentFrom) {
            // Command and occurrence play no part here: silentFrom(3) leaves requests 1 and 2
            // alone and silences the third and later ones.
            plan.silent = plan.silent || m_requests >= fault.value;
            continue;
        }
        if (!due(fault, command, countOfCommand))
            continue;
        switch (fault.kind) {
        case HartFault::Kind::NoAnswer:
            plan.silent = true;
            break;
        case HartFault::Kind::ResponseCode:
            plan.responseCode = static_cast<uint8_t>(fault.value);
            break;
        case HartFault::Kind::DeviceStatus:
            plan.statusBits |= static_cast<uint8_t>(fault.value);
            break;
        case HartFault::Kind::CommunicationError:
            plan.communicationError = static_cast<uint8_t>(fault.value);
            break;
        case HartFault::Kind::BadChecksum:
            plan.badChecksum = true;
            break;
        case HartFault::Kind::CutData:
            // A negative count becomes 0, since the cast would turn it into a huge size that cuts
            // nothing.
            plan.cutTo = static_cast<std::size_t>(fault.value < 0 ? 0 : fault.value);
            break;
        case HartFault::Kind::SilentFrom:
            break;
        }
    }
    return plan;
}

bool HartFaultScript::due(const HartFault& fault, int command, int countOfCommand) const {
    const bool anyCommand =
        fault.command == HartFault::kAnyCommand || (fault.command == HartFault::kAnyCommandButIdentity && command != 0);
    if (!anyCommand && fault.command != command)
        return false;
    // A wildcard fault counts requests of any command, the identity included: with occurrence 2
    // and kAnyCommandButIdentity, the requests 0, 3 hit command 3, but 3, 0 hit nothing.
    const int count = anyCommand ? m_requests : countOfCommand;
    return fault.occurrence == HartFault::kEveryTime || fault.occurrence == count;
}

} // namespace frame
