/*
 * Plays a HART field device: takes the bytes of a request and returns the bytes of the answer, or
 * nothing when the device stays silent. A request passes from answer, which checks the address and
 * fetches the fault plan, through respond, which builds the frame, to execute and run, which find
 * the command in a table and call its handler. Scripted faults act at several of these stages. The
 * profile holds the device's data and is changed as it runs; the status flags are kept for each
 * master, so m_master has to be set before an answer is built.
 */
#include "frame/device/SimulatedHartDevice.h"

#include "frame/device/HartFrame.h"

#include <algorithm>

namespace frame {

namespace {

// Communication status of a request whose check byte did not match: bit 7 and the
// longitudinal parity error.
constexpr uint8_t kCommunicationError = 0x80;
constexpr uint8_t kLongitudinalParityError = 0x08;

// Drops the master bit (7) and the burst bit (6) of the first address byte, which are not part of
// the address.
constexpr uint8_t kPollingAddressMask = 0x3F;
constexpr uint8_t kUniqueAddressMask = 0x3F;
constexpr int kReadIdentifierByTag = 11;
constexpr int kReadIdentifierByLongTag = 21;

// The loop current of 0 % and 100 % of the range, and where it saturates.
constexpr float kLowerCurrent = 4.0f;
constexpr float kCurrentSpan = 16.0f;
// In percent of range, 3.8 mA is -1.25 % and 20.5 mA is 103.125 %.
constexpr float kLowestCurrent = 3.8f;
constexpr float kHighestCurrent = 20.5f;

// The result indexes the flags kept for each master: 1 for the primary, 0 for the secondary.
int masterOf(const HartFrame& frame) {
    return frame.fromPrimaryMaster() ? 1 : 0;
}

} // namespace

// The command table: number, first revision, request bytes, write, handler; ascending by number.
// An extended command's request bytes count those after its number.
const SimulatedHartDevice::Command* SimulatedHartDevice::find(int number) {
    using D = SimulatedHartDevice;
    // The write flag does two things in run: write protection refuses the command, and its success
    // counts as a configuration change. Rows ending in a further true are answered by wireless
    // devices only.
    static constexpr Command kCommands[] = {
        {0, 5, 0, false, &D::readUniqueIdentifier},
        {1, 5, 0, false, &D::readPrimaryVariable},
        {2, 5, 0, false, &D::readLoopCurrent},
        {3, 5, 0, false, &D::readDynamicVariables},
        {6, 5, 1, true, &D::writePollingAddress},
        {7, 6, 0, false, &D::readLoopConfiguration},
        {8, 6, 0, false, &D::readClassifications},
        {9, 6, 1, false, &D::readDeviceVariables},
        {11, 5, 6, false, &D::readIdentifierByTag},
        {12, 5, 0, false, &D::readMessage},
        {13, 5, 0, false, &D::readTagDescriptorDate},
        {14, 5, 0, false, &D::readTransducer},
        {15, 5, 0, false, &D::readDeviceInformation},
        {16, 5, 0, false, &D::readFinalAssemblyNumber},
        {17, 5, 24, true, &D::writeMessage},
        {18, 5, 21, true, &D::writeTagDescriptorDate},
        {19, 5, 3, true, &D::writeFinalAssemblyNumber},
        {20, 6, 0, false, &D::readLongTag},
        {21, 6, 32, false, &D::readIdentifierByLongTag},
        {22, 6, 32, true, &D::writeLongTag},
        {34, 5, 4, true, &D::writeDamping},
        {35, 5, 9, true, &D::writeRange},
        {36, 5, 0, true, &D::setUpperRange},
        {37, 5, 0, true, &D::setLowerRange},
        {38, 5, 0, false, &D::resetConfigurationChanged},
        {39, 5, 1, false, &D::controlEeprom},
        {40, 5, 4, false, &D::fixLoopCurrent},
        {41, 5, 0, false, &D::selfTest},
        {42, 5, 0, false, &D::resetDevice},
        {44, 5, 1, true, &D::writeUnits},
        {45, 5, 4, true, &D::trimLoopCurrentZero},
        {46, 5, 4, true, &D::trimLoopCurrentGain},
        {47, 5, 1, true, &D::writeTransferFunction},
        {48, 5, 0, false, &D::readAdditionalStatus},
        {49, 5, 3, true, &D::writeTransducerSerialNumber},
        {72, 7, 0, false, &D::squawk},
        {89, 7, 8, false, &D::setClock},
        {90, 7, 0, false, &D::readClock},
        {95, 6, 0, false, &D::readStatistics},
        {512, 7, 0, false, &D::readCountryCode},
        {513, 7, 3, true, &D::writeCountryCode},
        {768, 7, 16, true, &D::writeJoinKey, true},
        {769, 7, 0, false, &D::readJoinStatus, true},
        {771, 7, 5, true, &D::writeJoinMode, true},
        {772, 7, 0, false, &D::readJoinMode, true},
        {773, 7, 2, true, &D::writeNetworkId, true},
        {774, 7, 0, false, &D::readNetworkId, true},
        {778, 7, 0, false, &D::readBatteryLife, true},
        {779, 7, 0, false, &D::readDeviceHealth, true},
    };
    // The binary search below needs this order, so a row in the wrong place fails the build.
    static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                                 [](const Command& a, const Command& b) { return a.number < b.number; }));
    const auto found = std::lower_bound(std::begin(kCommands), std::end(kCommands), number,
                                        [](const Command& c, int n) { return c.number < n; });
    // lower_bound stops at the first number not below the one sought: 10 lands on the row of 11,
    // and only this comparison turns that into null.
    return found != std::end(kCommands) && found->number == number ? found : nullptr;
}

// Warning response codes come with the command done and its data; every other non-zero code is an error.
bool SimulatedHartDevice::isWarning(uint8_t code) {
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

// The confirmed status is sized from m_profile, not from the moved-from parameter, so m_profile
// must be declared first. It needs the length of the additional status because moreStatusAvailable
// compares the two vectors whole.
SimulatedHartDevice::SimulatedHartDevice(SimulatedHartProfile profile)
    : m_profile(std::move(profile)), m_confirmedStatus(m_profile.additionalStatus.size(), 0) {
    for (const HartFault& fault : m_profile.scriptedFaults)
        m_faults.add(fault);
    // A profile value of 0 means that no current is fixed.
    if (m_profile.fixedLoopCurrent != 0)
        m_fixedCurrent = m_profile.fixedLoopCurrent;
}

std::optional<HartBytes> SimulatedHartDevice::answer(std::span<const uint8_t> request) {
    const auto frame = HartFrame::read(request, HartFrame::kMasterToDevice);
    if (!frame || !isAddressedBy(*frame))
        return std::nullopt;
    // Counted only after the address check, so requests for other devices do not shift the
    // occurrences of scripted faults. A request with a bad check byte does count.
    const HartFaultPlan plan = m_faults.next(commandNumberOf(*frame));
    if (plan.silent)
        return std::nullopt;
    // A request silenced by the script returns before this point: it is counted in m_faults but
    // not here.
    ++m_requestsReceived;
    ++m_requestsSeen;
    // respond reads and clears the status flags of this master.
    m_master = masterOf(*frame);
    auto answer = respond(*frame, plan);
    if (answer) {
        ++m_answersSent;
        // Error answers count too, communication errors included.
        ++m_answersByCommand[commandNumberOf(*frame)];
    }
    // Done after the answer is built, so that answer still reports the state before the restart.
    if (m_resetAfterAnswer)
        powerUp();
    return answer;
}

int64_t SimulatedHartDevice::answersTo(int command) const {
    const auto found = m_answersByCommand.find(command);
    return found == m_answersByCommand.end() ? 0 : found->second;
}

std::optional<HartBytes> SimulatedHartDevice::respond(const HartFrame& frame, const HartFaultPlan& plan) {
    HartFrame out;
    // Keeps the address form and swaps the frame type: 0x82 is answered with 0x86, 0x02 with 0x06.
    out.delimiter = static_cast<uint8_t>((frame.delimiter & HartFrame::kLongAddress) | HartFrame::kDeviceToMaster);
    out.address = frame.address;
    // The master bit stays, so the answer names the master it is for. HartFrame::read has made
    // sure that there is at least one address byte.
    out.address[0] &= static_cast<uint8_t>(~HartFrame::kBurstMode);
    out.command = frame.command;
    // Neither case runs the command, so the device's data stay as they were. A bad check byte in
    // the request takes precedence over a scripted error and gives 0x80 | 0x08 = 0x88.
    if (!frame.checksumOk || plan.communicationError) {
        const uint8_t bits = frame.checksumOk ? *plan.communicationError : kLongitudinalParityError;
        out.data = {static_cast<uint8_t>(kCommunicationError | bits), 0};
    } else {
        Reply reply = execute(commandNumberOf(frame), frame, plan);
        if (reply.silent)
            return std::nullopt;
        // For an extended command the data already start with its two-byte number, so those bytes
        // count towards the limit.
        if (plan.cutTo && reply.data.size() > *plan.cutTo)
            reply.data.resize(*plan.cutTo);
        cutShort(commandNumberOf(frame), reply);
        // The 0 holds the place of the device status, which is filled in below for both branches.
        out.data = {reply.code, 0};
        out.data.insert(out.data.end(), reply.data.begin(), reply.data.end());
    }
    // The status byte describes the device after the command, so a write's own answer reports it.
    out.data[1] = static_cast<uint8_t>(fieldDeviceStatus() | plan.statusBits);
    // Cleared only once the status byte has been taken, and only for this master: each master sees
    // the bit in its first answer after a restart. A silent reply returns earlier and leaves it
    // set.
    m_coldStart[static_cast<std::size_t>(m_master)] = false;
    HartBytes bytes = out.write(m_profile.responsePreambles);
    // Flipping all eight bits always gives a wrong value; write puts the check byte last.
    if (plan.badChecksum)
        bytes.back() ^= 0xFF;
    return bytes;
}

SimulatedHartDevice::Reply SimulatedHartDevice::execute(int number, const HartFrame& frame,
                                                        const HartFaultPlan& plan) {
    std::span<const uint8_t> request = frame.data;
    // Below revision 7 the number has no special meaning and is looked up in the table like the
    // others.
    const bool extended = frame.command == kExtendedCommand && m_profile.revision >= 7;
    if (extended) {
        // Without two bytes there is no command number; subspan here and the copy of the number at
        // the end both rely on this check.
        if (request.size() < 2)
            return {kTooFewDataBytes, {}};
        request = request.subspan(2);
    }
    Reply reply;
    // A scripted error takes the place of the command: run is not called, so nothing is written
    // and no data come back.
    if (plan.responseCode && !isWarning(*plan.responseCode))
        reply.code = *plan.responseCode;
    else
        reply = run(number, request);
    if (plan.responseCode && isWarning(*plan.responseCode))
        reply.code = *plan.responseCode;
    // Every answer of an extended command, an error included, starts with the command's number.
    if (extended)
        reply.data.insert(reply.data.begin(), frame.data.begin(), frame.data.begin() + 2);
    return reply;
}

// The order of the checks decides which refusal a master sees. On a write-protected device,
// command 6 without data gets kTooFewDataBytes, not the write-protect code.
SimulatedHartDevice::Reply SimulatedHartDevice::run(int number, std::span<const uint8_t> request) {
    // A setting is answered here whether or not the table has its number; the checks and the
    // change count below do not apply to it.
    if (isSetting(number) && m_profile.settings.answered && !lacks(number))
        return writeSetting(number, request);
    const Command* command = find(number);
    // Command 72, for example, is in the table from revision 7 on, so a revision 6 device reports
    // it as not implemented.
    if (!command || m_profile.revision < command->fromRevision || (command->wireless && !m_profile.isWireless()) ||
        lacks(number))
        return {kNotImplemented, {}};
    if (std::find(m_profile.busyForGood.begin(), m_profile.busyForGood.end(), number) != m_profile.busyForGood.end())
        return {HartFault::kBusy, {}};
    // Handlers get at least the bytes the table names, which matters because the HartEncoding
    // readers check no length. Surplus bytes are let through.
    if (request.size() < command->requestBytes)
        return {kTooFewDataBytes, {}};
    constexpr uint8_t kInWriteProtectMode = 7;
    constexpr int kResetConfigurationChanged = 38;
    // Command 38 is no write in the table, as its success must not count as a new configuration
    // change; its refusal under protection is therefore a choice of the profile.
    const bool refusedWhenProtected =
        command->isWrite || (number == kResetConfigurationChanged && m_profile.resetRefusedWhenProtected);
    if (refusedWhenProtected && m_profile.writeProtect == 1)
        return {kInWriteProtectMode, {}};
    Reply reply = (this->*command->handler)(request);
    // A refused write leaves the flags and the counter alone; one done with a warning counts.
    if (command->isWrite && (reply.code == 0 || isWarning(reply.code)))
        configurationChanged();
    return reply;
}

void SimulatedHartDevice::cutShort(int number, Reply& reply) const {
    // A refusal carries no data to cut.
    if (reply.code != 0 && !isWarning(reply.code))
        return;
    // Several entries for one command apply in turn, each to what the one before has left.
    for (const auto& cut : m_profile.shortAnswers) {
        if (cut.command != number)
            continue;
        // Half is rounded down, so 7 bytes become 3; the number in front of an extended answer is
        // included.
        const std::size_t kept = cut.keptBytes == SimulatedHartProfile::kHalfAnswer
                                     ? reply.data.size() / 2
                                     : static_cast<std::size_t>(cut.keptBytes);
        if (reply.data.size() > kept)
            reply.data.resize(kept);
    }
}

bool SimulatedHartDevice::lacks(int number) const {
    const auto& lacking = m_profile.notImplemented;
    return std::find(lacking.begin(), lacking.end(), number) != lacking.end();
}

bool SimulatedHartDevice::isAddressedBy(const HartFrame& frame) const {
    // The one-byte address serves only command 0. The address byte 0x80, primary master and
    // polling address 0, gives 0 after masking.
    if (!frame.isLong())
        return frame.command == 0 && (frame.address[0] & kPollingAddressMask) == m_profile.pollingAddress;
    std::array<uint8_t, 5> address;
    // Fits the array because read gives a long frame exactly five address bytes.
    std::copy(frame.address.begin(), frame.address.end(), address.begin());
    // Needed before both comparisons below: a primary master's broadcast starts with 0x80, and
    // uniqueAddress returns its first byte masked in the same way.
    address[0] &= kUniqueAddressMask;
    // The broadcast address reaches every device, but only with the commands that find one by its tag.
    if (address == std::array<uint8_t, 5>{})
        return frame.command == kReadIdentifierByTag || frame.command == kReadIdentifierByLongTag;
    return address == uniqueAddress();
}

// The fault script, the answer counts and the command table all use this number. An extended
// request too short to hold one keeps the frame's own command number.
int SimulatedHartDevice::commandNumberOf(const HartFrame& frame) const {
    if (frame.command == kExtendedCommand && m_profile.revision >= 7 && frame.data.size() >= 2)
        return static_cast<int>(HartEncoding::unsignedAt(frame.data, 0, 2));
    return frame.command;
}

std::array<uint8_t, 5> SimulatedHartDevice::uniqueAddress() const {
    // Bytes 1 and 2 of command 0's answer, then the device id.
    const SimulatedHartProfile& p = m_profile;
    // With revision 7, device type 0xE123 and device id 0x010203, the first byte is 0xE1 & 0x3F =
    // 0x21 and the address 21 23 01 02 03. Earlier revisions start from the manufacturer id
    // instead.
    const auto first = static_cast<uint8_t>(p.revision >= 7 ? p.expandedDeviceType >> 8 : p.manufacturerId);
    return {static_cast<uint8_t>(first & kUniqueAddressMask), static_cast<uint8_t>(p.expandedDeviceType),
            static_cast<uint8_t>(p.deviceId >> 16), static_cast<uint8_t>(p.deviceId >> 8),
            static_cast<uint8_t>(p.deviceId)};
}

// The answer grows with the revision: 12 bytes up to revision 5, 17 for revision 6 and 22 from
// revision 7 on. The first twelve keep their positions throughout.
HartBytes SimulatedHartDevice::identity() const {
    const SimulatedHartProfile& p = m_profile;
    HartBytes data;
    data.reserve(22);
    data.push_back(254);
    if (p.revision >= 7) {
        HartEncoding::putUnsigned(data, p.expandedDeviceType, 2);
    } else {
        data.push_back(static_cast<uint8_t>(p.manufacturerId));
        data.push_back(static_cast<uint8_t>(p.expandedDeviceType));
    }
    data.push_back(p.requestPreambles);
    data.push_back(static_cast<uint8_t>(p.revision));
    data.push_back(p.deviceRevision);
    data.push_back(p.softwareRevision);
    // Hardware revision 2 with signaling 1 gives 0x11. Five bits are left for the revision, so a
    // value above 31 loses its upper bits.
    data.push_back(static_cast<uint8_t>((p.hardwareRevision << 3) | (p.physicalSignaling & 0x07)));
    data.push_back(p.flags);
    HartEncoding::putUnsigned(data, p.deviceId, 3);
    if (p.revision < 6)
        return data;
    data.push_back(p.responsePreambles);
    // The highest variable code, not the number of variables; it stays 0 when there are none.
    uint8_t lastCode = 0;
    for (const HartDeviceVariable& v : p.variables)
        lastCode = std::max(lastCode, v.code);
    data.push_back(lastCode);
    HartEncoding::putUnsigned(data, p.configChangeCounter, 2);
    data.push_back(p.extendedStatus);
    if (p.revision < 7)
        return data;
    HartEncoding::putUnsigned(data, p.manufacturerId, 2);
    HartEncoding::putUnsigned(data, p.privateLabelDistributor, 2);
    data.push_back(p.deviceProfile);
    return data;
}

// Computed afresh for each answer. Bits set in the profile always stay; the conditions below only
// add to them.
uint8_t SimulatedHartDevice::fieldDeviceStatus() const {
    const auto master = static_cast<std::size_t>(m_master);
    uint8_t status = m_profile.deviceStatus;
    if (m_configurationChanged[master])
        status |= kConfigurationChanged;
    if (m_coldStart[master])
        status |= kColdStart;
    if (moreStatusAvailable())
        status |= kMoreStatusAvailable;
    if (m_fixedCurrent)
        status |= kLoopCurrentFixed;
    const float raw = rawLoopCurrent();
    // Tested on the raw current, because loopCurrent clamps to these same bounds and would never
    // show a value beyond them. At 105 % the raw current is 20.8 mA, so the bit is set; exactly
    // 20.5 mA does not set it.
    if (!m_fixedCurrent && m_profile.loopCurrentEnabled && (raw < kLowestCurrent || raw > kHighestCurrent))
        status |= kLoopCurrentSaturated;
    const float pv = primaryValue();
    // Compares with the limits of the sensor, not with the configured range, so a value can
    // saturate the loop without setting this bit.
    if (pv > m_profile.upperSensorLimit || pv < m_profile.lowerSensorLimit)
        status |= kPrimaryVariableOutOfLimits;
    return status;
}

bool SimulatedHartDevice::moreStatusAvailable() const {
    const HartBytes& bytes = m_profile.additionalStatus;
    // Before revision 7 the bit stays for as long as any status byte is non-zero.
    if (m_profile.revision < 7)
        return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    // From revision 7 on, only a difference from the confirmed bytes counts, so a non-zero status
    // that has been confirmed no longer sets the bit.
    return bytes != m_confirmedStatus;
}

// Flags both masters, so each learns of a change the other one made. The counter goes out with
// command 0 from revision 6 on.
void SimulatedHartDevice::configurationChanged() {
    m_configurationChanged.fill(true);
    ++m_profile.configChangeCounter;
}

// The configuration-changed flags and the change counter are left as they are. The request flag
// has to be cleared here, or each later request would restart the device again.
void SimulatedHartDevice::powerUp() {
    m_coldStart.fill(true);
    m_fixedCurrent.reset();
    m_resetAfterAnswer = false;
}

float SimulatedHartDevice::percentOfRange() const {
    const float span = m_profile.upperRange - m_profile.lowerRange;
    // Equal range ends would divide by zero; 0 % then stands for a current of 4 mA. A reversed
    // range works: from 100 to 0, the value 25 gives -75 / -100 = 75 %.
    if (span == 0)
        return 0;
    return (primaryValue() - m_profile.lowerRange) / span * 100.0f;
}

// Not clamped, so that saturation can be detected: 50 % gives 12 mA, 110 % gives 21.6 mA.
float SimulatedHartDevice::rawLoopCurrent() const {
    return kLowerCurrent + kCurrentSpan * percentOfRange() / 100.0f;
}

float SimulatedHartDevice::loopCurrent() const {
    // A fixed current comes first: it holds even when the loop current is disabled, and it is not
    // clamped.
    if (m_fixedCurrent)
        return *m_fixedCurrent;
    // In multidrop mode the device holds the loop at 4 mA.
    if (!m_profile.loopCurrentEnabled)
        return kLowerCurrent;
    return std::clamp(rawLoopCurrent(), kLowestCurrent, kHighestCurrent);
}

// The pointer leads into the profile's list and holds only until that list is changed. With a
// repeated code the first entry is found.
const HartDeviceVariable* SimulatedHartDevice::variable(uint8_t code) const {
    for (const HartDeviceVariable& v : m_profile.variables)
        if (v.code == code)
            return &v;
    return nullptr;
}

// Null has two causes: the slot is not mapped, or its code is missing from the variables. The
// index is not checked, so it must lie within dynamicVariables.
const HartDeviceVariable* SimulatedHartDevice::dynamicVariable(int index) const {
    const uint8_t code = m_profile.dynamicVariables[static_cast<std::size_t>(index)];
    return code == SimulatedHartProfile::kNotMapped ? nullptr : variable(code);
}

// Without a mapped variable the value is 0, which then enters the percent of range, the loop
// current and the limit check like a measured one.
float SimulatedHartDevice::primaryValue() const {
    const HartDeviceVariable* pv = dynamicVariable(0);
    return pv ? pv->value : 0.0f;
}

} // namespace frame
