// The simulated device against the default HART command definitions installed beside the
// programs: every defined command is answered with data as long as the definition's response
// fields, to a request as long as the definition's request fields. Both sides are written
// independently, so a layout that one of them has wrong shows up here.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "PandevCommand/CXMLLoad.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/Paths.h"
#include "xml/SchemaCache.h"

using namespace PandevCommand;
using frame::HartBytes;
using frame::HartFrame;
using frame::SimulatedHartDevice;
using frame::SimulatedHartProfile;

namespace {

constexpr int kFirstExtendedCommand = 256;
constexpr int kFirstWirelessCommand = 768;
constexpr uint8_t kFixCurrent = 40;
constexpr int kTrimZero = 45;
constexpr int kTrimGain = 46;

bool isConstant(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    return first != std::string_view::npos && name[first] == '$';
}

bool isWarning(int code) {
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

class SimulatedDeviceCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        const auto path = os::nativePath(os::programFolder() + "\\..\\XML\\_DefaultHARTCommands.xml");
        CXMLLoad loader;
        ASSERT_TRUE(loader.Load(path.string(), m_root, m_cache)) << path << ": " << loader.errorString();
    }

    std::shared_ptr<CXML_CmdParameter> parameter(std::string_view name) const {
        const auto* found = m_root->CmdParameter()->Find(name);
        return found ? *found : nullptr;
    }

    // Request data of the definition's fields: constants as named, an extended command's number,
    // a date the calendar has, zero bytes for the rest (device variable 0, zero values, blanks).
    HartBytes requestOf(CXML_HARTCommand& command) const {
        HartBytes data;
        for (const auto& field : *command.Request()->ParameterName()) {
            const std::string name = field->name();
            if (isConstant(name)) {
                data.push_back(static_cast<uint8_t>(std::stoi(name.substr(name.find('$') + 1))));
                continue;
            }
            const auto defined = parameter(name);
            if (!defined) {
                ADD_FAILURE() << name << " has no parameter";
                continue;
            }
            if (name == "CMD_NUM" || name == "CMD_NUM_513" || name == "EXTENDED_CMD_NUM") {
                const int number = command.commandNumber();
                data.insert(data.end(), {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)});
            } else if (defined->dataType() == fdt_date) {
                data.insert(data.end(), {1, 1, 124});
            } else {
                data.insert(data.end(), static_cast<std::size_t>(defined->size()), 0);
            }
        }
        return data;
    }

    std::size_t responseLengthOf(CXML_HARTCommand& command) const {
        std::size_t bytes = command.commandNumber() >= kFirstExtendedCommand ? 2 : 0;
        for (const auto& field : *command.Response()->ParameterName()) {
            const auto defined = isConstant(field->name()) ? nullptr : parameter(field->name());
            bytes += defined ? static_cast<std::size_t>(defined->size()) : 1;
        }
        return bytes;
    }

    std::shared_ptr<xml::SchemaCache> m_cache = std::make_shared<xml::SchemaCache>();
    std::shared_ptr<CXML_FDT> m_root;
};

TEST_F(SimulatedDeviceCrossCheck, EveryDefaultCommandIsAnsweredInTheDefinedLengths) {
    for (const auto& command : *m_root->HARTCommand()) {
        const int number = command->commandNumber();
        SCOPED_TRACE("command " + std::to_string(number));
        // The wireless commands are a wireless device's.
        SimulatedHartProfile profile;
        if (number >= kFirstWirelessCommand)
            profile.deviceProfile = SimulatedHartProfile::kFirstWirelessProfile;
        SimulatedHartDevice device(profile);
        HartFrame request;
        request.delimiter = HartFrame::kLongAddress | HartFrame::kMasterToDevice;
        const auto address = device.uniqueAddress();
        request.address.assign(address.begin(), address.end());
        request.address[0] |= HartFrame::kPrimaryMaster;
        // A trim is answered only while the loop current is fixed at its trim point.
        if (number == kTrimZero || number == kTrimGain) {
            HartFrame fix = request;
            fix.command = kFixCurrent;
            frame::HartEncoding::putFloat(fix.data, number == kTrimZero ? 4.0f : 20.0f);
            ASSERT_TRUE(device.answer(fix.write(5)));
            ASSERT_TRUE(device.loopCurrentFixed());
        }
        const bool extended = number >= kFirstExtendedCommand;
        request.command = static_cast<uint8_t>(extended ? SimulatedHartDevice::kExtendedCommand : number);
        request.data = requestOf(*command);

        const auto bytes = device.answer(request.write(5));
        ASSERT_TRUE(bytes);
        const auto answer = HartFrame::read(*bytes, HartFrame::kDeviceToMaster);
        ASSERT_TRUE(answer && answer->checksumOk && answer->data.size() >= 2);
        const int code = answer->data[0];
        // An error (64 among them: a command the device lacks) would answer no data.
        EXPECT_TRUE(code == 0 || isWarning(code)) << "response code " << code;
        EXPECT_EQ(answer->data.size() - 2, responseLengthOf(*command));
    }
}

} // namespace
