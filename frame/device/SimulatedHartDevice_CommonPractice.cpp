// The common-practice and extended commands of the simulated device.
#include "frame/device/SimulatedHartDevice.h"

#include <cmath>

namespace frame {

namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint8_t kSimulatedHartDeviceCommonPracticeInvalidSelection = 2;
constexpr uint8_t kSimulatedHartDeviceCommonPracticeParameterTooLarge = 3;
constexpr uint8_t kParameterTooSmall = 4;
constexpr uint8_t kSimulatedHartDeviceCommonPracticeInvalidDate = 9;
constexpr uint8_t kIncorrectLoopCurrentMode = 9;
constexpr uint8_t kLowerRangeTooHigh = 9;
constexpr uint8_t kLowerRangeTooLow = 10;
constexpr uint8_t kUpperRangeTooHigh = 11;
constexpr uint8_t kUpperRangeTooLow = 12;
constexpr uint8_t kLoopCurrentNotActive = 11;
constexpr uint8_t kSpanTooSmall = 14;

// The fixed loop current the device can drive; 0 leaves fixed current mode.
constexpr float kLowestFixedCurrent = 3.6f;
constexpr float kHighestFixedCurrent = 23.0f;
constexpr float kTrimZeroCurrent = 4.0f;
constexpr float kTrimGainCurrent = 20.0f;

// Time-set codes of command 89.
constexpr uint8_t kReadReceiveTime = 0;
constexpr uint8_t kWriteDateAndTime = 1;

HartBytes floatBytes(float value) {
    HartBytes out;
    HartEncoding::putFloat(out, value);
    return out;
}

void putReading(HartBytes& out, const HartClock::Reading& reading) {
    HartEncoding::putDate(out, reading.date);
    HartEncoding::putUnsigned(out, reading.ticks, 4);
}

} // namespace

SimulatedHartDevice::Reply SimulatedHartDevice::writeDamping(Bytes request) {
    m_profile.damping = HartEncoding::floatAt(request, 0);
    return {0, floatBytes(m_profile.damping)};
}

// Range values outside the transducer limits are refused; a span below the minimum span is
// taken with a warning.
SimulatedHartDevice::Reply SimulatedHartDevice::writeRange(Bytes request) {
    const float upper = HartEncoding::floatAt(request, 1);
    const float lower = HartEncoding::floatAt(request, 5);
    if (lower > m_profile.upperSensorLimit)
        return {kLowerRangeTooHigh, {}};
    if (lower < m_profile.lowerSensorLimit)
        return {kLowerRangeTooLow, {}};
    if (upper > m_profile.upperSensorLimit)
        return {kUpperRangeTooHigh, {}};
    if (upper < m_profile.lowerSensorLimit)
        return {kUpperRangeTooLow, {}};
    m_profile.rangeUnits = request[0];
    m_profile.upperRange = upper;
    m_profile.lowerRange = lower;
    Reply reply{0, {m_profile.rangeUnits}};
    HartEncoding::putFloat(reply.data, upper);
    HartEncoding::putFloat(reply.data, lower);
    if (std::fabs(upper - lower) < m_profile.minimumSpan)
        reply.code = kSpanTooSmall;
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::setUpperRange(Bytes) {
    m_profile.upperRange = primaryValue();
    return {};
}

SimulatedHartDevice::Reply SimulatedHartDevice::setLowerRange(Bytes) {
    m_profile.lowerRange = primaryValue();
    return {};
}

// A current of 0 leaves fixed current mode; a device in multidrop mode has no loop current to fix.
SimulatedHartDevice::Reply SimulatedHartDevice::fixLoopCurrent(Bytes request) {
    if (!m_profile.loopCurrentEnabled)
        return {kLoopCurrentNotActive, {}};
    const float current = HartEncoding::floatAt(request, 0);
    if (current == 0) {
        m_fixedCurrent.reset();
        return {0, floatBytes(0)};
    }
    if (current < kLowestFixedCurrent)
        return {kParameterTooSmall, {}};
    if (current > kHighestFixedCurrent)
        return {kSimulatedHartDeviceCommonPracticeParameterTooLarge, {}};
    m_fixedCurrent = current;
    return {0, floatBytes(current)};
}

SimulatedHartDevice::Reply SimulatedHartDevice::selfTest(Bytes) {
    return {};
}

// The device answers first and then restarts.
SimulatedHartDevice::Reply SimulatedHartDevice::resetDevice(Bytes) {
    m_resetAfterAnswer = true;
    return {};
}

// 0 burns the shadow RAM into the EEPROM, 1 restores it; the simulation keeps one copy, so
// either only echoes the code.
SimulatedHartDevice::Reply SimulatedHartDevice::controlEeprom(Bytes request) {
    if (request[0] > 1)
        return {kSimulatedHartDeviceCommonPracticeInvalidSelection, {}};
    return {0, {request[0]}};
}

// The device would make itself noticed on site; on the line it only answers.
SimulatedHartDevice::Reply SimulatedHartDevice::squawk(Bytes) {
    return {};
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeUnits(Bytes request) {
    for (HartDeviceVariable& v : m_profile.variables)
        if (v.code == m_profile.dynamicVariables[0])
            v.units = request[0];
    // The range values (and on some devices the sensor limits) are given in the PV units.
    m_profile.rangeUnits = request[0];
    if (m_profile.sensorUnitsFollowPv)
        m_profile.sensorUnits = request[0];
    return {0, {request[0]}};
}

// A trim needs the loop current fixed at the trim point; the answer is the measured current taken.
SimulatedHartDevice::Reply SimulatedHartDevice::trimLoopCurrent(Bytes request, float fixedAt) {
    if (!m_fixedCurrent || *m_fixedCurrent != fixedAt)
        return {kIncorrectLoopCurrentMode, {}};
    return {0, floatBytes(HartEncoding::floatAt(request, 0))};
}

SimulatedHartDevice::Reply SimulatedHartDevice::trimLoopCurrentZero(Bytes request) {
    return trimLoopCurrent(request, kTrimZeroCurrent);
}

SimulatedHartDevice::Reply SimulatedHartDevice::trimLoopCurrentGain(Bytes request) {
    return trimLoopCurrent(request, kTrimGainCurrent);
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeTransferFunction(Bytes request) {
    m_profile.transferFunction = request[0];
    return {0, {request[0]}};
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeTransducerSerialNumber(Bytes request) {
    m_profile.transducerSerialNumber = HartEncoding::unsignedAt(request, 0, 3);
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_profile.transducerSerialNumber, 3);
    return reply;
}

// Time-set code 1 sets the clock to the date and time sent; code 0 answers the time the request
// came in. The answer is the time-set code, the date and the time.
SimulatedHartDevice::Reply SimulatedHartDevice::setClock(Bytes request) {
    const uint8_t code = request[0];
    if (code != kReadReceiveTime && code != kWriteDateAndTime)
        return {kSimulatedHartDeviceCommonPracticeInvalidSelection, {}};
    HartClock::Reading reading{HartEncoding::dateAt(request, 1), HartEncoding::unsignedAt(request, 4, 4)};
    if (code == kWriteDateAndTime) {
        if (!HartEncoding::isValidDate(reading.date))
            return {kSimulatedHartDeviceCommonPracticeInvalidDate, {}};
        if (reading.ticks >= HartEncoding::kTicksPerDay)
            return {kSimulatedHartDeviceCommonPracticeParameterTooLarge, {}};
        m_clock.set(reading);
    } else {
        reading = m_clock.now();
    }
    Reply reply{0, {code}};
    putReading(reply.data, reading);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readClock(Bytes) {
    Reply reply;
    putReading(reply.data, m_clock.now());
    putReading(reply.data, m_profile.clockLastSetIsNow ? m_clock.now() : m_clock.lastSet());
    reply.data.push_back(m_clock.flags());
    return reply;
}

// Requests received, answers sent and burst messages sent (none).
SimulatedHartDevice::Reply SimulatedHartDevice::readStatistics(Bytes) {
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_requestsReceived, 2);
    HartEncoding::putUnsigned(reply.data, m_answersSent, 2);
    HartEncoding::putUnsigned(reply.data, 0, 2);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readCountryCode(Bytes) {
    Reply reply;
    HartEncoding::putLatin1(reply.data, m_profile.countryCode, 2);
    reply.data.push_back(m_profile.siUnitsOnly);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeCountryCode(Bytes request) {
    // Kept as sent: the two bytes are the code, whatever they hold.
    m_profile.countryCode = {static_cast<char>(request[0]), static_cast<char>(request[1])};
    m_profile.siUnitsOnly = request[2];
    return readCountryCode(request);
}

} // namespace frame
