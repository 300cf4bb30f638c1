#pragma once
// The HART protocol revision of the device, which decides the revision-dependent behaviour of
// the DTM: the commands that may be sent, the functions offered, the fields the pages show. One
// object per DTM, created and owned by the offline variable list (ParameterListManager).

#include "com/Object.h"

#include <cstdint>

namespace PandevDtm {

enum HARTVersionEnum : int32_t {
    HART5 = 0,
    HART6 = 1,
    HART7Wired = 2,
    HART7Wireless = 3,
};

class HARTVersion : public com::Object {
public:
    HARTVersion();
    ~HARTVersion() override;

    HARTVersionEnum GetVersion() const { return m_version; }

    // From the universal command revision and the device profile (variables "UNIV_CMD_REV" and
    // "DEVICE_PROFILE"): revision 7 is wireless from profile 129 on, else wired; revision 6 is
    // HART 6 whatever the profile; any other revision counts as HART 5.
    void SetHARTVersion(int16_t UNIV_CMD_REV, int16_t DEV_PROFILE);
    // Whether the revision is the device's own: taken from its answer, or from a data set that
    // read it. Set anew revisions start as not told.
    bool ToldByDevice() const { return m_toldByDevice; }
    void ToldByDevice(bool told) { m_toldByDevice = told; }
    // True when a device of this revision has no such command: below HART 7 the commands of the
    // later revisions, and any beyond one byte (the extended commands under command 31).
    bool Lacks(int16_t command) const;

private:
    HARTVersionEnum m_version = HART5;
    bool m_toldByDevice = false;
};

} // namespace PandevDtm
