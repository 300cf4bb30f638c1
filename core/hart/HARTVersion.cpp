/*
 * Reduces the universal revision and device profile to one version and tells from it which
 * commands the device lacks. Until SetHARTVersion is called, the version is HART 5, so Lacks gives
 * the strictest answer.
 */
#include "core/hart/HARTVersion.h"

#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"

#include <algorithm>
#include <array>

namespace PandevDtm {

namespace {

constexpr std::string_view kHARTVersionClassName = "HARTVersion";
constexpr int16_t kFirstWirelessProfile = 129;

// The commands each revision below HART 7 lacks.
constexpr std::array<int16_t, 10> kLackedByHart5 = {4, 8, 9, 20, 22, 89, 90, 95, 512, 513};
// The HART 5 list without 20 and 22.
constexpr std::array<int16_t, 8> kLackedByHart6 = {4, 8, 9, 89, 90, 95, 512, 513};
constexpr int16_t kLastOneByteCommand = 255;

HARTVersionEnum versionOf(int16_t universalRevision, int16_t deviceProfile) {
    switch (universalRevision) {
    case 7:
        return deviceProfile >= kFirstWirelessProfile ? HART7Wireless : HART7Wired;
    case 6:
        return HART6;
    default:
        return HART5;
    }
}

} // namespace

HARTVersion::HARTVersion() { MemoryCountInitialized(kHARTVersionClassName); }

HARTVersion::~HARTVersion() { MemoryCountTerminated(kHARTVersionClassName); }

void HARTVersion::SetHARTVersion(int16_t UNIV_CMD_REV, int16_t DEV_PROFILE) {
    TraceAlways("HARTVersion --> SetHARTVersion --> Start");
    m_version = versionOf(UNIV_CMD_REV, DEV_PROFILE);
    // Clears the mark on every call, so ToldByDevice(true) has to come after SetHARTVersion.
    m_toldByDevice = false;
    TraceAlways("HARTVersion --> SetHARTVersion --> End");
}

// Command 20 is lacking on HART 5 but not on HART 6; 300 exceeds one byte and is lacking on both;
// HART 7 lacks nothing.
bool HARTVersion::Lacks(int16_t command) const {
    const auto lacks = [command](const auto& commands) {
        return command > kLastOneByteCommand || std::find(commands.begin(), commands.end(), command) != commands.end();
    };
    switch (m_version) {
    case HART5: return lacks(kLackedByHart5);
    case HART6: return lacks(kLackedByHart6);
    default: return false;
    }
}

} // namespace PandevDtm
