// Every kind of field a user types a value into, on the online and offline configuration pages,
// the loop test page, the parameter list and a designed screen, driven with the texts that other
// layers read as other numbers: a comma, a leading zero, a sign, a hex prefix, an exponent beyond
// the type, an empty text. The value written is the one the user meant (what reached the device,
// or the data set offline), or the write is refused with a message that names the field and
// nothing carrying it is sent.
#include "PageSession.h"

#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/CompData/CompData.h"
#include "PandevControls/ConControl/ConControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/SimulationControl/SimulationControl.h"
#include "PandevControls/UserInterface/UserInterface.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "frame/device/HartEncoding.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/OptionButton.h"
#include "ui/RichTextBox.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Button = ui::ButtonControl::Button;

constexpr long kPlanningEngineer = 4;
constexpr long kScreenId = 1000;

// Where a field's value travels: the command that carries it and the value's place and form in
// the request's data; command 0 for the offline page, whose value goes into the data set.
enum class Form { Float, ThreeBytes, Byte, Date, None };
struct Field {
    const char* page;
    const char* variable;
    // The page's text box, or the designed field's name.
    const char* box;
    int command;
    size_t offset;
    Form form;
    // What a refusal shows: the variable's name, or the page's resource text for the field.
    const char* named;
};

const Field kFields[] = {
    {"105", "DAMP_VALUE", "txtDamping", 34, 0, Form::Float, "T1155"},
    {"105", "UPPER_RANGE_VALUE", "txtUpperRange", 35, 1, Form::Float, "T1156"},
    {"105", "FINAL_ASSY_NUMBER", "txtFinalAssemblyNo", 19, 0, Form::ThreeBytes, "T1158"},
    {"105", "TRANSDUCER_SERIAL_NO", "txtTransducerSerialNo", 49, 0, Form::ThreeBytes, "T1159"},
    {"105", "MESSAGE", "txtMessage", 17, 0, Form::None, "MESSAGE"},
    {"102", "DAMP_VALUE", "txtDamping", 0, 0, Form::Float, "T1155"},
    {"102", "UPPER_RANGE_VALUE", "txtUpperRange", 0, 0, Form::Float, "T1156"},
    {"106", "FIXED_OUTPUT_CURRENT", "txtPVCurrent", 40, 0, Form::Float, "T1509"},
    {"112", "DAMP_VALUE", "DAMP_VALUE", 34, 0, Form::Float, "DAMP_VALUE"},
    {"112", "FINAL_ASSY_NUMBER", "FINAL_ASSY_NUMBER", 19, 0, Form::ThreeBytes, "FINAL_ASSY_NUMBER"},
    {"107", "PV_RANGE_UNITS_CODE", "", 35, 0, Form::Byte, ""},
    {"1000", "UPPER_RANGE_VALUE", "URV", 35, 1, Form::Float, "UPPER_RANGE_VALUE"},
    {"1000", "FINAL_ASSY_NUMBER", "FAN", 19, 0, Form::ThreeBytes, "FINAL_ASSY_NUMBER"},
    // Command 18 carries the date after the tag's 6 and the descriptor's 12 bytes.
    {"1000", "DATE", "DT", 18, 18, Form::Date, "DATE"},
};

const Field& fieldOf(const std::string& page, const std::string& variable) {
    for (const auto& field : kFields)
        if (page == field.page && variable == field.variable)
            return field;
    throw std::logic_error("no field " + page + " " + variable);
}

// A typed text and what must come of it: the value written, or a refusal (nothing).
struct Case {
    const char* page;
    const char* variable;
    const char* typed;
    std::optional<double> written;
};

class TypedValuesTest : public PageTest {
protected:
    void SetUp() override {
        session.connect(frame::SimulatedHartProfile{});
        session.kernel()->UserMessageService()->SetResponder([](const plinth::UserMessage& message) {
            // Yes, or OK to an OK/Cancel question.
            const bool yes = message.kind == plinth::UserMessage::Kind::Question && message.buttons != 1;
            return yes ? plinth::UserMessage::kYes : plinth::UserMessage::kOk;
        });
    }
    static void settle() { testenv::loop().sleep(3000); }
    static void press(const ui::ButtonControl& bar, Button which) { ASSERT_TRUE(ui::UserInput::click(*bar.button(which))); }
    // A user clicks into the box, types over its text key by key and moves on (its checks run).
    static void typeOver(ui::TextBox& box, ui::Control& next, const std::string& text) {
        ASSERT_TRUE(ui::UserInput::focus(box));
        box.setText("");
        ASSERT_TRUE(ui::UserInput::type(box, text));
        ui::UserInput::focus(next);
    }

    // Types the text into the field on its page and writes it; answers what the page showed.
    std::string enterAndWrite(const Field& field, const std::string& text) {
        const std::string page = field.page;
        if (page == "105" || page == "102") {
            std::shared_ptr<ConControl> form;
            std::shared_ptr<ui::ButtonControl> bar;
            if (page == "105") {
                const auto para = open<ParaControl>(ParaControl::kProgId);
                form = para ? para->conControl : nullptr;
                bar = para ? para->buttonBar() : nullptr;
            } else {
                const auto confi = open<ConfiControl>(ConfiControl::kProgId);
                form = confi ? confi->conControl : nullptr;
                bar = confi ? confi->buttonBar() : nullptr;
            }
            if (!form || !bar)
                return "not opened";
            settle();
            const auto box = std::dynamic_pointer_cast<ui::TextBox>(form->Controls().find(field.box));
            typeOver(*box, *form->txtLongTag, text);
            press(*bar, Button::Apply);
        } else if (page == "106") {
            const auto loop = open<SimulationControl>(SimulationControl::kProgId);
            if (!loop)
                return "not opened";
            settle();
            ui::UserInput::click(*loop->optConstant);
            typeOver(*loop->txtPVCurrent, *loop->txtCali45, text);
            press(*loop->buttonBar(), Button::Apply);
        } else if (page == "107") {
            // The code the data set holds, shown as the text several codes share, dragged onto
            // the device's cell and written.
            session.set(field.variable, com::Variant(static_cast<int16_t>(com::CInt(com::Variant(text)))));
            session.device->profile().rangeUnits = 7;
            const auto compare = open<CompControl>(CompControl::kProgId);
            if (!compare)
                return "not opened";
            press(*compare->buttonBar(), Button::Read);
            settle();
            auto& view = *compare->CompData;
            int32_t row = 1;
            while (row < view.HeaderTable->rows() && view.HeaderTable->textMatrix(row, 1) != field.variable)
                ++row;
            view.InstDataTable->setRow(row);
            view.InstDataTable->setRowSel(row);
            ui::UserInput::dragDrop(*view.InstDataTable, 0, 0, *view.DevDataTable, 0, 0);
            press(*compare->buttonBar(), Button::Apply);
        } else if (page == "112") {
            const auto list = open<ListControl>(ListControl::kProgId);
            if (!list)
                return "not opened";
            auto& grid = *list->VariableTable;
            int32_t row = 1;
            while (row < grid.rows() && grid.textMatrix(row, ListControl::kNameCol) != field.box)
                ++row;
            grid.setRow(row);
            grid.setCol(ListControl::kValueCol);
            int16_t enter = 13;
            grid.KeyPress.raise(enter);
            list->TextInput->setText("");
            ui::UserInput::type(*list->TextInput, text + "\r");
            list->SetCheckCell(row, ListControl::kSelectCol, true);
            press(*list->buttonBar(), Button::Write);
        } else {
            const auto screen = openScreen();
            if (!screen)
                return "not opened";
            settle();
            const auto wrapper = screen->Visualization->MyWrapper(field.box);
            typeOver(*wrapper->TextBox(), *screen->Visualization->MyWrapper(field.box == std::string("URV") ? "FAN" : "URV")->TextBox(), text);
            press(*screen->buttonBar(), Button::Write);
            settle();
            return screen->txtMessages->text() + messagesShown();
        }
        settle();
        return messagesShown();
    }

    template <class Page>
    std::shared_ptr<Page> open(const std::string& progId) {
        closeLast();
        return session.open<Page>(progId);
    }
    std::shared_ptr<UserInterface> openScreen() {
        closeLast();
        const auto type = session.dtm()->DeviceType();
        type->setManufacturerId(17);
        type->setDeviceTypeId(12);
        type->VersionInformation()->setVersion("2.1");
        const auto field = [](const char* name, const char* variable, int top) {
            return std::string("<Parameter text=\"") + variable + "\"><Label name=\"" + name + "_L\" text=\"" + variable +
                   "\"/><TextBox name=\"" + name + "\" text=\"" + variable + "\"/><Proportions left=\"120\" top=\"" +
                   std::to_string(top) + "\" height=\"315\" width=\"3000\"/></Parameter>";
        };
        os::writeFile(os::nativePath(session.dtm()->ProjectRelatedPath()) / "17_12_2_9_app.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Device xmlns=\"x-schema:ScreenPlanSchema.xml\" "
                      "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:version=\"1.0\" text=\"Test\">\n"
                      "<Application name=\"S\" userLevel=\"planningEngineer\" operatingMode=\"offAndOnline\" functionId=\"1000\" "
                      "text=\"S\"><Control>" +
                          field("URV", "UPPER_RANGE_VALUE", 120) + field("FAN", "FINAL_ASSY_NUMBER", 600) +
                          field("DT", "DATE", 1080) +
                          "</Control></Application>\n</Device>\n");
        session.invokeId = session.frame->OpenPageAs(kTag, UserInterface::kProgId, kScreenId);
        return std::dynamic_pointer_cast<UserInterface>(session.frame->Page(session.invokeId));
    }
    void closeLast() {
        if (!session.invokeId.empty() && session.frame->Page(session.invokeId))
            session.frame->ClosePage(session.invokeId);
        settle();
    }
    std::string messagesShown() {
        std::string texts;
        for (const auto& message : session.kernel()->UserMessageService()->Messages())
            texts += message.text + "\n";
        session.kernel()->UserMessageService()->ClearMessages();
        return texts;
    }

    // The value of the field's command that reached the device since the record's entry, if one did.
    std::optional<double> sentSince(const Field& field, size_t first) const {
        std::optional<double> value;
        const auto& record = session.channel->record();
        for (size_t i = first; i < record.size(); ++i) {
            if (record[i].isAnswer || record[i].kind != frame::ParentChannel::Request::Transaction)
                continue;
            const auto request = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
            if (!request || request->command != field.command)
                continue;
            if (field.form == Form::Float)
                value = frame::HartEncoding::floatAt(request->data, field.offset);
            else if (field.form == Form::ThreeBytes)
                value = frame::HartEncoding::unsignedAt(request->data, field.offset, 3);
            else if (field.form == Form::Byte)
                value = request->data.at(field.offset);
            else if (field.form == Form::Date)
                value = com::Date::fromParts(1900 + request->data.at(field.offset + 2), request->data.at(field.offset + 1),
                                             request->data.at(field.offset))
                            .value();
            else
                value = 0;
        }
        return value;
    }

    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession session{project, "Ann", kPlanningEngineer, locks};
};

TEST_F(TypedValuesTest, ATypedValueIsWrittenAsMeantOrRefusedNamingTheField) {
    // The device's own values before: damping 0, range 0..100, final assembly number 1.
    const Case cases[] = {
        // The configuration form: its key filter drops what no number is typed with (the "x" of a
        // hex prefix, so the box shows 010); a comma is no thousands separator.
        {"105", "DAMP_VALUE", "7,5", std::nullopt},
        {"105", "DAMP_VALUE", "07.5", 7.5},
        {"105", "DAMP_VALUE", "+2", 2},
        {"105", "DAMP_VALUE", "0x10", 10},
        {"105", "DAMP_VALUE", "1e39", std::nullopt},
        // An empty box stays empty, and is no number.
        {"105", "DAMP_VALUE", "", std::nullopt},
        {"105", "UPPER_RANGE_VALUE", "1,5", std::nullopt},
        {"105", "UPPER_RANGE_VALUE", "0150", 150},
        {"105", "UPPER_RANGE_VALUE", "1e-46", std::nullopt},
        {"105", "FINAL_ASSY_NUMBER", "0012", 12},
        {"105", "FINAL_ASSY_NUMBER", "16777216", std::nullopt},
        {"105", "MESSAGE", "", 0},
        {"102", "DAMP_VALUE", "7,5", std::nullopt},
        {"102", "DAMP_VALUE", "-0", 0},
        {"102", "DAMP_VALUE", "2.5E+1", 25},
        // The loop test page: a comma typed is a point, a leading zero stays, a current beyond
        // the scale stays as typed and is refused ("e" is no key of the field: 1e39 is 139).
        {"106", "FIXED_OUTPUT_CURRENT", "7,5", 7.5},
        {"106", "FIXED_OUTPUT_CURRENT", "012.5", 12.5},
        {"106", "FIXED_OUTPUT_CURRENT", "-5", std::nullopt},
        {"106", "FIXED_OUTPUT_CURRENT", "1e39", std::nullopt},
        {"106", "FIXED_OUTPUT_CURRENT", "", std::nullopt},
        // The compare page: unit 150 reads "%" as 57 does; dragged, it is written as 150.
        {"107", "PV_RANGE_UNITS_CODE", "150", 150},
        // The parameter list and a designed screen keep a text as typed until the write.
        {"112", "DAMP_VALUE", "7,5", std::nullopt},
        {"112", "DAMP_VALUE", "07.5", 7.5},
        {"112", "DAMP_VALUE", "1e39", std::nullopt},
        {"112", "FINAL_ASSY_NUMBER", "-5", std::nullopt},
        {"112", "FINAL_ASSY_NUMBER", "0x10", std::nullopt},
        {"112", "FINAL_ASSY_NUMBER", "1e3", 1000},
        {"1000", "UPPER_RANGE_VALUE", "0x10", std::nullopt},
        {"1000", "UPPER_RANGE_VALUE", "1,5", std::nullopt},
        {"1000", "UPPER_RANGE_VALUE", "080", 80},
        {"1000", "UPPER_RANGE_VALUE", "1e39", std::nullopt},
        {"1000", "FINAL_ASSY_NUMBER", "-5", std::nullopt},
        {"1000", "FINAL_ASSY_NUMBER", "+7", 7},
    };
    for (const auto& c : cases) {
        const Field& field = fieldOf(c.page, c.variable);
        SCOPED_TRACE(std::string(c.page) + " " + c.variable + " <- \"" + c.typed + "\"");
        // The last case's page closes first: a loop test leaving fixed mode, or a value it kept
        // unwritten going out with its close, is no part of this write.
        closeLast();
        const com::Variant before = session.parameters()->GetParameterValue(c.variable).held();
        const size_t first = session.channel->record().size();
        const std::string shown = enterAndWrite(field, c.typed);
        ASSERT_NE(shown, "not opened");
        if (field.command == 0) {
            const com::Variant after = session.parameters()->GetParameterValue(c.variable).held();
            if (c.written) {
                EXPECT_EQ(com::CDbl(after), *c.written);
            } else {
                EXPECT_EQ(com::CStr(after), com::CStr(before));
                if (com::CStr(c.typed) != "-0") {
                    EXPECT_NE(shown.find(field.named), std::string::npos) << shown;
                }
            }
            continue;
        }
        const auto sent = sentSince(field, first);
        if (c.written) {
            ASSERT_TRUE(sent) << shown;
            if (field.form != Form::None) {
                EXPECT_EQ(*sent, *c.written);
            }
        } else {
            // A list row ticked for the write still sends the value it holds, never the text refused.
            if (sent) {
                EXPECT_EQ(*sent, com::CDbl(before)) << "sent " << *sent;
            }
            EXPECT_NE(shown.find(field.named), std::string::npos) << shown;
        }
    }
    closeLast();
}

// Every text of the grid typed into every number field: written as meant (what the field's key
// filter left of it, which the box shows) or refused naming the field; nothing ends the frame.
TEST_F(TypedValuesTest, EveryTextIntoEveryNumberFieldIsTheNumberMeantOrRefused) {
    const std::string digits400(400, '9');
    const std::vector<std::string> texts = {"7,5", "1.2.3", "-",   "-5", "+3", "0x10", "1e39",
                                            "1e400", "012.5", "NaN", " 12", "",   digits400};
    constexpr std::optional<double> R = std::nullopt;
    struct Row {
        const char* page;
        const char* variable;
        std::vector<std::optional<double>> written; // one per text, in the order above
    };
    // The configuration form's float boxes take digits, signs, points, commas and exponents; its
    // whole-number boxes digits only. The loop test page's current takes no exponent and makes a
    // comma a point; its scale is 0 to 24 mA.
    const Row rows[] = {
        {"105", "DAMP_VALUE", {R, R, R, -5, 3, 10, R, R, 12.5, R, 12, R, R}},
        {"105", "UPPER_RANGE_VALUE", {R, R, R, -5, 3, 10, R, R, 12.5, R, 12, R, R}},
        {"105", "FINAL_ASSY_NUMBER", {75, 123, R, 5, 3, 10, 139, 1400, 125, R, 12, R, R}},
        {"105", "TRANSDUCER_SERIAL_NO", {75, 123, R, 5, 3, 10, 139, 1400, 125, R, 12, R, R}},
        {"102", "DAMP_VALUE", {R, R, R, -5, 3, 10, R, R, 12.5, R, 12, R, R}},
        {"102", "UPPER_RANGE_VALUE", {R, R, R, -5, 3, 10, R, R, 12.5, R, 12, R, R}},
        {"106", "FIXED_OUTPUT_CURRENT", {7.5, R, R, R, 3, 10, R, R, 12.5, R, 12, R, R}},
        {"112", "DAMP_VALUE", {R, R, R, -5, 3, R, R, R, 12.5, R, 12, R, R}},
        {"112", "FINAL_ASSY_NUMBER", {R, R, R, R, 3, R, R, R, R, R, 12, R, R}},
        {"1000", "UPPER_RANGE_VALUE", {R, R, R, -5, 3, R, R, R, 12.5, R, 12, R, R}},
        {"1000", "FINAL_ASSY_NUMBER", {R, R, R, R, 3, R, R, R, R, R, 12, R, R}},
    };
    for (const auto& row : rows) {
        const Field& field = fieldOf(row.page, row.variable);
        ASSERT_EQ(row.written.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(std::string(row.page) + " " + row.variable + " <- \"" + texts[i].substr(0, 12) + "\"");
            closeLast();
            const com::Variant before = session.parameters()->GetParameterValue(row.variable).held();
            const size_t first = session.channel->record().size();
            const std::string shown = enterAndWrite(field, texts[i]);
            ASSERT_NE(shown, "not opened");
            const auto& written = row.written[i];
            if (field.command == 0) {
                const com::Variant after = session.parameters()->GetParameterValue(row.variable).held();
                if (written)
                    EXPECT_EQ(com::CDbl(after), *written) << shown;
                else
                    EXPECT_EQ(com::CStr(after), com::CStr(before)) << shown;
            } else {
                const auto sent = sentSince(field, first);
                if (written) {
                    ASSERT_TRUE(sent) << shown;
                    EXPECT_EQ(*sent, *written);
                } else if (sent) {
                    EXPECT_EQ(*sent, com::CDbl(before)) << "sent " << *sent;
                }
            }
            // A designed screen leaves a box emptied out of its write, as a field it does not show.
            const bool leftOut = texts[i].empty() && std::string(row.page) == "1000";
            if (!written && !leftOut) {
                EXPECT_NE(shown.find(field.named), std::string::npos) << shown;
            }
        }
    }
    closeLast();
}

TEST_F(TypedValuesTest, ADateTypedIntoADesignedScreenIsTakenOrRefusedNamingTheField) {
    const auto day = [](int year, int month, int date) { return com::Date::fromParts(year, month, date).value(); };
    const Case cases[] = {
        {"1000", "DATE", "12/31/2155", day(2155, 12, 31)},
        {"1000", "DATE", "1/1/1900", day(1900, 1, 1)},
        {"1000", "DATE", "2/30/2024", std::nullopt},
        {"1000", "DATE", "12/30/1899", std::nullopt},
        {"1000", "DATE", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        const Field& field = fieldOf(c.page, c.variable);
        SCOPED_TRACE(std::string(c.page) + " " + c.variable + " <- \"" + c.typed + "\"");
        closeLast();
        const size_t first = session.channel->record().size();
        const std::string shown = enterAndWrite(field, c.typed);
        ASSERT_NE(shown, "not opened");
        const auto sent = sentSince(field, first);
        if (c.written) {
            ASSERT_TRUE(sent) << shown;
            EXPECT_EQ(*sent, *c.written);
        } else {
            EXPECT_FALSE(sent) << "sent " << *sent;
            EXPECT_NE(shown.find(field.named), std::string::npos) << shown;
        }
    }
    closeLast();
}

} // namespace
} // namespace PandevControls::testing
