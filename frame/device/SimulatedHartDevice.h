#pragma once

#include "frame/device/HartClock.h"
#include "frame/device/HartDevice.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartProfile.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace frame {

struct HartFrame;

// A HART field device of revision 5, 6 or 7 that answers request frames as a real one would:
// the far side of every acceptance run without hardware. It answers command 0 on its polling
// address (short frame) and every command on its unique address (long frame); a frame for
// another address, or a garbled one, gets no answer. It implements the universal commands and
// the common-practice commands a DTM sends, and the extended commands 512 and 513 through
// command 31; a command its revision lacks, or its profile names as not implemented, answers
// response code 64. A wireless device (device profile 129 and above) also answers the wireless
// commands 768 to 779; a wired one answers them with 64.
//
// Its encoders are its own (HartEncoding, HartFrame), so a fault in the DTM's packing or
// decoding shows up as a mismatch instead of cancelling out.
//
// Status as HART keeps it: "cold start" and "configuration changed" per master (primary and
// secondary); a write sets "configuration changed" for both and counts the configuration change
// counter up, command 38 clears it for the master that sends it. "More status available" stands
// while command 48's bytes are not all 0 (revisions 5 and 6), or, on revision 7, from a change of
// those bytes until a command 48 whose request data equal them. The loop current follows the PV
// over the range (4 to 20 mA, saturating at 3.8 and 20.5 mA) until command 40 fixes it.
//
// Scripted faults (HartFault) change single answers or silence the device.
class SimulatedHartDevice : public HartDevice {
public:
    static constexpr uint8_t kExtendedCommand = 31;
    static constexpr uint8_t kNotImplemented = 64;
    static constexpr uint8_t kTooFewDataBytes = 5;

    // Field device status bits.
    static constexpr uint8_t kMalfunction = 0x80;
    static constexpr uint8_t kConfigurationChanged = 0x40;
    static constexpr uint8_t kColdStart = 0x20;
    static constexpr uint8_t kMoreStatusAvailable = 0x10;
    static constexpr uint8_t kLoopCurrentFixed = 0x08;
    static constexpr uint8_t kLoopCurrentSaturated = 0x04;
    static constexpr uint8_t kPrimaryVariableOutOfLimits = 0x01;

    explicit SimulatedHartDevice(SimulatedHartProfile profile = {});

    // The answer frame to a request frame, preambles included; nothing when the device does not
    // answer.
    std::optional<HartBytes> answer(std::span<const uint8_t> request) override;

    // The device's memory: writes change it; a test may change values and status between requests.
    SimulatedHartProfile& profile() { return m_profile; }
    // How often command 3 has been answered.
    int64_t dynamicReads() const { return m_dynamicReads; }
    // How often the command has been answered, whatever the answer said.
    int64_t answersTo(int command) const;
    // How many requests addressed to the device have come.
    int64_t requestsSeen() const { return m_requestsSeen; }
    // From now on the PV rises by the step before each command 3 answer and wraps around at the
    // upper range value, so a watching page sees it move; 0 keeps it still.
    void setPrimaryRamp(float step) { m_primaryRamp = step; }
    const SimulatedHartProfile& profile() const { return m_profile; }

    void addFault(const HartFault& fault) { m_faults.add(fault); }
    void clearFaults() { m_faults.clear(); }
    // The requests addressed to the device so far, those a fault kept it silent on included: a
    // fault of any command at this count plus one hits the next request.
    int faultRequests() const { return m_faults.requests(); }
    int faultRequestsOf(int command) const { return m_faults.requestsOf(command); }

    // The unique address of long frames, master and burst bits clear.
    std::array<uint8_t, 5> uniqueAddress() const;
    // The data of command 0 (also answered to commands 11 and 21).
    HartBytes identity() const;

    float loopCurrent() const;
    float percentOfRange() const;
    bool loopCurrentFixed() const { return m_fixedCurrent.has_value(); }

    // As after switching the power off and on: cold start for both masters, no fixed current.
    void powerUp();

private:
    struct Reply {
        uint8_t code = 0;
        HartBytes data;
        // Commands 11 and 21 stay silent when the tag is not the device's.
        bool silent = false;
    };
    using Handler = Reply (SimulatedHartDevice::*)(std::span<const uint8_t> request);
    struct Command {
        uint16_t number;
        // The first universal command revision that has the command.
        uint8_t fromRevision;
        uint8_t requestBytes;
        // A write is refused in write-protect mode, and changes the configuration when it succeeds.
        bool isWrite;
        Handler handler;
        // Answered only by a wireless device.
        bool wireless = false;
    };
    static const Command* find(int number);
    static bool isWarning(uint8_t code);

    // SimulatedHartDevice.cpp: addressing, status and the answer frame.
    bool isAddressedBy(const HartFrame& frame) const;
    int commandNumberOf(const HartFrame& frame) const;
    std::optional<HartBytes> respond(const HartFrame& frame, const HartFaultPlan& plan);
    Reply execute(int number, const HartFrame& frame, const HartFaultPlan& plan);
    Reply run(int number, std::span<const uint8_t> request);
    // A command the profile says the device lacks.
    bool lacks(int number) const;
    // Cuts the answer of a command the profile answers short.
    void cutShort(int number, Reply& reply) const;
    uint8_t fieldDeviceStatus() const;
    bool moreStatusAvailable() const;
    float rawLoopCurrent() const;
    void configurationChanged();
    const HartDeviceVariable* variable(uint8_t code) const;
    const HartDeviceVariable* dynamicVariable(int index) const;
    float primaryValue() const;

    // SimulatedHartDevice_Universal.cpp
    Reply readUniqueIdentifier(std::span<const uint8_t> request);
    Reply readPrimaryVariable(std::span<const uint8_t> request);
    Reply readLoopCurrent(std::span<const uint8_t> request);
    Reply readDynamicVariables(std::span<const uint8_t> request);
    Reply writePollingAddress(std::span<const uint8_t> request);
    Reply readLoopConfiguration(std::span<const uint8_t> request);
    Reply readClassifications(std::span<const uint8_t> request);
    Reply readDeviceVariables(std::span<const uint8_t> request);
    Reply readIdentifierByTag(std::span<const uint8_t> request);
    Reply readMessage(std::span<const uint8_t> request);
    Reply readTagDescriptorDate(std::span<const uint8_t> request);
    Reply readTransducer(std::span<const uint8_t> request);
    Reply readDeviceInformation(std::span<const uint8_t> request);
    Reply readFinalAssemblyNumber(std::span<const uint8_t> request);
    Reply writeMessage(std::span<const uint8_t> request);
    Reply writeTagDescriptorDate(std::span<const uint8_t> request);
    Reply writeFinalAssemblyNumber(std::span<const uint8_t> request);
    Reply readLongTag(std::span<const uint8_t> request);
    Reply readIdentifierByLongTag(std::span<const uint8_t> request);
    Reply writeLongTag(std::span<const uint8_t> request);
    Reply resetConfigurationChanged(std::span<const uint8_t> request);
    Reply readAdditionalStatus(std::span<const uint8_t> request);
    bool slotOf(uint8_t code, HartDeviceVariable& slot) const;

    // SimulatedHartDevice_CommonPractice.cpp
    Reply writeDamping(std::span<const uint8_t> request);
    Reply writeRange(std::span<const uint8_t> request);
    Reply setUpperRange(std::span<const uint8_t> request);
    Reply setLowerRange(std::span<const uint8_t> request);
    Reply fixLoopCurrent(std::span<const uint8_t> request);
    Reply selfTest(std::span<const uint8_t> request);
    Reply resetDevice(std::span<const uint8_t> request);
    Reply controlEeprom(std::span<const uint8_t> request);
    Reply squawk(std::span<const uint8_t> request);
    Reply writeUnits(std::span<const uint8_t> request);
    // SimulatedHartDevice_Settings.cpp: the example definitions' settings, when the profile has them.
    static bool isSetting(int number);
    Reply writeSetting(int number, std::span<const uint8_t> request);
    Reply trimLoopCurrentZero(std::span<const uint8_t> request);
    Reply trimLoopCurrentGain(std::span<const uint8_t> request);
    Reply writeTransferFunction(std::span<const uint8_t> request);
    Reply writeTransducerSerialNumber(std::span<const uint8_t> request);
    Reply setClock(std::span<const uint8_t> request);
    Reply readClock(std::span<const uint8_t> request);
    Reply readStatistics(std::span<const uint8_t> request);
    Reply readCountryCode(std::span<const uint8_t> request);
    Reply writeCountryCode(std::span<const uint8_t> request);
    Reply trimLoopCurrent(std::span<const uint8_t> request, float fixedAt);

    // SimulatedHartDevice_Wireless.cpp
    Reply writeJoinKey(std::span<const uint8_t> request);
    Reply readJoinStatus(std::span<const uint8_t> request);
    Reply writeJoinMode(std::span<const uint8_t> request);
    Reply readJoinMode(std::span<const uint8_t> request);
    Reply writeNetworkId(std::span<const uint8_t> request);
    Reply readNetworkId(std::span<const uint8_t> request);
    Reply readBatteryLife(std::span<const uint8_t> request);
    Reply readDeviceHealth(std::span<const uint8_t> request);

    // Index 1: the primary master, 0: the secondary.
    static constexpr int kMasters = 2;

    SimulatedHartProfile m_profile;
    HartFaultScript m_faults;
    HartClock m_clock;
    std::array<bool, kMasters> m_coldStart{true, true};
    std::array<bool, kMasters> m_configurationChanged{false, false};
    // Revision 7: command 48's bytes as a master last confirmed them.
    HartBytes m_confirmedStatus;
    std::optional<float> m_fixedCurrent;
    int64_t m_dynamicReads = 0;
    int64_t m_requestsSeen = 0;
    float m_primaryRamp = 0;
    // The master of the request being answered.
    int m_master = 1;
    bool m_resetAfterAnswer = false;
    // Command 95: requests received and answers sent.
    uint16_t m_requestsReceived = 0;
    uint16_t m_answersSent = 0;
    // Answers by command number: as many entries as commands the device was asked.
    std::map<int, int64_t> m_answersByCommand;
};

} // namespace frame
