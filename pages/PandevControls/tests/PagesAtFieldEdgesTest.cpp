// Every page in front of a device whose values lie at the edges of their fields (numbers at 0, at
// the sign boundary and at the top of their size; texts empty, all blanks, beginning with blanks
// and of full length; codes without a table text; status bits set before the page opened), once
// only looked at and once with one write of another field: looking drives nothing, and the write
// sends only the typed field's command, while any other command it must send carries what the
// device holds unchanged. The device's state after the write tells: only the typed field moved.
#include "PageSession.h"

#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/DiagControl/DiagControl.h"
#include "PandevControls/IdentControl/IdentControl.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ObserveControl/ObserveControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/SimulationControl/SimulationControl.h"
#include "PandevControls/UserInterface/UserInterface.h"
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace pagesatedges {

namespace fs = std::filesystem;
using Profile = frame::SimulatedHartProfile;
using Button = ui::ButtonControl::Button;

// The offline page lets a planning engineer edit; every other page takes one too.
constexpr long kPlanningEngineer = 4;
// Long enough for every page's opening reads and the way its write ends.
constexpr int kSettleMs = 30000;
// The commands that change what the device holds; the others read (38 only resets a flag).
const std::set<int> kWrites = {6, 17, 18, 19, 22, 34, 35, 36, 37, 40, 44, 45, 46, 47, 49, 59, 89, 513, 771, 773};

// The values of one edge, put into a device.
struct Edge {
    const char* what;
    std::function<void(Profile&)> put;
};

float singleOf(uint32_t bits) { return std::bit_cast<float>(bits); }

const std::vector<Edge>& edges() {
    static const std::vector<Edge> kEdges = {
        {"numbers 0 (a minus zero too), texts empty, codes without a text",
         [](Profile& p) {
             p.tag = p.message = p.descriptor = p.longTag = "";
             p.finalAssemblyNumber = p.transducerSerialNumber = 0;
             p.configChangeCounter = p.networkId = 0;
             p.damping = p.upperRange = 0;
             p.lowerRange = singleOf(0x80000000u);
             p.transferFunction = 127;
             p.rangeUnits = p.variables[0].units = 200;
             p.joinMode = 3;
             p.siUnitsOnly = 7;
             p.countryCode = "ZZ";
         }},
        {"numbers at the sign boundary, texts beginning with blanks, the loop fixed before",
         [](Profile& p) {
             p.tag = "  FT1";
             p.message = "   MSG WITH LEADING BLANKS";
             p.descriptor = "  DESC";
             p.longTag = "   LONG TAG WITH LEADING BLANKS";
             p.finalAssemblyNumber = p.transducerSerialNumber = 0x800000;
             p.configChangeCounter = p.networkId = 0x8000;
             p.damping = singleOf(0x80000000u);
             p.upperRange = singleOf(0x00000001u);
             p.lowerRange = singleOf(0x80000001u);
             p.deviceStatus = 0x08;
         }},
        {"numbers at the top of their size, texts of full length, codes without a text",
         [](Profile& p) {
             p.tag = "TAG45678";
             p.message = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
             p.descriptor = "DESCRIPTOR 67890";
             p.longTag = "LONG TAG OF THIRTY-TWO CHARS 32!";
             p.finalAssemblyNumber = p.transducerSerialNumber = 0xFFFFFF;
             p.configChangeCounter = p.networkId = 0xFFFF;
             p.damping = p.upperRange = singleOf(0x7F7FFFFFu);
             p.lowerRange = singleOf(0xFF7FFFFFu);
             p.transferFunction = 250;
             p.joinMode = 255;
             p.deviceStatus = 0x40;
         }},
        {"a long tag of codes without a character, shown by their codes", [](Profile& p) {
             p.longTag = "A\u0080\u0081B\u009FC";
         }},
        {"texts all blanks", [](Profile& p) {
             p.tag = std::string(8, ' ');
             p.message = std::string(32, ' ');
             p.descriptor = std::string(16, ' ');
             p.longTag = std::string(32, ' ');
         }},
    };
    return kEdges;
}

// What the device holds of its configuration: a write that carried the device's own bytes leaves
// it as it was. Blanks behind a text are its field's padding.
std::map<std::string, std::string> deviceState(const frame::SimulatedHartDevice& device) {
    const Profile& p = device.profile();
    const auto bits = [](float value) { return std::to_string(std::bit_cast<uint32_t>(value)); };
    return {
        {"MESSAGE", com::RTrim(p.message)},
        {"TAG", com::RTrim(p.tag)},
        {"DESCRIPTOR", com::RTrim(p.descriptor)},
        {"LONG_TAG", com::RTrim(p.longTag)},
        {"DATE", std::to_string(p.date.day) + "." + std::to_string(p.date.month) + "." + std::to_string(p.date.year)},
        {"FINAL_ASSY_NUMBER", std::to_string(p.finalAssemblyNumber)},
        {"TRANSDUCER_SERIAL_NO", std::to_string(p.transducerSerialNumber)},
        {"DAMP_VALUE", bits(p.damping)},
        {"UPPER_RANGE_VALUE", bits(p.upperRange)},
        {"LOWER_RANGE_VALUE", bits(p.lowerRange)},
        {"PV_RANGE_UNITS_CODE", std::to_string(p.rangeUnits)},
        {"XFER_FNCT_CODE", std::to_string(p.transferFunction)},
        {"COUNTRY_CODE", p.countryCode},
        {"SI_UNITS", std::to_string(p.siUnitsOnly)},
        {"NETWORK_ID", std::to_string(p.networkId)},
        {"JOIN_MODE", std::to_string(p.joinMode)},
        {"JOIN_SHED_TIME", std::to_string(p.joinShedTime)},
        {"LOOP_FIXED", device.loopCurrentFixed() ? "fixed" : "not fixed"},
    };
}

// The commands that reached the device since the channel had recorded the given number of requests
// and answers: number (an extended command by its own) and data. The channel's record, which keeps
// only the last of them, must still hold all those.
std::vector<std::pair<int, std::string>> requestsSince(const frame::ParentChannel& channel, uint64_t from) {
    static const std::regex kRequest(R"re(commandNumber="(\d+)"><Data byteArray="([0-9A-F]*)")re");
    std::vector<std::pair<int, std::string>> sent;
    const auto& record = channel.record();
    const uint64_t dropped = channel.recorded() - record.size();
    EXPECT_LE(dropped, from) << "the channel's record lost the start of the page's session";
    for (size_t i = from > dropped ? from - dropped : 0; i < record.size(); ++i) {
        std::smatch match;
        if (record[i].isAnswer || !std::regex_search(record[i].text, match, kRequest))
            continue;
        int number = std::stoi(match[1]);
        std::string data = match[2];
        if (number == 31 && data.size() >= 4) {
            number = std::stoi(data.substr(0, 4), nullptr, 16);
            data = data.substr(4);
        }
        sent.emplace_back(number, data);
    }
    return sent;
}

std::set<int> writesAmong(const std::vector<std::pair<int, std::string>>& sent) {
    std::set<int> writes;
    for (const auto& [number, data] : sent)
        if (kWrites.contains(number))
            writes.insert(number);
    return writes;
}

// A designed screen of the device's configuration fields.
std::string screenText() {
    std::string fields;
    int top = 120;
    for (const char* parameter : {"MESSAGE", "TAG", "DESCRIPTOR", "LONG_TAG", "DATE", "DAMP_VALUE", "UPPER_RANGE_VALUE",
                                  "LOWER_RANGE_VALUE", "PV_RANGE_UNITS_CODE", "FINAL_ASSY_NUMBER"}) {
        fields += std::string("<Parameter text=\"") + parameter + "\"><Label name=\"" + parameter + "_L\" text=\"" +
                  parameter + "\"/><TextBox name=\"" + parameter + "\" text=\"" + parameter +
                  "\"/><Proportions left=\"120\" top=\"" + std::to_string(top) +
                  "\" height=\"315\" width=\"3000\"/></Parameter>";
        top += 400;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           "fdt:version=\"1.0\" text=\"Test\">\n<Application name=\"Screen\" userLevel=\"maintenance\" "
           "operatingMode=\"offAndOnline\" functionId=\"1000\" text=\"Screen\"><Control>" +
           fields + "</Control></Application>\n</Device>\n";
}

void typeInto(ui::TextBox& box, const std::string& text) {
    box.setText("");
    ASSERT_TRUE(ui::UserInput::type(box, text));
}

// One page, how it opens, and its one write of another field: what the user does, the commands
// that write the typed field (nothing for a page that writes into the data set only), and the
// device value the typed field is. A page without a write is only looked at.
struct Road {
    const char* progId;
    int32_t functionId;
    bool wireless;
    std::function<void(PageSession&, ui::UserControl&)> write;
    std::set<int> writes;
    const char* typed;
    // Other commands the write sends by design (a designed screen's Write sends every field).
    bool sendsOtherCommands = false;
    // The page reads cyclically for as long as it is open.
    bool cyclic = false;
};

void pressBar(ui::UserControl& page, Button button) {
    const auto base = dynamic_cast<PageBase*>(&page);
    ASSERT_TRUE(base);
    ASSERT_TRUE(ui::UserInput::click(*base->buttonBar()->button(button)));
}

const std::vector<Road>& roads() {
    static const std::vector<Road> kRoads = {
        {IdentControl::kProgId, 101, false,
         [](PageSession&, ui::UserControl& page) {
             typeInto(*dynamic_cast<IdentControl&>(page).txtComment, "SEEN");
             pressBar(page, Button::OK);
         },
         {}, ""},
        {ConfiControl::kProgId, 102, false,
         [](PageSession&, ui::UserControl& page) {
             auto& form = *dynamic_cast<ConfiControl&>(page).conControl;
             typeInto(*form.txtDamping, "2");
             ASSERT_TRUE(ui::UserInput::focus(*form.txtMessage));
             pressBar(page, Button::OK);
         },
         {}, ""},
        {ObserveControl::kProgId, 103, false, {}, {}, "", false, true},
        {DiagControl::kProgId, 104, false, {}, {}, ""},
        {ParaControl::kProgId, 105, false,
         [](PageSession&, ui::UserControl& page) {
             auto& form = *dynamic_cast<ParaControl&>(page).conControl;
             typeInto(*form.txtDamping, "2");
             ASSERT_TRUE(ui::UserInput::focus(*form.txtMessage));
             pressBar(page, Button::Apply);
         },
         {34}, "DAMP_VALUE"},
        {SimulationControl::kProgId, 106, false,
         [](PageSession&, ui::UserControl& page) {
             auto& loop = dynamic_cast<SimulationControl&>(page);
             ASSERT_TRUE(ui::UserInput::click(*loop.optConstant));
             typeInto(*loop.txtPVCurrent, "4");
             pressBar(page, Button::Apply);
         },
         {40}, "LOOP_FIXED"},
        {CompControl::kProgId, 107, false, {}, {}, ""},
        {ListControl::kProgId, 112, false,
         [](PageSession&, ui::UserControl& page) {
             auto& list = dynamic_cast<ListControl&>(page);
             const int32_t row = listRowOf(list, "DAMP_VALUE");
             ASSERT_GT(row, 0);
             ASSERT_NO_FATAL_FAILURE(typeIntoListRow(list, row, "2"));
             pressBar(page, Button::Write);
         },
         {34}, "DAMP_VALUE"},
        {UserInterface::kProgId, 1000, false,
         [](PageSession&, ui::UserControl& page) {
             const auto box = dynamic_cast<UserInterface&>(page).Visualization->MyWrapper("DAMP_VALUE")->TextBox();
             ASSERT_TRUE(box);
             typeInto(*box, "2");
             pressBar(page, Button::Write);
         },
         {34}, "DAMP_VALUE", true},
        {WirelessCnfgControl::kProgId, 1001, true,
         [](PageSession&, ui::UserControl& page) {
             typeInto(*dynamic_cast<WirelessCnfgControl&>(page).txtNetworkId, "12");
             pressBar(page, Button::Apply);
         },
         {773}, "NETWORK_ID"},
    };
    return kRoads;
}

class PagesAtFieldEdgesTest : public PageTest {
protected:
    PagesAtFieldEdgesTest() {
        // The designed screen's language's texts are the numbered ones too.
        os::copyFile(install / "bin" / "PandevResources" / "9.xml", install / "bin" / "PandevResources" / "1031.xml",
                     true);
    }

    Profile deviceFor(const Road& road, const Edge& edge) const {
        Profile profile = road.wireless ? frame::SimulatedHartProfileFile::load(
                                              fs::canonical(install / "XML").parent_path() / "Profiles" / "Wireless.xml")
                                        : Profile{};
        edge.put(profile);
        return profile;
    }

    // Opens the page of the road (a designed screen from its file in the project) and lets it read.
    static std::shared_ptr<ui::UserControl> open(PageSession& session, const Road& road) {
        if (road.functionId == 1000) {
            session.nameScreensDeviceType();
            os::writeFile(session.projectFolder() / "17_12_2_1031_app.xml", screenText());
        }
        session.invokeId = session.frame->OpenPageAs(kTag, road.progId, road.functionId);
        const auto page = std::dynamic_pointer_cast<ui::UserControl>(session.frame->Page(session.invokeId));
        testenv::loop().sleep(3000);
        return page;
    }
};

TEST_F(PagesAtFieldEdgesTest, LookingDrivesNothingAndAWriteCarriesOnlyTheTypedFieldOverTheDevicesOwnBytes) {
    int run = 0;
    for (const auto& edge : edges())
        for (const auto& road : roads())
            for (const bool writing : {false, true}) {
                if (writing && !road.write)
                    continue;
                SCOPED_TRACE(std::string(edge.what) + ", page " + std::to_string(road.functionId) +
                             (writing ? ", one write" : ", looked at"));
                const auto locks = std::make_shared<plinth::DataSetLockTable>();
                PageSession session{testenv::folder().path() / ("edges" + std::to_string(++run)), "Ann", kPlanningEngineer,
                                    locks};
                // A page that reads cyclically sends its command again as soon as the device answered
                // it: on a wire that takes no time its look would hold thousands of rounds, more than
                // the channel's record keeps. On HART's timing they come at a real wire's pace.
                frame::ParentChannel::Options options;
                if (road.cyclic)
                    options.wireDelay = frame::WireDelay::hart();
                session.connect(deviceFor(road, edge), options);
                if (HasFatalFailure())
                    return;
                // Whatever a page asks, the user carries on with what was asked for and leaves the
                // device as it is (a loop fixed before stays fixed at the close).
                session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage& message) {
                    return message.buttons == 4 ? plinth::UserMessage::kNo : plinth::UserMessage::kOk;
                });
                const auto before = deviceState(*session.device);
                const uint64_t from = session.channel->recorded();
                const auto page = open(session, road);
                ASSERT_TRUE(page) << session.out.str();
                if (writing) {
                    road.write(session, *page);
                    if (HasFatalFailure())
                        return;
                    testenv::loop().sleep(kSettleMs);
                }
                if (session.frame->Page(session.invokeId))
                    session.frame->ClosePage(session.invokeId);
                testenv::loop().sleep(kSettleMs);

                const auto sent = requestsSince(*session.channel, from);
                const auto writes = writesAmong(sent);
                const auto after = deviceState(*session.device);
                if (!writing) {
                    EXPECT_TRUE(writes.empty()) << "looking wrote command " << *writes.begin();
                    EXPECT_EQ(after, before);
                    continue;
                }
                for (const int command : road.writes)
                    EXPECT_TRUE(writes.contains(command)) << "the typed field's command " << command << " was not sent";
                if (!road.sendsOtherCommands) {
                    EXPECT_EQ(writes, road.writes);
                }
                // Whatever else went out carried the device's own values: only the typed field moved.
                for (const auto& [name, held] : before) {
                    if (name == road.typed)
                        continue;
                    EXPECT_EQ(after.at(name), held) << name << " changed";
                }
                if (*road.typed) {
                    EXPECT_NE(after.at(road.typed), before.at(road.typed)) << road.typed << " not written";
                }
            }
}

} // namespace pagesatedges
} // namespace PandevControls::testing
