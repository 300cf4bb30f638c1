// The universal commands of the simulated device.
#include "frame/device/SimulatedHartDevice.h"

#include <algorithm>
#include <limits>

namespace frame {

namespace {

using Bytes = std::span<const uint8_t>;

// Widths on the wire, not character counts. Packed ASCII puts four characters into three bytes, so
// 6, 12 and 24 bytes hold 8, 16 and 32 characters; the long tag is Latin-1, one byte a character.
constexpr std::size_t kTagBytes = 6;
constexpr std::size_t kDescriptorBytes = 12;
constexpr std::size_t kMessageBytes = 24;
constexpr std::size_t kLongTagBytes = 32;
constexpr uint8_t kSimulatedHartDeviceUniversalInvalidSelection = 2;
// A device-variable slot the device does not support: units "Not Used", status bad and constant.
constexpr uint8_t kNotUsedUnits = 250;
constexpr uint8_t kNotSupportedStatus = 0x30;
// Response code 9 has a different meaning by command: here a bad date in writeTagDescriptorDate
// and a counter mismatch in resetConfigurationChanged. A code can only be read together with the
// command it answers.
constexpr uint8_t kSimulatedHartDeviceUniversalInvalidDate = 9;
constexpr uint8_t kCounterMismatch = 9;
constexpr uint8_t kInvalidModeSelection = 12;
constexpr uint8_t kStatusBytesMismatch = 14;
constexpr uint8_t kResponseTruncated = 30;
constexpr uint8_t kPercentUnits = 57;
constexpr uint8_t kMilliamperes = 39;
constexpr uint8_t kCurrentClassification = 84;

std::string withoutTrailingBlanks(std::string text) {
    // For text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased. "AB  " finds index 1 and is cut from index 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

HartBytes packed(std::string_view text, std::size_t bytes) {
    HartBytes out;
    HartEncoding::putPackedAscii(out, text, bytes);
    return out;
}

bool startsWith(Bytes request, const HartBytes& field) {
    // The size test must come first, because std::equal reads field.size() bytes of the request
    // without checking. Bytes after the field are ignored, so a caller that needs an exact match
    // has to compare the sizes too.
    return request.size() >= field.size() && std::equal(field.begin(), field.end(), request.begin());
}

} // namespace

SimulatedHartDevice::Reply SimulatedHartDevice::readUniqueIdentifier(Bytes) {
    return {0, identity()};
}

SimulatedHartDevice::Reply SimulatedHartDevice::readPrimaryVariable(Bytes) {
    Reply reply;
    const HartDeviceVariable* pv = dynamicVariable(0);
    // Without a mapped PV the answer keeps its layout: the "not mapped" code stands in for the
    // units and NaN for the value.
    reply.data.push_back(pv ? pv->units : SimulatedHartProfile::kNotMapped);
    HartEncoding::putFloat(reply.data, pv ? pv->value : std::numeric_limits<float>::quiet_NaN());
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readLoopCurrent(Bytes) {
    Reply reply;
    HartEncoding::putFloat(reply.data, loopCurrent());
    HartEncoding::putFloat(reply.data, percentOfRange());
    return reply;
}

// The loop current and as many dynamic variables as are mapped.
SimulatedHartDevice::Reply SimulatedHartDevice::readDynamicVariables(Bytes) {
    ++m_dynamicReads;
    // The step is taken before the loop current is computed below, so the current and the PV of
    // one answer belong together. The loop goes over the profile's own variables because
    // dynamicVariable() only gives read access.
    if (m_primaryRamp != 0 && m_profile.dynamicVariables[0] != SimulatedHartProfile::kNotMapped) {
        const float span = m_profile.upperRange - m_profile.lowerRange;
        for (HartDeviceVariable& v : m_profile.variables) {
            if (v.code != m_profile.dynamicVariables[0])
                continue;
            v.value += m_primaryRamp;
            // Range 0 to 100, value 90, step 30: 120 is above the range and becomes 20. A value
            // equal to the upper range stays, and only one span is taken off, so the step should
            // not exceed the span. With an empty or reversed range nothing wraps.
            if (span > 0 && v.value > m_profile.upperRange)
                v.value -= span;
        }
    }
    Reply reply;
    HartEncoding::putFloat(reply.data, loopCurrent());
    for (int i = 0; i < 4; ++i) {
        const HartDeviceVariable* v = dynamicVariable(i);
        // The first unmapped variable ends the answer, so its length tells how many follow: four
        // bytes of current plus five for each variable, 14 bytes for two. A variable mapped behind
        // a gap is not sent.
        if (!v)
            break;
        reply.data.push_back(v->units);
        HartEncoding::putFloat(reply.data, v->value);
    }
    return reply;
}

// Revision 5 knows addresses 0 to 15 and keeps the loop current at address 0 only; later
// revisions take the loop current mode from the second byte when it is sent.
SimulatedHartDevice::Reply SimulatedHartDevice::writePollingAddress(Bytes request) {
    const bool hasMode = m_profile.revision >= 6;
    const uint8_t address = request[0];
    if (address > (hasMode ? 63 : 15))
        return {kSimulatedHartDeviceUniversalInvalidSelection, {}};
    // Both checks come before the first assignment, so a refused request leaves address and loop
    // current mode as they were.
    if (hasMode && request.size() >= 2 && request[1] > 1)
        return {kInvalidModeSelection, {}};
    m_profile.pollingAddress = address;
    // The condition is "has a mode and the byte was sent". On revision 7 the request {5, 1} keeps
    // the loop current on at address 5, while {5} alone falls back to the address rule and turns
    // it off. fixLoopCurrent refuses to work while this is off.
    m_profile.loopCurrentEnabled = hasMode && request.size() >= 2 ? request[1] == 1 : address == 0;
    Reply reply{0, {address}};
    // The mode in force is answered from revision 6 on, even when the request held just the
    // address.
    if (hasMode)
        reply.data.push_back(m_profile.loopCurrentEnabled ? 1 : 0);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readLoopConfiguration(Bytes) {
    return {0, {m_profile.pollingAddress, static_cast<uint8_t>(m_profile.loopCurrentEnabled ? 1 : 0)}};
}

SimulatedHartDevice::Reply SimulatedHartDevice::readClassifications(Bytes) {
    Reply reply;
    for (int i = 0; i < 4; ++i) {
        const HartDeviceVariable* v = dynamicVariable(i);
        // An unmapped variable gets a placeholder instead of ending the list, unlike in
        // readDynamicVariables, so the answer has four bytes and byte i belongs to dynamic
        // variable i.
        reply.data.push_back(v ? v->classification : SimulatedHartProfile::kNotMapped);
    }
    return reply;
}

// The device variable a slot code names: one of the device's, a dynamic variable (246 to 249),
// the percent of range or the loop current.
bool SimulatedHartDevice::slotOf(uint8_t code, HartDeviceVariable& slot) const {
    const HartDeviceVariable* found = nullptr;
    // Code 247 becomes index 1, the second dynamic variable. An unmapped one leaves found null,
    // and the method then returns false with the slot untouched, so callers must check the result
    // before using it.
    if (code >= SimulatedHartProfile::kPrimaryVariableCode && code < SimulatedHartProfile::kPrimaryVariableCode + 4)
        found = dynamicVariable(code - SimulatedHartProfile::kPrimaryVariableCode);
    else if (code == SimulatedHartProfile::kPercentOfRangeCode)
        slot = {code, 0, kPercentUnits, percentOfRange(), HartDeviceVariable::kGood};
    else if (code == SimulatedHartProfile::kLoopCurrentCode)
        slot = {code, kCurrentClassification, kMilliamperes, loopCurrent(), HartDeviceVariable::kGood};
    else
        found = variable(code);
    // The copy carries the variable's own code; it is replaced by the requested one, so a request
    // for 246 is answered as 246 and not as the variable mapped to it.
    if (found) {
        slot = *found;
        slot.code = code;
    }
    return found || code == SimulatedHartProfile::kPercentOfRangeCode || code == SimulatedHartProfile::kLoopCurrentCode;
}

// Up to 4 slots (revision 6) or 8 slots and the time of the reading (revision 7).
SimulatedHartDevice::Reply SimulatedHartDevice::readDeviceVariables(Bytes request) {
    const std::size_t slots = m_profile.revision >= 7 ? 8 : 4;
    // Surplus codes are dropped with a warning and the data still go out: ten codes on revision 7
    // give eight slots and code 30. The extended status byte leads the data.
    Reply reply{request.size() > slots ? kResponseTruncated : uint8_t{0}, {m_profile.extendedStatus}};
    for (std::size_t i = 0; i < std::min(slots, request.size()); ++i) {
        HartDeviceVariable slot;
        if (!slotOf(request[i], slot)) {
            // Before revision 7 one unknown code refuses the whole request, and the slots gathered
            // so far are discarded.
            if (m_profile.revision < 7)
                return {kSimulatedHartDeviceUniversalInvalidSelection, {}};
            // Revision 7 answers a code the device lacks in its slot: not supported, no value.
            reply.data.insert(reply.data.end(), {request[i], 0, kNotUsedUnits, 0x7F, 0xA0, 0x00, 0x00,
                                                 kNotSupportedStatus});
            continue;
        }
        // A slot takes eight bytes, supported or not: code, classification, units, four of value,
        // status. Slot i therefore starts at byte 1 + 8 * i, the third one at byte 17.
        reply.data.insert(reply.data.end(), {slot.code, slot.classification, slot.units});
        HartEncoding::putFloat(reply.data, slot.value);
        reply.data.push_back(slot.status);
    }
    // The time follows the last slot, so its position depends on the number of codes asked: byte
    // 17 after two slots.
    if (m_profile.revision >= 7)
        HartEncoding::putUnsigned(reply.data, m_clock.now().ticks, 4);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readIdentifierByTag(Bytes request) {
    // The tag is compared in packed form, as it would be sent. A request too short to hold it
    // counts as another tag and also gets silence, which the third member of Reply asks for.
    if (!startsWith(request, packed(m_profile.tag, kTagBytes)))
        return {0, {}, true};
    return {0, identity()};
}

SimulatedHartDevice::Reply SimulatedHartDevice::readMessage(Bytes) {
    return {0, packed(m_profile.message, kMessageBytes)};
}

SimulatedHartDevice::Reply SimulatedHartDevice::readTagDescriptorDate(Bytes) {
    Reply reply{0, packed(m_profile.tag, kTagBytes)};
    HartEncoding::putPackedAscii(reply.data, m_profile.descriptor, kDescriptorBytes);
    HartEncoding::putDate(reply.data, m_profile.date);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readTransducer(Bytes) {
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_profile.transducerSerialNumber, 3);
    // These units apply to both limits and the minimum span. writeUnits changes them along with
    // the PV units when the profile says that they follow.
    reply.data.push_back(m_profile.sensorUnits);
    HartEncoding::putFloat(reply.data, m_profile.upperSensorLimit);
    HartEncoding::putFloat(reply.data, m_profile.lowerSensorLimit);
    HartEncoding::putFloat(reply.data, m_profile.minimumSpan);
    return reply;
}

// From revision 7 on the private label byte is 250; revision 5 ends before the analog channel flags.
SimulatedHartDevice::Reply SimulatedHartDevice::readDeviceInformation(Bytes) {
    const SimulatedHartProfile& p = m_profile;
    Reply reply{0, {p.alarmSelection, p.transferFunction, p.rangeUnits}};
    HartEncoding::putFloat(reply.data, p.upperRange);
    HartEncoding::putFloat(reply.data, p.lowerRange);
    HartEncoding::putFloat(reply.data, p.damping);
    reply.data.push_back(p.writeProtect);
    // The cast keeps only the low byte of the distributor code, as the field is one byte wide
    // here.
    reply.data.push_back(p.revision >= 7 ? 250 : static_cast<uint8_t>(p.privateLabelDistributor));
    if (p.revision >= 6)
        reply.data.push_back(p.analogChannelFlags);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readFinalAssemblyNumber(Bytes) {
    Reply reply;
    HartEncoding::putUnsigned(reply.data, m_profile.finalAssemblyNumber, 3);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeMessage(Bytes request) {
    m_profile.message = withoutTrailingBlanks(HartEncoding::packedAsciiAt(request, 0, kMessageBytes));
    // Answering through the read command returns what the device now holds, not an echo of the
    // request, so a loss in storing would show. The other write commands here do the same.
    return readMessage(request);
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeTagDescriptorDate(Bytes request) {
    // The date sits behind the tag and descriptor, at byte 18.
    const HartDate date = HartEncoding::dateAt(request, kTagBytes + kDescriptorBytes);
    // The date the device holds, even one that was never set, may be written back.
    if (!HartEncoding::isValidDate(date) && date != m_profile.date)
        return {kSimulatedHartDeviceUniversalInvalidDate, {}};
    // Nothing is stored until the date has passed, so a refused write changes none of the three
    // fields.
    m_profile.tag = withoutTrailingBlanks(HartEncoding::packedAsciiAt(request, 0, kTagBytes));
    m_profile.descriptor = withoutTrailingBlanks(HartEncoding::packedAsciiAt(request, kTagBytes, kDescriptorBytes));
    m_profile.date = date;
    return readTagDescriptorDate(request);
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeFinalAssemblyNumber(Bytes request) {
    m_profile.finalAssemblyNumber = HartEncoding::unsignedAt(request, 0, 3);
    return readFinalAssemblyNumber(request);
}

SimulatedHartDevice::Reply SimulatedHartDevice::readLongTag(Bytes) {
    Reply reply;
    HartEncoding::putLatin1(reply.data, m_profile.longTag, kLongTagBytes);
    return reply;
}

SimulatedHartDevice::Reply SimulatedHartDevice::readIdentifierByLongTag(Bytes request) {
    // Using readLongTag's data compares against exactly the bytes the device would answer for its
    // long tag, padding included.
    if (!startsWith(request, readLongTag(request).data))
        return {0, {}, true};
    return {0, identity()};
}

SimulatedHartDevice::Reply SimulatedHartDevice::writeLongTag(Bytes request) {
    m_profile.longTag = HartEncoding::latin1At(request, 0, kLongTagBytes);
    return readLongTag(request);
}

// Revision 7 answers the configuration change counter and, when the request carries one,
// clears the flag only when it matches; earlier revisions answer no data.
SimulatedHartDevice::Reply SimulatedHartDevice::resetConfigurationChanged(Bytes request) {
    const bool withCounter = m_profile.revision >= 7;
    // A request without a counter clears the flag unconditionally. With one, a counter of 5 and a
    // request of 4 leave the flag set, so a change the master has not yet seen is not lost.
    if (withCounter && request.size() >= 2 && HartEncoding::unsignedAt(request, 0, 2) != m_profile.configChangeCounter)
        return {kCounterMismatch, {}};
    // m_master must already name the sender of this request; the other master's flag stays. The
    // counter itself is not reset.
    m_configurationChanged[static_cast<std::size_t>(m_master)] = false;
    Reply reply;
    if (withCounter)
        HartEncoding::putUnsigned(reply.data, m_profile.configChangeCounter, 2);
    return reply;
}

// On revision 7 request data equal to the status bytes confirm them, which ends "more status
// available" until they change again; other request data answer a mismatch warning.
SimulatedHartDevice::Reply SimulatedHartDevice::readAdditionalStatus(Bytes request) {
    const HartBytes& status = m_profile.additionalStatus;
    Reply reply{0, status};
    if (m_profile.revision < 7 || request.empty())
        return reply;
    constexpr std::size_t kFewestStatusBytes = 9;
    // A request of one to eight bytes is refused before any comparison, and the answer then holds
    // no status bytes.
    if (request.size() < kFewestStatusBytes)
        return {kTooFewDataBytes, {}};
    // The size test rejects a request that matches but carries extra bytes. The confirmed copy is
    // held once for the device, not per master.
    if (startsWith(request, status) && request.size() == status.size())
        m_confirmedStatus = status;
    else
        reply.code = kStatusBytesMismatch;
    // A mismatch still carries the current status bytes, so the master can send them back to
    // confirm them.
    return reply;
}

} // namespace frame
