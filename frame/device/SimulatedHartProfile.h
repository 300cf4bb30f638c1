#pragma once

#include "frame/device/HartEncoding.h"
#include "frame/device/HartFaultScript.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace frame {

// One device variable of the simulated device, as command 9 reports it.
struct HartDeviceVariable {
    // Process data "good", not limited.
    static constexpr uint8_t kGood = 0xC0;

    uint8_t code = 0;
    uint8_t classification = 0;
    uint8_t units = 0;
    float value = 0;
    uint8_t status = kGood;
};

// The device-specific settings of the example definitions (data/Examples), commands 129 to 133:
// one write each, answered with the setting as the device then holds it. Answered only by a device
// whose profile switches them on; any other answers them with response code 64.
struct HartSettings {
    bool answered = false;
    // 129: one byte.
    uint8_t byte = 0;
    // 130: a float.
    float value = 0;
    // 131: eight characters of packed ASCII in six bytes.
    std::string text = "        ";
    // 132: the eight bytes of the device's own code page, kept as written, NUL padding included.
    HartBytes name = HartBytes(8, 0);
    // 133: three bytes.
    uint32_t count = 0;
};

// What a simulated HART device is: its identity, texts, range, transducer, device variables and
// the dynamic variables mapped onto them, and its status. The member defaults are the built-in
// device: HART 7, wired (device profile 1), manufacturer 250 ("Not Used" in the HART tables, so
// no maker is named), tag "SIM-7", PV 50.0 % of a range of 0 to 100.
//
// The device keeps its profile as its memory: writes change it, and a test may change values and
// status between two requests.
struct SimulatedHartProfile {
    // Device variable codes of command 9 that stand for other values.
    static constexpr uint8_t kPercentOfRangeCode = 244;
    static constexpr uint8_t kLoopCurrentCode = 245;
    static constexpr uint8_t kPrimaryVariableCode = 246;
    static constexpr uint8_t kNotMapped = 250;

    // Identity (command 0). For revisions 5 and 6 the manufacturer goes out in one byte and the
    // device type as the low byte of the expanded device type.
    int revision = 7;
    uint16_t manufacturerId = 250;
    uint16_t expandedDeviceType = 0xFA01;
    uint32_t deviceId = 0x000001;
    uint8_t deviceRevision = 1;
    uint8_t softwareRevision = 1;
    uint8_t hardwareRevision = 1;
    uint8_t physicalSignaling = 0;
    uint8_t flags = 0;
    uint8_t deviceProfile = 1;
    uint16_t privateLabelDistributor = 250;
    uint8_t requestPreambles = 5;
    uint8_t responsePreambles = 5;
    uint8_t pollingAddress = 0;
    bool loopCurrentEnabled = true;
    uint16_t configChangeCounter = 0;
    uint32_t finalAssemblyNumber = 1;

    // Texts (UTF-8, as the profile file gives them): tag, message and descriptor go out in packed
    // ASCII, the long tag in Latin-1, one byte a character.
    std::string tag = "SIM-7";
    std::string longTag = "SIM-7 simulated HART device";
    std::string message = "SIMULATED HART DEVICE";
    std::string descriptor = "SIMULATOR";
    HartDate date{1, 1, 2024};

    // Primary variable range and output.
    uint8_t rangeUnits = 57;
    float upperRange = 100;
    float lowerRange = 0;
    float damping = 0;
    uint8_t alarmSelection = 0;
    uint8_t transferFunction = 0;
    uint8_t writeProtect = 0;
    uint8_t analogChannelFlags = 0;

    // Primary variable transducer (command 14).
    uint32_t transducerSerialNumber = 1;
    uint8_t sensorUnits = 57;
    float upperSensorLimit = 110;
    float lowerSensorLimit = -10;
    float minimumSpan = 1;
    // Command 44 moves the sensor limits' units with the PV units as well (the range units it
    // always moves), as many devices do.
    bool sensorUnitsFollowPv = false;
    // Command 90 reports the time it is asked as the time the clock was last set, as some devices do.
    bool clockLastSetIsNow = false;

    std::vector<HartDeviceVariable> variables{
        {0, 0, 57, 50.0f, HartDeviceVariable::kGood},
        {1, 64, 32, 21.5f, HartDeviceVariable::kGood},
        {2, 65, 7, 1.013f, HartDeviceVariable::kGood},
        {3, 68, 41, 12.5f, HartDeviceVariable::kGood},
    };
    // The device variable codes of PV, SV, TV and QV; kNotMapped ends the list.
    std::array<uint8_t, 4> dynamicVariables{0, 1, 2, 3};

    // Status: bits of the field device status byte the device reports on its own (the bits the
    // device derives, 0x40 to 0x04, are added to them), the extended field device status, and
    // the bytes of command 48.
    uint8_t deviceStatus = 0;
    // A loop current the device drives fixed from the start (0: none), as another master or a run
    // that ended while the loop was fixed left it; a 40 of 0 returns it to normal operation.
    float fixedLoopCurrent = 0;
    uint8_t extendedStatus = 0;
    HartBytes additionalStatus = HartBytes(25, 0);

    // Country code (two letters) and SI-units control of commands 512 and 513.
    std::string countryCode = "US";
    uint8_t siUnitsOnly = 0;

    // WirelessHART (commands 768 to 779), answered by a device of device profile 129 and above:
    // the join settings the writes keep, what the device reports of its join state and health.
    // Timers and the shed time in seconds.
    static constexpr uint8_t kFirstWirelessProfile = 129;
    uint16_t networkId = 0;
    HartBytes joinKey = HartBytes(16, 0);
    uint8_t joinMode = 2;
    uint32_t joinShedTime = 0;
    uint8_t wirelessMode = 0;
    uint16_t joinStatus = 0;
    uint8_t availableNeighbors = 0;
    uint16_t advertisementsHeard = 0;
    uint8_t joinAttempts = 0;
    uint32_t joinRetryTimer = 0;
    uint32_t networkSearchTimer = 0;
    uint16_t batteryLife = 0;
    uint16_t packetsGenerated = 0;
    uint16_t packetsTerminated = 0;
    uint8_t macMicFailures = 0;
    uint8_t networkMicFailures = 0;
    uint8_t powerStatus = 0;

    bool isWireless() const { return deviceProfile >= kFirstWirelessProfile; }
    // Commands the device lacks although its revision has them: they answer response code 64,
    // as common-practice commands do on many real devices.
    std::vector<uint16_t> notImplemented;
    // In write-protect mode command 38 is refused with response code 7, as some devices do.
    bool resetRefusedWhenProtected = false;
    // Commands the device answers short, with fewer data bytes than the command carries: the
    // number of bytes kept (after the status bytes), or kHalfAnswer for the first half.
    static constexpr int kHalfAnswer = -1;
    struct ShortAnswer {
        uint16_t command = 0;
        int keptBytes = kHalfAnswer;
    };
    std::vector<ShortAnswer> shortAnswers;
    // Commands the device answers busy (response code 32) every time: it never gets round to them.
    std::vector<uint16_t> busyForGood;
    // Requests of a command the device refuses with a response code or leaves unanswered, at one
    // occurrence of the command or every time: a device that takes a write and refuses the next.
    std::vector<HartFault> scriptedFaults;

    HartSettings settings;
};

} // namespace frame
