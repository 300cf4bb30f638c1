// The WirelessHART commands of the simulated device: the join settings it keeps and the join
// state and health it reports.
#include "frame/device/SimulatedHartDevice.h"

namespace frame {

namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint8_t kSimulatedHartDeviceWirelessInvalidSelection = 2;
constexpr uint8_t kSimulatedHartDeviceWirelessParameterTooLarge = 3;
constexpr uint8_t kHighestJoinMode = 4;
constexpr uint32_t kTicksPerSecond = 1000 * HartEncoding::kTicksPerMs;

// The wire unit is 1/32 ms, so a second is 32000 ticks: 42 s becomes 1344000 and goes out as 00 14
// 82 00.
void putSeconds(HartBytes& out, uint32_t seconds) { HartEncoding::putUnsigned(out, seconds * kTicksPerSecond, 4); }

} // namespace

// The key is kept and echoed, as the device takes it.
SimulatedHartDevice::Reply SimulatedHartDevice::writeJoinKey(Bytes request) {
    // Exactly 16 bytes are copied with no length check here, so the request must hold at least 16;
    // bytes after them are ignored.
    m_profile.joinKey.assign(request.begin(), request.begin() + 16);
    return {0, m_profile.joinKey};
}

// The order and widths of the fields are the answer's layout: 1 + 2 + 1 + 2 + 1 + 4 + 4 makes 15
// data bytes.
SimulatedHartDevice::Reply SimulatedHartDevice::readJoinStatus(Bytes) {
    const SimulatedHartProfile& p = m_profile;
    Reply reply;
    reply.data.push_back(p.wirelessMode);
    HartEncoding::putUnsigned(reply.data, p.joinStatus, 2);
    reply.data.push_back(p.availableNeighbors);
    HartEncoding::putUnsigned(reply.data, p.advertisementsHeard, 2);
    reply.data.push_back(p.joinAttempts);
    putSeconds(reply.data, p.joinRetryTimer);
    putSeconds(reply.data, p.networkSearchTimer);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeJoinMode(Bytes request) {
    // Both checks come before the first assignment, so a refused request leaves the mode and the
    // shed time as they were.
    if (request[0] > kHighestJoinMode)
        return {kSimulatedHartDeviceWirelessInvalidSelection, {}};
    const uint32_t ticks = HartEncoding::unsignedAt(request, 1, 4);
    // The bound is exclusive: exactly one day, 86400 * 32000 ticks, is already refused.
    if (ticks >= HartEncoding::kTicksPerDay)
        return {kSimulatedHartDeviceWirelessParameterTooLarge, {}};
    m_profile.joinMode = request[0];
    // The division drops part seconds, so 48000 ticks are kept as 1 s.
    m_profile.joinShedTime = ticks / kTicksPerSecond;
    // The read takes nothing from the request; it answers from the profile, so the master sees the
    // value kept, 32000 ticks for the 48000 it sent.
    return readJoinMode(request);
}

SimulatedHartDevice::Reply SimulatedHartDevice::readJoinMode(Bytes) {
    Reply reply;
    reply.data.push_back(m_profile.joinMode);
    putSeconds(reply.data, m_profile.joinShedTime);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeNetworkId(Bytes request) {
    m_profile.networkId = static_cast<uint16_t>(HartEncoding::unsignedAt(request, 0, 2));
    return readNetworkId(request);
}

SimulatedHartDevice::Reply SimulatedHartDevice::readNetworkId(Bytes) {
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_profile.networkId, 2);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readBatteryLife(Bytes) {
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_profile.batteryLife, 2);
    return reply;
}

// Two counters of two bytes and three single bytes make the 7 data bytes of the answer.
SimulatedHartDevice::Reply SimulatedHartDevice::readDeviceHealth(Bytes) {
    const SimulatedHartProfile& p = m_profile;
    Reply reply;
    HartEncoding::putUnsigned(reply.data, p.packetsGenerated, 2);
    HartEncoding::putUnsigned(reply.data, p.packetsTerminated, 2);
    reply.data.push_back(p.macMicFailures);
    reply.data.push_back(p.networkMicFailures);
    reply.data.push_back(p.powerStatus);
    return reply;
}

} // namespace frame
