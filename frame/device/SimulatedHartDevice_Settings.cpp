// The example definitions' device-specific settings (commands 129 to 133) of the simulated device.
#include "frame/device/SimulatedHartDevice.h"

#include <algorithm>

namespace frame {

namespace {

constexpr int kFirstSetting = 129;
constexpr int kLastSetting = 133;
constexpr uint8_t kInWriteProtectMode = 7;
// Each setting's field, by command from 129 on: one byte, a float, six bytes of packed ASCII,
// eight bytes of the code page, three bytes.
constexpr std::size_t kSettingBytes[] = {1, 4, 6, 8, 3};

} // namespace

bool SimulatedHartDevice::isSetting(int number) { return number >= kFirstSetting && number <= kLastSetting; }

SimulatedHartDevice::Reply SimulatedHartDevice::writeSetting(int number, std::span<const uint8_t> request) {
    const std::size_t bytes = kSettingBytes[number - kFirstSetting];
    if (request.size() < bytes)
        return {kTooFewDataBytes, {}};
    if (m_profile.writeProtect == 1)
        return {kInWriteProtectMode, {}};
    HartSettings& held = m_profile.settings;
    Reply reply;
    switch (number) {
    case 129:
        held.byte = request[0];
        reply.data.push_back(held.byte);
        break;
    case 130:
        held.value = HartEncoding::floatAt(request, 0);
        HartEncoding::putFloat(reply.data, held.value);
        break;
    case 131:
        held.text = HartEncoding::packedAsciiAt(request, 0, bytes);
        HartEncoding::putPackedAscii(reply.data, held.text, bytes);
        break;
    case 132:
        // A device keeps the bytes it was given: what it holds is what it answers.
        held.name.assign(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(bytes));
        reply.data = held.name;
        break;
    default:
        held.count = HartEncoding::unsignedAt(request, 0, 3);
        HartEncoding::putUnsigned(reply.data, held.count, 3);
        break;
    }
    configurationChanged();
    return reply;
}

} // namespace frame
