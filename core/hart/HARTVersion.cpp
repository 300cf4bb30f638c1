#include "core/hart/HARTVersion.h"

#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"

namespace PandevDtm {

namespace {

constexpr std::string_view kHARTVersionClassName = "HARTVersion";
constexpr int16_t kFirstWirelessProfile = 129;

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
    TraceAlways("HARTVersion --> SetHARTVersion --> End");
}

} // namespace PandevDtm
