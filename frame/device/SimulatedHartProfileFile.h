#pragma once

#include "frame/device/SimulatedHartProfile.h"

#include <filesystem>

namespace frame {

// The profile file of a simulated HART device: an XML document of the schema
// "SimulatedHartDeviceSchema.xml" that names what differs from the built-in device.
//
//   <SimulatedHartDevice xmlns="x-schema:SimulatedHartDeviceSchema.xml" revision="5">
//     <Identity manufacturerId="250" expandedDeviceType="64002" deviceId="4660"/>
//     <Texts tag="FT-201" date="2023-11-05"/>
//     <Range units="12" upper="250" lower="0"/>
//     <Variables pv="0" sv="250" tv="250" qv="250">
//       <Variable code="0" classification="65" units="12" value="125"/>
//     </Variables>
//     <Status device="0" additional="0100000000000000"/>
//     <Wireless networkId="1229" joinStatus="1025" joinRetryTimer="42"/>
//   </SimulatedHartDevice>
class SimulatedHartProfileFile {
public:
    static constexpr const char* kSchema = "SimulatedHartDeviceSchema.xml";
    static constexpr const char* kNamespace = "x-schema:SimulatedHartDeviceSchema.xml";

    // The built-in profile changed by what the file says. Raises com::Error 53 when the file is
    // missing and 75 when it is no valid profile (the text names the line and the fault).
    static SimulatedHartProfile load(const std::filesystem::path& file);
};

} // namespace frame
