// The parameter list page through the stand-in frame: its rows, the typed values through their
// data types' filters, the change marks, the check of all values, Apply into the data set, the
// lock events and the release with changed cells; Read and Write against the simulated device,
// the core's answers, live updates, rebuilds, the header's sort and select-all and the layout.
#include "PageSession.h"

#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ListControl/RowNameIndex.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "fdt/CommunicationError.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "models/ZEBPDAccessInformation/CXMLLoad.h"
#include "models/ZEBPDParameterAccess/CXMLLoad.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "frame/device/HartFrame.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfile.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/ButtonControl.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/Screen.h"
#include "ui/TextBox.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;

// Passed as the user level of a session. At this level the page offers OK, Apply, Read and Write;
// at level 2, used for the viewer further down, only Read comes back after an access.
constexpr long kPlanningEngineer = 4;

// Fixture with one engineer's session and the page opened in it. Many helpers move the grid's
// current cell to do their work, and leaving a cell under edit commits it, so a test must set row
// and column again after calling one and must not count on the cell staying put.
class ListControlTest : public PageTest {
protected:
    // Answers each message box from the answer member, so no test waits for a user, and keeps the
    // texts for the assertions. The answer must be set before the action that asks.
    ListControlTest() {
        engineer.kernel()->UserMessageService()->SetResponder([this](const plinth::UserMessage& message) {
            messages.push_back(message.text);
            return answer;
        });
    }
    // The page on the data set, in which a unit code and a device-variable code show as plain
    // numbers; with the device behind it only when asked.
    bool openPage(bool connected = false) {
        // The device is connected before the page is opened, so the first fill already shows its
        // values and revision.
        if (connected)
            engineer.connect({});
        // The table codes are cleared before the opening, since the fill decides then whether a
        // row shows a number or a text. rowOfType also accepts only rows whose table code is 0.
        auto& list = *engineer.parameters()->ParameterListManager();
        list.GetParameterByName("PV_UNITS")->tableCode(0);
        list.GetParameterByName("DEV_VAR_CODE_SLOT0")->tableCode(0);
        page = engineer.open<ListControl>(ListControl::kProgId);
        return page != nullptr;
    }
    // Valid only while the page is open; the pointer is not checked.
    ui::FlexGrid& grid() { return *page->VariableTable; }
    // Every cell's text, row by row: what the grid shows.
    std::vector<std::string> cells() {
        // Row 0 with the headings is included, so two snapshots are equal only if headings, row
        // order and texts all agree. Colours and marks are not part of it.
        std::vector<std::string> texts;
        for (int32_t r = 0; r < grid().rows(); ++r)
            for (int32_t c = 0; c < grid().cols(); ++c)
                texts.push_back(grid().textMatrix(r, c));
        return texts;
    }
    // Searches by the name the grid shows, which can differ from the core's: DEV_VAR_3_VALUE
    // stands for DEV_VAR_VAL_SLOT2. Row 0 is the header and is skipped. An absent name gives -1,
    // whereas the page's own rowOfCoreName gives 0.
    int32_t rowOf(const std::string& shown) {
        for (int32_t r = 1; r < grid().rows(); ++r)
            if (grid().textMatrix(r, ListControl::kNameCol) == shown)
                return r;
        return -1;
    }
    // The first editable row without a code table whose value has the data type's name.
    int32_t rowOfType(const std::string& type) {
        // The colour belongs to the current cell, so the search has to move the cell along with
        // it, and the cell is left on the row found. Grey text means no write access, which is why
        // such rows are passed over.
        for (int32_t r = 1; r < grid().rows(); ++r) {
            grid().setRow(r);
            grid().setCol(ListControl::kValueCol);
            const auto parameter = engineer.parameters()->ParameterListManager()->GetParameterByName(
                ListControl::CoreParameterName(grid().textMatrix(r, ListControl::kNameCol)));
            if (grid().textMatrix(r, ListControl::kTypeCol) == type && grid().cellForeColor() != ui::kColorGrayText &&
                parameter && parameter->tableCode() == 0)
                return r;
        }
        return -1;
    }
    std::string value(int32_t row) { return grid().textMatrix(row, ListControl::kValueCol); }
    // The underlined font is the page's change mark: a typed value that differs from the core's is
    // underlined, and Apply and Write take the typed text only from such cells.
    bool marked(int32_t row) {
        grid().setRow(row);
        grid().setCol(ListControl::kValueCol);
        return grid().cellFontUnderline();
    }
    // Enter on the value cell opens the editor; the text typed in it and Enter commit it.
    void edit(int32_t row, const std::string& typed) {
        // A failing ASSERT in here ends only this helper, not the test that called it. The caller
        // goes on with the cell unedited, so the first failure reported is the one to look at.
        grid().setRow(row);
        grid().setCol(ListControl::kValueCol);
        int16_t enter = 13;
        grid().KeyPress.raise(enter);
        ASSERT_TRUE(page->TextInput->visible()) << grid().textMatrix(row, 0);
        page->TextInput->setText(typed);
        ASSERT_TRUE(ui::UserInput::type(*page->TextInput, "\r"));
    }
    bool enabled(ui::ButtonControl::Button which) { return page->buttonBar()->button(which)->enabled(); }
    // A release of the left button on the Read/Write box of the row, beside its picture by dx.
    void clickBox(int32_t row, float dx = 0) {
        // The cell's position and size are those of the current cell, so the box's cell must be
        // made current before its middle is worked out. A dx of 200 still lies in the same row but
        // misses the picture.
        grid().setRow(row);
        grid().setCol(ListControl::kSelectCol);
        const float cx = static_cast<float>(grid().cellLeft() + grid().cellWidth() / 2);
        const float cy = static_cast<float>(grid().cellTop() + grid().cellHeight() / 2);
        ASSERT_TRUE(ui::UserInput::mouseUp(grid(), ui::UserInput::kLeftButton, 0, cx + dx, cy));
    }
    // The middle of a column's header cell.
    std::pair<float, float> header(int32_t col) {
        // Adds the widths of the columns to the left and half of the column's own: for column 2
        // that is width 0 plus width 1 plus half of width 2. This holds only while the grid is not
        // scrolled sideways.
        float x = 0;
        for (int32_t c = 0; c < col; ++c)
            x += static_cast<float>(grid().colWidth(c));
        return {x + static_cast<float>(grid().colWidth(col)) / 2, static_cast<float>(grid().rowHeight(0)) / 2};
    }
    // Sets the mark without the editor, so the value passes no filter. Tests use it to bring in
    // values the editor would refuse.
    void setMarked(int32_t row, bool mark) {
        grid().setRow(row);
        grid().setCol(ListControl::kValueCol);
        grid().setCellFontUnderline(mark);
    }
    // Lets the test loop run long enough for a device access to finish. What is asserted between a
    // press and settle is the state during the access, what follows is its result.
    static void settle() { testenv::loop().sleep(3000); }
    void press(ui::ButtonControl::Button which) { ASSERT_TRUE(ui::UserInput::click(*page->buttonBar()->button(which))); }

    // Before the session, whose end releases the page and may ask.
    std::vector<std::string> messages;
    // With No, a page that still has changed cells is let go without saving, so the end of a test
    // is not held up by the question.
    long answer = plinth::UserMessage::kNo;
    fs::path project = testenv::folder().path() / "project";
    // Must be declared before the session built from it. Further sessions in the tests take the
    // same table, except the viewer, which gets one of its own.
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession engineer{project, "Ann", kPlanningEngineer, locks};
    // Declared last and therefore destroyed first: the test's hold on the page ends before the
    // session does.
    std::shared_ptr<ListControl> page;
};

TEST_F(ListControlTest, OpensWithTheRowsOfTheDevicesRevisionInCharacterCodeOrder) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    ASSERT_GT(grid().rows(), 2);
    // Ordered by the core's names, not the shown ones. The strict comparison also rules out two
    // rows for the same parameter.
    for (int32_t r = 2; r < grid().rows(); ++r)
        EXPECT_LT(ListControl::CoreParameterName(grid().textMatrix(r - 1, 0)),
                  ListControl::CoreParameterName(grid().textMatrix(r, 0)));
    EXPECT_EQ(grid().textMatrix(0, ListControl::kValueCol), "T1934");
    const int32_t tag = rowOf("TAG");
    ASSERT_GT(tag, 0);
    EXPECT_EQ(value(tag), "SIM-7");
    // These parameters exist for the core but must not get a row.
    for (const char* never : {"SI_UNITS", "KEY_VAL", "COUNTRY_CODE", "CURRENT_TIME_OF_DAY"})
        EXPECT_EQ(rowOf(never), -1) << never;
    const int32_t lower = rowOf("LOWER_RANGE_VALUE");
    ASSERT_GT(lower, 0);
    EXPECT_EQ(grid().textMatrix(lower, ListControl::kTypeCol), "float");
    EXPECT_EQ(value(lower),
              com::Format(com::CDbl(engineer.parameters()->GetParameterValue("LOWER_RANGE_VALUE").held()), "###0.00"));
    // The column lists the commands that carry the parameter: 15 reads the range, 35 writes it.
    EXPECT_EQ(grid().textMatrix(lower, ListControl::kCommandsCol), "15, 35");
    for (const auto& [shown, type] : {std::pair<const char*, const char*>{"ADDITIONAL_DEVICE_STATUS", "hexString"},
                                      {"DEV_VAR_1_CODE", "unsigned"}, {"TAG", "packedAscii"}, {"PV", "float"}})
        EXPECT_EQ(grid().textMatrix(rowOf(shown), ListControl::kTypeCol), type) << shown;
    for (const auto button : {ui::ButtonControl::Button::Apply, ui::ButtonControl::Button::OK,
                              ui::ButtonControl::Button::Read, ui::ButtonControl::Button::Write})
        EXPECT_TRUE(enabled(button));
    for (int32_t r = 1; r < grid().rows(); ++r)
        EXPECT_FALSE(page->isSelected(r));
    // The buttons are enabled although no row is ticked yet, so pressing Read at this point has to
    // be answered with a status text instead of an access.
    press(ui::ButtonControl::Button::Read);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1914") << "nothing ticked, nothing to read";
}

// The wireless commands' parameters are rows only for a wireless HART 7 device; the join key never.
TEST_F(ListControlTest, OnlyAWirelessDeviceShowsTheParametersOfTheWirelessCommands) {
    for (const bool wireless : {false, true}) {
        SCOPED_TRACE(wireless ? "wireless" : "wired");
        // Each round gets a session with its own project folder, so the wired device's data set
        // cannot show up in the wireless round.
        PageSession session{testenv::folder().path() / (wireless ? "wireless" : "wired"), "Ann", kPlanningEngineer,
                            locks};
        frame::SimulatedHartProfile device;
        if (wireless)
            device.deviceProfile = frame::SimulatedHartProfile::kFirstWirelessProfile;
        session.connect(device);
        const auto shown = session.open<ListControl>(ListControl::kProgId);
        ASSERT_TRUE(shown) << session.out.str();
        auto& rows = *shown->VariableTable;
        // Compares core names in this session's own grid; rowOf would search the fixture's page,
        // which is not open here.
        const auto has = [&](const std::string& name) {
            for (int32_t r = 1; r < rows.rows(); ++r)
                if (ListControl::CoreParameterName(rows.textMatrix(r, ListControl::kNameCol)) == name)
                    return true;
            return false;
        };
        EXPECT_EQ(has("JOIN_STATUS"), wireless);
        EXPECT_FALSE(has("KEY_VAL"));
        // Present in both rounds, which shows that the list was filled and that a missing
        // JOIN_STATUS is not just an empty grid.
        EXPECT_TRUE(has("TAG"));
    }
}

// A number the field cannot hold is refused as it is entered (the old text stays, the message
// names the field); one it holds stays as typed; packed ASCII is filtered.
TEST_F(ListControlTest, TypedValuesPassTheirDataTypesFilter) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    struct Case {
        const char* type;
        const char* typed;
        const char* shown;  // nullptr: refused, the old text stays
    };
    // The limits are those of the types: 4294967296 is 2 to the power of 32, one more than an
    // unsigned field holds, and 1e39 lies above the largest single of about 3.4e38. 1e2 is 100 and
    // fits a byte, so its spelling is kept. In packed ASCII the letters are raised and the brace
    // is dropped, which turns ab{c into ABC.
    const Case cases[] = {
        {"byte", "300", nullptr},       {"byte", "-5", nullptr},      {"byte", "2.5", nullptr},
        {"byte", "1e2", "1e2"},         {"unsigned", "4294967296", nullptr},
        {"float", "1e39", nullptr},     {"float", "7,5", nullptr},    {"float", "012.5", "012.5"},
        {"packedAscii", "ab{c", "ABC"},
    };
    for (const auto& c : cases) {
        const int32_t row = rowOfType(c.type);
        if (row < 0) {
            // Reports the missing type and goes on, so one absent row does not hide the results of
            // the other cases.
            ADD_FAILURE() << "no editable row of type " << c.type;
            continue;
        }
        const std::string old = value(row);
        // Emptied for each case, so that exactly one message can be demanded for a refused entry.
        messages.clear();
        edit(row, c.typed);
        EXPECT_EQ(value(row), c.shown ? c.shown : old) << c.type << " " << c.typed;
        if (!c.shown) {
            const std::string name = ListControl::CoreParameterName(grid().textMatrix(row, ListControl::kNameCol));
            ASSERT_EQ(messages.size(), 1u) << c.type << " " << c.typed;
            EXPECT_EQ(messages[0].rfind("T1937 " + name + ": ", 0), 0u) << messages[0];
            continue;
        }
        const std::string core = com::CStr(engineer.parameters()->ParameterListManager()->GetValueByName(
            ListControl::CoreParameterName(grid().textMatrix(row, ListControl::kNameCol))));
        // A mark is expected only where the text differs from the core's value written as text.
        // 1e2 is therefore a change even if the core holds 100, since the texts are compared and
        // not the numbers.
        EXPECT_EQ(marked(row), c.shown != core) << c.type << " " << c.typed;
    }
}

TEST_F(ListControlTest, ARejectedEntryBringsTheOldTextBackAndTheCoresValueIsUnmarked) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOfType("byte");
    ASSERT_GT(row, 0);
    // A value the data set holds, so that the core's own value is a text one can type back.
    engineer.set(ListControl::CoreParameterName(grid().textMatrix(row, 0)), 5);
    const std::string old = value(row);
    edit(row, "abc");
    EXPECT_EQ(value(row), old);
    EXPECT_FALSE(marked(row));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("T1937 ", 0), 0u) << messages[0];

    edit(row, "7");
    // Were the old text already 7, typing 7 would be no change and leave no mark; the second half
    // of the condition allows for that.
    ASSERT_TRUE(marked(row) || old == "7");
    edit(row, old);
    EXPECT_FALSE(marked(row)) << "the core's own value typed back";
}

TEST_F(ListControlTest, ARowWithoutWriteAccessOpensNoEditor) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t pv = rowOf("PV");
    ASSERT_GT(pv, 0);
    grid().setRow(pv);
    grid().setCol(ListControl::kValueCol);
    EXPECT_EQ(grid().cellForeColor(), ui::kColorGrayText);
    int16_t enter = 13;
    // Enter is the key that opens the editor in an editable row, so the closed text box shows that
    // the row's missing write access stopped it.
    grid().KeyPress.raise(enter);
    EXPECT_FALSE(page->TextInput->visible());
}

TEST_F(ListControlTest, ApplyWritesMarkedCellsAndTheCoresOwnValueForABoxOnlyChange) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t lower = rowOf("LOWER_RANGE_VALUE");
    const int32_t upper = rowOf("UPPER_RANGE_VALUE");
    ASSERT_GT(lower, 0);
    ASSERT_GT(upper, 0);
    // Three decimals on purpose: the grid would show 2.57, so an Apply that took the cell's text
    // would store 2.57 and fail the comparison at the end.
    engineer.set("UPPER_RANGE_VALUE", com::Variant(2.567));
    // The row still shows its filled text; only its persistent box changes.
    page->SetCheckCell(upper, ListControl::kPersistentCol,
                       !engineer.parameters()->ParameterListManager()->GetParameterByName("UPPER_RANGE_VALUE")->persistent());
    // The lower range is the opposite case in the same Apply: it is typed and marked, so its text
    // is what counts. 1.25 is exact in binary, so the stored value can be compared for equality.
    edit(lower, "1.25");
    ASSERT_TRUE(marked(lower));
    press(ui::ButtonControl::Button::Apply);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1935");
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("LOWER_RANGE_VALUE").held()), 1.25);
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("UPPER_RANGE_VALUE").held()), 2.567)
        << "an unmarked cell applies the data set's value, not its two-decimal text";
}

TEST_F(ListControlTest, AnEditedHexValueIsAppliedAsItsBytes) {
    // The variable is made writable before the page opens, because the fill colours the row by its
    // access, and only a row that is not grey opens an editor.
    engineer.parameters()->ParameterListManager()->GetParameterByName("ADDITIONAL_DEVICE_STATUS")
        ->DtmVariable()->Value()->setWriteAccess(true);
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOf("ADDITIONAL_DEVICE_STATUS");
    // The x is dropped and the letter raised, which leaves 01F. Three digits do not make whole
    // bytes, so the editor takes the text but the check of all values fails.
    edit(row, "0x1f");
    EXPECT_EQ(value(row), "01F");
    EXPECT_FALSE(page->ValidateAllValues()) << "an odd count of digits";
    edit(row, "0aff");
    ASSERT_EQ(value(row), "0AFF");
    ASSERT_TRUE(marked(row));
    press(ui::ButtonControl::Button::Apply);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1935");
    // Each pair of digits is one byte: 0AFF becomes 0A and FF.
    EXPECT_EQ(engineer.parameters()->GetParameterValue("ADDITIONAL_DEVICE_STATUS").held().bytes(),
              (std::vector<uint8_t>{0x0A, 0xFF}));
}

TEST_F(ListControlTest, TheCheckOfAllValuesColoursEachEditableCell) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOfType("byte");
    ASSERT_GT(row, 0);
    const auto backColor = [&] {
        grid().setRow(row);
        grid().setCol(ListControl::kValueCol);
        return grid().cellBackColor();
    };
    // A byte takes 0 to 255, so the values beside both ends are tried, as well as a fraction and
    // an empty cell. The last case is valid on purpose: it leaves the byte row in order for the
    // check of the grey row that follows.
    for (const auto& [text, valid] : std::vector<std::pair<std::string, bool>>{
             {"256", false}, {"-1", false}, {"12.5", false}, {"", false}, {"255", true}, {"0", true}}) {
        // Typed, so marked as the editor marks it: only a typed value is checked.
        grid().setTextMatrix(row, ListControl::kValueCol, text);
        setMarked(row, true);
        // The check has to run before the colour is read, since it is the check that paints the
        // cell.
        EXPECT_EQ(page->ValidateAllValues(), valid) << text;
        EXPECT_EQ(backColor(), valid ? ListControl::kValidColor : ListControl::kInvalidColor) << text;
    }
    const int32_t pv = rowOf("PV");
    grid().setTextMatrix(pv, ListControl::kValueCol, "not a number");
    setMarked(pv, true);
    EXPECT_TRUE(page->ValidateAllValues()) << "a grey row is not checked";
}

TEST_F(ListControlTest, ArrowKeysMoveTheCellAcrossRowEnds) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t last = grid().cols() - 1;
    struct Case {
        int32_t row, col;
        int16_t key;
        int32_t wantRow, wantCol;
    };
    const int32_t lastRow = grid().rows() - 1;
    // Key codes 37 to 40 are left, up, right and down. Right from the last column goes on in
    // column 1 of the next row, left from column 1 goes to the last column of the row above. At
    // the first and last cell the position stays. Column 0 with the names and row 0 with the
    // headings are never entered.
    for (const auto& c : {Case{2, last, 39, 3, 1}, Case{lastRow, last, 39, lastRow, last}, Case{1, 1, 37, 1, 1},
                          Case{2, 1, 37, 1, last}, Case{1, 3, 38, 1, 3}, Case{1, 3, 40, 2, 3}}) {
        grid().setRow(c.row);
        grid().setCol(c.col);
        ASSERT_TRUE(ui::UserInput::key(grid(), c.key));
        EXPECT_EQ(grid().row(), c.wantRow) << c.key << " from " << c.row << "," << c.col;
        EXPECT_EQ(grid().col(), c.wantCol) << c.key << " from " << c.row << "," << c.col;
    }
    grid().setRow(1);
    grid().setCol(1);
    // The character % has code 37, the same number as the left arrow key. If typed characters were
    // handled like key codes, the cell would move.
    ASSERT_TRUE(ui::UserInput::type(grid(), "%"));
    EXPECT_EQ(grid().col(), 1) << "a typed % is no arrow";
}

TEST_F(ListControlTest, LockEventsSwitchApplyAndTheStatusLine) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    // Another user's lock turns off OK and Apply and names the user in the status line. The unlock
    // clears the line and brings back Apply, but not OK.
    engineer.kernel()->LockDataSet.raise("User2");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311 User2");
    EXPECT_FALSE(enabled(ui::ButtonControl::Button::OK));
    EXPECT_FALSE(enabled(ui::ButtonControl::Button::Apply));
    engineer.kernel()->UnlockDataSet.raise("User2");
    EXPECT_TRUE(enabled(ui::ButtonControl::Button::Apply));
    EXPECT_FALSE(enabled(ui::ButtonControl::Button::OK));
    EXPECT_EQ(page->buttonBar()->statusText(), "");
}

TEST_F(ListControlTest, ARefusedReleaseKeepsThePageAndItsConnection) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOfType("byte");
    ASSERT_GT(row, 0);
    edit(row, "9");
    // If the core happens to hold 9 already, typing it is no change; the second half of the
    // condition covers that.
    ASSERT_TRUE(page->HasChangedValues() || value(row) == com::CStr(engineer.parameters()->GetParameterValue(
                                                               ListControl::CoreParameterName(grid().textMatrix(row, 0))).held()));
    edit(row, "9");
    // Put into the cell directly, since the editor would refuse 300 for a byte and bring back the
    // old text.
    grid().setTextMatrix(row, ListControl::kValueCol, "300");
    // Yes asks for the changes to be saved. The check then fails on 300, a second message reports
    // it and the release is refused. With No, further down, the same invalid text is dropped and
    // the page closes.
    answer = plinth::UserMessage::kYes;
    EXPECT_FALSE(page->PrepareToRelease());
    EXPECT_EQ(messages.front(), "T2560");
    EXPECT_EQ(messages.back(), "T1936");
    EXPECT_TRUE(engineer.frame->Page(engineer.invokeId));

    answer = plinth::UserMessage::kNo;
    EXPECT_TRUE(engineer.frame->ClosePage(engineer.invokeId));
}

TEST_F(ListControlTest, TheReadWriteBoxFlipsOnlyOnItsPictureWhileOnline) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t tag = rowOf("TAG");
    clickBox(tag, 200);
    EXPECT_FALSE(page->isSelected(tag)) << "beside the picture";
    clickBox(tag, 0);
    EXPECT_TRUE(page->isSelected(tag));
    EXPECT_TRUE(enabled(ui::ButtonControl::Button::Read));

    // The flags travel with their rows: the selection stays with TAG after a sort by value.
    grid().setCol(ListControl::kValueCol);
    // Sorts by the current column, which is why the value column is selected first. The assertion
    // that follows makes sure TAG really moved; otherwise flags tied to row numbers would pass as
    // well.
    grid().setSort(ui::FlexGrid::kSortStringAscending);
    ASSERT_NE(rowOf("TAG"), tag);
    EXPECT_TRUE(page->isSelected(rowOf("TAG")));
    // The second click takes the tick away again. With no row selected neither Read nor Write has
    // anything to do, so both go off.
    clickBox(rowOf("TAG"), 0);
    EXPECT_FALSE(enabled(ui::ButtonControl::Button::Read)) << "no row selected";
    EXPECT_FALSE(enabled(ui::ButtonControl::Button::Write));
}

TEST_F(ListControlTest, ACodeTableRowIsEditedThroughItsListOnly) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOf("PV_RANGE_UNITS_CODE");
    ASSERT_GT(row, 0);
    grid().setRow(row);
    grid().setCol(ListControl::kValueCol);
    int16_t enter = 13;
    grid().KeyPress.raise(enter);
    ASSERT_TRUE(page->CodeTableInput->visible());
    EXPECT_FALSE(page->TextInput->visible());
    // The second line of the list is picked below, so there have to be at least two.
    ASSERT_GT(page->CodeTableInput->listCount(), 1);
    ASSERT_TRUE(ui::UserInput::type(*page->CodeTableInput, "x"));
    EXPECT_EQ(page->CodeTableInput->text(), value(row)) << "nothing is typed into the list";
    const std::string other = page->CodeTableInput->list(1);
    page->CodeTableInput->setText(other);
    ASSERT_TRUE(ui::UserInput::type(*page->CodeTableInput, "\r"));
    EXPECT_FALSE(page->CodeTableInput->visible());
    // Enter commits the pick and moves the current cell down one row, so the value and the mark
    // are read from the original row by its number.
    EXPECT_EQ(grid().row(), row + 1) << "Enter moves on";
    EXPECT_EQ(value(row), other);
    EXPECT_TRUE(marked(row));
    EXPECT_TRUE(page->ValidateAllValues());
}

// A line picked in a code cell's list is the cell's value whatever the user clicks next, the
// row's tick box or another cell, and the Write sends it.
TEST_F(ListControlTest, APickInACodeCellStaysTheCellsValueWhateverIsClickedAfter) {
    for (const bool otherCell : {false, true}) {
        SCOPED_TRACE(otherCell ? "another cell clicked" : "the tick box clicked");
        PageSession session{testenv::folder().path() / (otherCell ? "pickOther" : "pickBox"), "Ann", 4, locks};
        session.connect({});
        page = session.open<ListControl>(ListControl::kProgId);
        ASSERT_TRUE(page) << session.out.str();
        const int32_t row = rowOf("PV_RANGE_UNITS_CODE");
        ASSERT_GT(row, 0);
        // Taken before the pick, so the end of the test can tell that the device itself changed
        // and not only the grid.
        const uint8_t before = session.device->profile().rangeUnits;
        grid().setRow(row);
        grid().setCol(ListControl::kValueCol);
        int16_t enter = 13;
        grid().KeyPress.raise(enter);
        ASSERT_TRUE(page->CodeTableInput->visible());
        // Takes the neighbouring line, the one before or, at the top, the one after. With no line
        // selected the index is -1 and the first line is taken.
        const int32_t at = page->CodeTableInput->listIndex();
        page->CodeTableInput->setListIndex(at > 0 ? at - 1 : at + 1);
        const std::string picked = page->CodeTableInput->text();
        ASSERT_NE(picked, value(row));
        // In this round the click on the MESSAGE row is what leaves the list open behind it, and
        // the tick follows. In the other round the click on the tick box is itself the first click
        // after the pick.
        if (otherCell) {
            grid().setRow(rowOf("MESSAGE"));
            grid().setCol(ListControl::kNameCol);
            const float cx = static_cast<float>(grid().cellLeft() + grid().cellWidth() / 2);
            const float cy = static_cast<float>(grid().cellTop() + grid().cellHeight() / 2);
            ASSERT_TRUE(ui::UserInput::click(grid(), cx, cy));
        }
        clickBox(row);
        EXPECT_FALSE(page->CodeTableInput->visible());
        EXPECT_EQ(value(row), picked);
        EXPECT_TRUE(marked(row));
        press(ui::ButtonControl::Button::Write);
        settle();
        EXPECT_NE(session.device->profile().rangeUnits, before) << page->buttonBar()->statusText();
        // The session belongs to this round only. The fixture's pointer would outlive it, so it is
        // dropped before the session ends.
        page.reset();
    }
}

TEST_F(ListControlTest, DateKeysCloseTheCalendarAndKeepTheCellsText) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t row = rowOf("DATE");
    ASSERT_GT(row, 0);
    // The second text is no date at all. The calendar must still open on such a cell, and closing
    // it without a choice must not replace the text with some valid day.
    for (const std::string& shown : {value(row), std::string("no date")}) {
        for (const int16_t key : {int16_t{13}, int16_t{38}, int16_t{40}}) {
            grid().setTextMatrix(row, ListControl::kValueCol, shown);
            grid().setRow(row);
            grid().setCol(ListControl::kValueCol);
            int16_t enter = 13;
            grid().KeyPress.raise(enter);
            ASSERT_TRUE(page->DateInput->visible());
            // Enter is sent as a typed character, the arrows up (38) and down (40) as key codes.
            if (key == 13) {
                ASSERT_TRUE(ui::UserInput::type(*page->DateInput, "\r"));
            } else {
                ASSERT_TRUE(ui::UserInput::key(*page->DateInput, key));
            }
            EXPECT_FALSE(page->DateInput->visible()) << shown << " " << key;
            EXPECT_EQ(value(row), shown) << key;
        }
    }
}


// --- device access ---

using Button = ui::ButtonControl::Button;
// Cancel is included, since during an access it is disabled with the rest and comes back at its
// end.
constexpr Button kAllButtons[] = {Button::OK, Button::Cancel, Button::Apply, Button::Read, Button::Write};

// A read answer (or a value request's answer): one entry per variable, or a communication error
// where the variable is missing.
std::string accessDocument(const std::vector<std::shared_ptr<fdt::DtmVariable>>& variables) {
    // A null pointer in the list makes an entry with a communication error, which is how a test
    // places a failed variable between good ones.
    auto access = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    for (const auto& variable : variables) {
        auto entry = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        if (variable) {
            entry->DtmVariable(variable);
        } else {
            auto error = std::make_shared<fdt::CommunicationError>();
            error->setDescription("no answer");
            entry->CommunicationError(error);
        }
        access->Parameter()->Add(entry);
    }
    std::string text;
    ZEBPDParameterAccess::CXMLLoad loader;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(loader.GenerateXML(text, access)) << loader.errorString();
    return text;
}

std::string variablesDocument(const std::vector<std::shared_ptr<fdt::DtmVariable>>& variables) {
    // Builds the text that the ParameterChanged event carries. It is a plain list of variables,
    // unlike a read answer, which wraps each one in an entry of its own.
    auto document = std::make_shared<fdt::VariablesDocument>();
    for (const auto& variable : variables)
        document->DtmVariables()->Add(variable);
    std::string text;
    fdt::VariablesConverter converter;
    EXPECT_TRUE(converter.Write(document, text)) << converter.errorString();
    return text;
}

std::shared_ptr<fdt::DtmVariable> variable(const std::string& name, fdt::Fdt_dataType type, com::Variant value) {
    return PandevDtm::CreateVariable(name, type, std::move(value));
}

TEST_F(ListControlTest, ReadRunsOneAccessForTheTickedRowsAndShowsItsEnd) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    // Puts a text into the data set that the device does not hold, and the restore brings it into
    // the grid. SIM-7 at the end can then only come from the read.
    engineer.set("TAG", com::Variant(std::string("OLD")));
    engineer.parameters()->RestoreData.raise();
    ASSERT_EQ(value(rowOf("TAG")), "OLD");
    clickBox(rowOf("TAG"));
    clickBox(rowOf("LOWER_RANGE_VALUE"));
    press(Button::Read);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1906");
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_EQ(ui::Screen::MousePointer(), ui::Screen::kPointerHourglass);
    for (const auto button : kAllButtons)
        EXPECT_FALSE(enabled(button));
    // The prefix with the number appears only when a command is given; with an empty command the
    // text stands alone.
    std::string command = "48";
    std::string info = "busy";
    engineer.parameters()->DeviceStatus.raise(command, info);
    EXPECT_EQ(page->buttonBar()->statusText(), "Command 48: busy") << "shown during an access";
    command.clear();
    engineer.parameters()->DeviceStatus.raise(command, info);
    EXPECT_EQ(page->buttonBar()->statusText(), "busy");

    settle();
    EXPECT_EQ(value(rowOf("TAG")), "SIM-7") << "read back from the device";
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915");
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_EQ(ui::Screen::MousePointer(), ui::Screen::kPointerDefault);
    for (const auto button : kAllButtons)
        EXPECT_TRUE(enabled(button));
    // Once the access has ended, a late device status must not overwrite its result.
    info = "later";
    engineer.parameters()->DeviceStatus.raise(command, info);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915") << "no access runs";
}

TEST_F(ListControlTest, AReadAnswerShowsEachValueAndPassesOverACommunicationError) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t slot = rowOf("DEV_VAR_3_VALUE");
    const int32_t pv = rowOf("PV");
    const int32_t status = rowOf("ADDITIONAL_DEVICE_STATUS");
    ASSERT_GT(slot, 0);
    ASSERT_GT(pv, 0);
    ASSERT_GT(status, 0);
    // The rows are marked as if edited, to show that a value read from the device takes the mark
    // away.
    for (const int32_t row : {slot, pv, status})
        setMarked(row, true);
    // The core stores what the device answered before it passes the answer on.
    engineer.set("DEV_VAR_VAL_SLOT2", 12.5);
    engineer.set("ADDITIONAL_DEVICE_STATUS", std::vector<uint8_t>{0x0A, 0xFF, 0x00});
    const std::string answer =
        accessDocument({variable("DEV_VAR_VAL_SLOT2", fdt::fdt_float, com::Variant(12.5)), nullptr,
                        variable("PV", fdt::fdt_float, com::Variant(std::nan(""))),
                        variable("ADDITIONAL_DEVICE_STATUS", fdt::fdt_hexString,
                                 com::Variant(std::vector<uint8_t>{0x0A, 0xFF, 0x00}))});
    // Put answers false here although the values are shown, and also when the document is refused,
    // so its result says nothing about success.
    EXPECT_FALSE(page->Put(answer, engineer.invokeId));
    // The core counts slots from 0 and the grid from 1, so SLOT2 appears in the row of variable 3.
    // A float gets two decimals, NaN becomes the placeholder -/-, and each byte becomes two
    // hexadecimal digits.
    EXPECT_EQ(value(slot), "12.50");
    EXPECT_EQ(value(pv), "-/-") << "the entry after the communication error is shown";
    EXPECT_EQ(value(status), "0AFF00");
    for (const int32_t row : {slot, pv, status})
        EXPECT_FALSE(marked(row));

    // A page that was never opened has no list to show the answer in; the call must return without
    // touching its grid.
    const auto unopened = ListControl::create();
    EXPECT_FALSE(unopened->Put(answer, ""));
    for (int32_t r = 0; r < unopened->VariableTable->rows(); ++r)
        EXPECT_EQ(unopened->VariableTable->textMatrix(r, 0), "") << "nothing shown before Init";
}

TEST_F(ListControlTest, AReadAnswerTheSchemaRefusesShowsNothing) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t pv = rowOf("PV");
    ASSERT_GT(pv, 0);
    const std::string before = value(pv);
    // An entry with an attribute its schema does not know.
    std::string answer = accessDocument({variable("PV", fdt::fdt_float, com::Variant(12.5))});
    const size_t entry = answer.find("<Parameter");
    ASSERT_NE(entry, std::string::npos) << answer;
    answer.insert(entry + std::string("<Parameter").size(), " unknown=\"1\"");
    // One unknown attribute refuses the whole document: the value 12.5 in it is valid, yet the row
    // keeps its old text.
    EXPECT_FALSE(page->Put(answer, engineer.invokeId));
    EXPECT_EQ(value(pv), before);
}

TEST_F(ListControlTest, TheEndOfAnAccessShowsItsOutcomeAndGivesTheButtonsBackByUserLevel) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    // The description is kept until the access ends and is then put before the text of the
    // failure. The success that follows shows its own text without the earlier description.
    page->OnError(1, "D");
    page->OnAccessFinished(engineer.invokeId, false);
    EXPECT_EQ(page->buttonBar()->statusText(), "D. T1916");
    page->OnAccessFinished(engineer.invokeId, true);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915");
    for (const auto button : kAllButtons)
        EXPECT_TRUE(enabled(button));

    constexpr long kOperator = 2;
    // The viewer has its own lock table, so the engineer's open session has no influence on which
    // buttons come back.
    PageSession viewer{testenv::folder().path() / "viewer", "Bob", kOperator,
                       std::make_shared<plinth::DataSetLockTable>()};
    viewer.connect({});
    const auto shown = viewer.open<ListControl>(ListControl::kProgId);
    ASSERT_TRUE(shown) << viewer.out.str();
    shown->OnAccessFinished(viewer.invokeId, true);
    EXPECT_TRUE(shown->buttonBar()->button(Button::Read)->enabled());
    for (const auto button : {Button::OK, Button::Apply, Button::Write})
        EXPECT_FALSE(shown->buttonBar()->button(button)->enabled());
}

TEST_F(ListControlTest, WriteRefusesInvalidValuesAndRowsWithoutAValue) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t byteRow = rowOfType("byte");
    ASSERT_GT(byteRow, 0);
    const std::string old = value(byteRow);
    // Typed, so marked as the editor marks it: only a typed value is checked.
    grid().setTextMatrix(byteRow, ListControl::kValueCol, "300");
    setMarked(byteRow, true);
    clickBox(rowOf("TAG"));
    // Counted once before both attempts and compared after both, so a single frame sent by either
    // would show.
    const size_t sent = engineer.channel->record().size();
    press(Button::Write);
    EXPECT_EQ(messages, std::vector<std::string>{"T1913"}) << "the row is not ticked, yet checked";
    EXPECT_FALSE(page->buttonBar()->busy());
    // Text, mark and tick are all put back; a leftover would let the second Write fail for the
    // first one's reason.
    grid().setTextMatrix(byteRow, ListControl::kValueCol, old);
    setMarked(byteRow, false);
    clickBox(rowOf("TAG"));

    const int32_t noValue = rowOf("DEV_VAR_8_CODE");
    ASSERT_EQ(value(noValue), "-/-");
    // The only ticked row shows the placeholder. It is left out, so nothing remains to be written
    // and no access starts.
    clickBox(noValue);
    press(Button::Write);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1913") << "a code-table row without a value is left out";
    settle();
    EXPECT_EQ(engineer.channel->record().size(), sent) << "nothing sent";

    // The cell events are back: leaving an edited cell commits it.
    grid().setRow(byteRow);
    grid().setCol(ListControl::kValueCol);
    int16_t enter = 13;
    grid().KeyPress.raise(enter);
    ASSERT_TRUE(page->TextInput->visible());
    // Picks a number other than the old one, because the same number typed again would leave no
    // mark.
    page->TextInput->setText(old == "7" ? "8" : "7");
    grid().setRow(byteRow + 1);
    EXPECT_EQ(value(byteRow), old == "7" ? "8" : "7");
    EXPECT_TRUE(marked(byteRow));
}

TEST_F(ListControlTest, AnUnmarkedFloatRowWritesItsValueUnrounded) {
    engineer.connect({});
    // Set after the connection, so that the values taken over from the device cannot replace it.
    engineer.set("UPPER_RANGE_VALUE", com::Variant(2.567));
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const int32_t upper = rowOf("UPPER_RANGE_VALUE");
    ASSERT_EQ(value(upper), "2.57");
    clickBox(upper);
    press(Button::Write);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1908");
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915");
    // The tolerance separates the two outcomes: the shown text 2.57 is 0.003 away from the value,
    // far more than 0.0001.
    EXPECT_NEAR(engineer.device->profile().upperRange, 2.567, 1e-4);
}

// A ticked row the user did not type goes as the data set holds it: a value read (or entered)
// goes as it is, a placeholder shown for a value never read is refused by name, nothing is sent
// for it, and the device, the data set and the audit trail keep what they had.
TEST_F(ListControlTest, AnUntypedTickedRowIsWrittenOnlyAsTheDataSetHoldsIt) {
    // Each case says whether the device's values were taken over, which commands the device lacks,
    // the row to tick with the text to type, and then the commands and status expected.
    const struct {
        const char* what;
        bool uploaded;
        std::vector<uint16_t> notImplemented;
        const char* name;
        std::string typed;
        std::vector<int> sent;
        std::string status;
    } cases[] = {
        {"never uploaded, upper range untyped", false, {}, "UPPER_RANGE_VALUE", "", {},
         "T1991 command 35 (PV_RANGE_UNITS_CODE, UPPER_RANGE_VALUE, LOWER_RANGE_VALUE were neither read from the "
         "device nor entered). T1916"},
        {"uploaded without the long tag, long tag untyped", true, {20}, "LONG_TAG", "", {},
         "T1991 command 22 (LONG_TAG was neither read from the device nor entered). T1916"},
        {"uploaded, upper range read and untyped", true, {}, "UPPER_RANGE_VALUE", "", {15, 35}, "T1915"},
        {"uploaded, upper range typed", true, {}, "UPPER_RANGE_VALUE", "50", {15, 35}, "T1915"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageSession session{testenv::folder().path() / (std::string("untyped") + c.what), "Ann", 4, locks};
        frame::SimulatedHartProfile profile;
        // Three decimals again: a write of the shown 87.65 would miss by 0.004 and fail the
        // tolerance of 0.0001 below.
        profile.upperRange = 87.654F;
        profile.notImplemented = c.notImplemented;
        if (c.uploaded) {
            session.connect(profile);
        } else {
            // Attaches the device to the frame without the session's connect, so the page can
            // reach it but the data set has none of its values. Command 35 carries the unit and
            // both range values together, so all three are named as missing although only one row
            // is ticked.
            session.device = std::make_shared<frame::SimulatedHartDevice>(profile);
            session.channel = session.frame->SetDeviceCommunication(kTag, session.device, {});
            ASSERT_TRUE(session.channel);
        }
        // The same preparation as in openPage, which works on the engineer's session only.
        auto& list = *session.parameters()->ParameterListManager();
        list.GetParameterByName("PV_UNITS")->tableCode(0);
        list.GetParameterByName("DEV_VAR_CODE_SLOT0")->tableCode(0);
        page = session.open<ListControl>(ListControl::kProgId);
        ASSERT_TRUE(page) << session.out.str();
        const int32_t row = rowOf(c.name);
        ASSERT_GT(row, 0);
        const com::Variant before = list.GetValueByName(c.name);
        const bool readBefore = list.OriginOf(c.name).hasValue();
        const size_t trail = session.frame->auditTrail().size();
        // Taken after the page has opened, so the frames of the connection and the opening are not
        // counted.
        const size_t from = session.channel->record().size();
        if (!c.typed.empty())
            edit(row, c.typed);
        clickBox(row);
        press(Button::Write);
        settle();
        std::vector<int> sent;
        const auto& record = session.channel->record();
        // Keeps only requests that went out to the device as readable frames. Command 0, which
        // identifies the device, is left out, as it writes nothing.
        for (size_t i = from; i < record.size(); ++i)
            if (!record[i].isAnswer && record[i].kind == frame::ParentChannel::Request::Transaction)
                if (const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice);
                    frame && frame->command != 0)
                    sent.push_back(frame->command);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(page->buttonBar()->statusText(), c.status);
        const float expected = c.typed.empty() ? 87.654F : 50.0F;
        EXPECT_NEAR(session.device->profile().upperRange, expected, 1e-4);
        EXPECT_EQ(session.device->profile().longTag, profile.longTag);
        // A refused write must leave no trace: the value, whether it has an origin, and the length
        // of the audit trail are as before.
        if (c.sent.empty()) {
            EXPECT_EQ(com::CStr(list.GetValueByName(c.name)), com::CStr(before));
            EXPECT_EQ(list.OriginOf(c.name).hasValue(), readBefore);
            EXPECT_EQ(session.frame->auditTrail().size(), trail);
        }
        page.reset();
    }
}

// Two ticked rows written, the device refusing the first command or the second: either way the
// status names the refused command and the device's refusal, never an abort of the communication.
TEST_F(ListControlTest, AWriteRefusedAtAnyCommandNamesItAndTheRefusal) {
    // Command 17 writes the message and 34 the damping. Refusing one of them per round puts the
    // failure at a different point of the same Write.
    for (const uint16_t refused : {17, 34}) {
        SCOPED_TRACE(refused);
        PageSession session{testenv::folder().path() / ("refusing" + std::to_string(refused)), "Ann", 4, locks};
        frame::SimulatedHartProfile profile;
        profile.notImplemented = {refused};
        session.connect(profile);
        auto& list = *session.parameters()->ParameterListManager();
        list.GetParameterByName("PV_UNITS")->tableCode(0);
        list.GetParameterByName("DEV_VAR_CODE_SLOT0")->tableCode(0);
        page = session.open<ListControl>(ListControl::kProgId);
        ASSERT_TRUE(page) << session.out.str();
        session.set("MESSAGE", com::Variant(std::string("HELLO")));
        session.set("DAMP_VALUE", com::Variant(2.5));
        // The restore brings the two new values into the grid. The rows are rebuilt by it, so the
        // ticks have to be set afterwards.
        session.parameters()->RestoreData.raise();
        clickBox(rowOf("DAMP_VALUE"));
        clickBox(rowOf("MESSAGE"));
        press(Button::Write);
        settle();
        const std::string status = page->buttonBar()->statusText();
        // The account names the value the device kept out, and why.
        EXPECT_TRUE(status.starts_with("Not written: ")) << status;
        // Expected in both rounds, also when 17 is the refused command, although that one writes
        // MESSAGE.
        EXPECT_NE(status.find("DAMP_VALUE ("), std::string::npos) << status;
        EXPECT_NE(status.find("the device does not implement command " + std::to_string(refused)), std::string::npos)
            << status;
        EXPECT_EQ(status.find("T1608"), std::string::npos) << status;
        EXPECT_FALSE(page->buttonBar()->busy());
        page.reset();
    }
}

// A typed value its field cannot carry as written is not sent: the status names the variable and
// why, the access ends failed and the device keeps its value.
TEST_F(ListControlTest, AWrittenValueItsFieldCannotCarryIsNotSentAndTheStatusSaysWhichAndWhy) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    settle();
    const struct {
        const char* what;
        const char* name;
        std::string typed;
        std::string status;
    } cases[] = {
        {"ASCII longer than its field", "LONG_TAG", std::string(40, 'L'),
         "T1991 command 22: LONG_TAG: The text \"" + std::string(40, 'L') +
             "\" has 40 characters; its field holds 32. T1916"},
        {"packed ASCII longer than its field", "MESSAGE", std::string(33, 'M'),
         "T1991 command 17: MESSAGE: The text \"" + std::string(33, 'M') +
             "\" has 33 characters; its field holds 32. T1916"},
        {"a character without a code", "LONG_TAG", "\u03A9-SENSOR",
         "T1991 command 22: LONG_TAG: The character \"\u03A9\" has no code in the device's character set (ISO "
         "Latin-1). T1916"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t row = rowOf(c.name);
        ASSERT_GT(row, 0);
        // A copy of the profile, so it keeps the old texts even if the Write changed the device.
        const auto held = engineer.device->profile();
        const size_t before = engineer.channel->record().size();
        edit(row, c.typed);
        clickBox(row);
        press(Button::Write);
        settle();
        std::vector<int> sent;
        const auto& record = engineer.channel->record();
        // Unlike the case table above, command 0 is not filtered out here: not even a request for
        // the identity may go out.
        for (size_t i = before; i < record.size(); ++i)
            if (!record[i].isAnswer && record[i].kind == frame::ParentChannel::Request::Transaction)
                if (const auto frame = frame::HartFrame::read(record[i].wire, frame::HartFrame::kMasterToDevice))
                    sent.push_back(frame->command);
        EXPECT_EQ(sent, std::vector<int>{}) << "nothing sent";
        EXPECT_EQ(page->buttonBar()->statusText(), c.status);
        EXPECT_EQ(engineer.device->profile().longTag, held.longTag);
        EXPECT_EQ(engineer.device->profile().message, held.message);
        // A failed Write leaves the tick in place, so it is taken off here and the next case
        // writes only its own row.
        clickBox(row);
    }
}

// The device takes the damping and refuses it the second time: the refusal is said, and the row
// keeps its tick and the typed value, marked, for the next Write, which writes it.
TEST_F(ListControlTest, ARefusedWriteKeepsTheTicksAndTheTypedValue) {
    frame::SimulatedHartProfile profile;
    // Answers command 34 with response code 16 the second time it is sent. The first Write passes,
    // the second is refused, and the third passes again.
    profile.scriptedFaults.push_back(frame::HartFault::responseCode(16, 34, 2));
    engineer.connect(profile);
    ASSERT_TRUE(openPage()) << engineer.out.str();
    settle();
    const int32_t damp = rowOf("DAMP_VALUE");
    edit(damp, "1.5");
    clickBox(damp);
    press(Button::Write);
    settle();
    EXPECT_FLOAT_EQ(engineer.device->profile().damping, 1.5F);
    // A successful Write clears the mark but not the tick, so the row is not clicked again before
    // the following Writes. Another click would untick it.
    EXPECT_FALSE(marked(damp)) << "written";
    edit(rowOf("DAMP_VALUE"), "2.5");
    press(Button::Write);
    settle();
    EXPECT_FLOAT_EQ(engineer.device->profile().damping, 1.5F);
    const int32_t row = rowOf("DAMP_VALUE");
    EXPECT_NE(page->buttonBar()->statusText().find("Access Restricted"), std::string::npos)
        << page->buttonBar()->statusText();
    EXPECT_TRUE(page->isSelected(row)) << "the tick stays";
    EXPECT_EQ(value(row), "2.5");
    EXPECT_TRUE(marked(row)) << "not written";
    press(Button::Write);
    settle();
    EXPECT_FLOAT_EQ(engineer.device->profile().damping, 2.5F);
    EXPECT_FALSE(marked(rowOf("DAMP_VALUE")));
}

// Values as the device holds them (the largest single, NaN) block no write of another row, and
// the largest single typed is written as itself, not as a 7-digit rounding below it.
TEST_F(ListControlTest, SpecialValuesLeftAloneBlockNothingAndTheLargestSingleIsWrittenAsItself) {
    frame::SimulatedHartProfile profile;
    // The three values lie at the edges of a single: its largest number, NaN and infinity. None
    // was typed, so none may be held against the user when MESSAGE is written.
    profile.damping = std::numeric_limits<float>::max();
    profile.upperRange = std::numeric_limits<float>::quiet_NaN();
    profile.upperSensorLimit = std::numeric_limits<float>::infinity();
    engineer.connect(profile);
    ASSERT_TRUE(openPage()) << engineer.out.str();
    settle();
    for (const char* name : {"DAMP_VALUE", "UPPER_RANGE_VALUE"})
        clickBox(rowOf(name));
    const int32_t message = rowOf("MESSAGE");
    edit(message, "OTHER ROW");
    clickBox(message);
    press(Button::Write);
    settle();
    EXPECT_EQ(messages, std::vector<std::string>{}) << "nothing refused";
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915");
    EXPECT_EQ(engineer.device->profile().message, "OTHER ROW");
    // Compared by bits, as 0x7F7FFFFF is exactly the largest single and any rounding on the way
    // would change it.
    EXPECT_EQ(std::bit_cast<uint32_t>(engineer.device->profile().damping), 0x7F7FFFFFu);
    EXPECT_TRUE(std::isnan(engineer.device->profile().upperRange));

    // The device is set to another value first, so the bits found afterwards must come from this
    // Write. The row is still ticked from the Write before.
    engineer.device->profile().damping = 1.0F;
    edit(rowOf("DAMP_VALUE"), "3.4028235e38");
    press(Button::Write);
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1915");
    EXPECT_EQ(std::bit_cast<uint32_t>(engineer.device->profile().damping), 0x7F7FFFFFu);
}

TEST_F(ListControlTest, AValueRequestIsAnsweredWithTheValuesThePageCanGive) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t units = rowOf("PV_RANGE_UNITS_CODE");
    ASSERT_GT(units, 0);
    // A text that is in no line of the table has no code, so the page cannot answer for this
    // parameter. It is left out of the answer, and only the range value is given.
    grid().setTextMatrix(units, ListControl::kValueCol, "no unit of the table");
    auto information = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    for (const auto& [name, type, table] : {std::tuple{"LOWER_RANGE_VALUE", fdt::fdt_float, int16_t{0}},
                                            std::tuple{"PV_RANGE_UNITS_CODE", fdt::fdt_byte, int16_t{2}}}) {
        auto requested = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        requested->name(name);
        requested->id(name);
        requested->dataType(type);
        requested->tableCode(table);
        information->Parameter()->Add(requested);
    }
    std::string request;
    ASSERT_TRUE(ZEBPDAccessInformation::CXMLLoad().GenerateXML(request, information));
    const std::string answer = page->Get(request);
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> access;
    ZEBPDParameterAccess::CXMLLoad loader;
    ASSERT_TRUE(loader.LoadXML(answer, access)) << loader.errorString() << answer;
    ASSERT_EQ(access->Parameter()->Count(), 1);
    // The collection counts from 1.
    const auto& given = access->Parameter()->Item(1);
    EXPECT_EQ(given->DtmVariable()->name(), "LOWER_RANGE_VALUE");
    EXPECT_EQ(com::CDbl(PandevDtm::GetVariableValue(given->DtmVariable())),
              com::CDbl(engineer.parameters()->GetParameterValue("LOWER_RANGE_VALUE").held()));
}

TEST_F(ListControlTest, ALiveUpdateShowsTheCoresNewValues) {
    // A value the core reports holds an origin: the values were read.
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const int32_t pv = rowOf("PV");
    const int32_t upper = rowOf("UPPER_RANGE_VALUE");
    const int32_t status = rowOf("ADDITIONAL_DEVICE_STATUS");
    const int32_t byteRow = rowOfType("byte");
    setMarked(upper, true);
    // An editor open on a row the update changes keeps what the user typed.
    grid().setRow(byteRow);
    grid().setCol(ListControl::kValueCol);
    int16_t enter = 13;
    grid().KeyPress.raise(enter);
    ASSERT_TRUE(page->TextInput->visible());
    page->TextInput->setText("99");
    // TAG is not in the update, so its text serves to show that the other rows are left alone.
    const std::string before = grid().textMatrix(rowOf("TAG"), ListControl::kValueCol);
    const std::string byteName = ListControl::CoreParameterName(grid().textMatrix(byteRow, 0));
    std::string changed = variablesDocument({
        variable("PV", fdt::fdt_float, com::Variant(std::nan(""))),
        variable("UPPER_RANGE_VALUE", fdt::fdt_float, com::Variant(2.567)),
        variable("ADDITIONAL_DEVICE_STATUS", fdt::fdt_hexString, com::Variant(std::vector<uint8_t>{0x0A, 0xFF, 0x00})),
        variable("NO_SUCH_ROW", fdt::fdt_float, com::Variant(1.0)),
        variable(byteName, fdt::fdt_byte, com::Variant(3.0)),
    });
    engineer.set("ADDITIONAL_DEVICE_STATUS", std::vector<uint8_t>{0x0A, 0xFF, 0x00});
    engineer.parameters()->ParameterChanged.raise(changed);
    EXPECT_EQ(value(pv), "-/-");
    // A live value appears with all its decimals, whereas a fill would show 2.57. The mark set
    // above goes, since the cell now shows the core's value.
    EXPECT_EQ(value(upper), "2.567");
    EXPECT_FALSE(marked(upper));
    EXPECT_EQ(value(status), "0AFF00");
    EXPECT_EQ(grid().textMatrix(rowOf("TAG"), ListControl::kValueCol), before);
    EXPECT_EQ(rowOf("NO_SUCH_ROW"), -1);
    EXPECT_TRUE(page->TextInput->visible());
    // The update carries 3 for this row, but the open editor and its 99 are kept.
    EXPECT_EQ(page->TextInput->text(), "99");
}

// The index of the rows' names: the first row of a name keeps it, names beyond the table's first
// slot are found, and a smaller fill forgets the rows of the last.
TEST(RowNameIndex, FindsEachNamesFirstRowAndForgetsTheLastFill) {
    RowNameIndex index;
    // 0 means not found. It can never be a real hit, because row 0 is the header.
    EXPECT_EQ(index.find("A"), 0) << "nothing before the first fill";
    index.reset(1001);
    // The 1000 rows share 500 names, so each name occurs twice: number 7 in rows 7 and 507, number
    // 0 in rows 500 and 1000. The earlier row must win. Number 500 does not occur, as 500 % 500 is
    // 0.
    for (int32_t r = 1; r <= 1000; ++r)
        index.add(r, "NAME_OF_A_PARAMETER_" + std::to_string(r % 500));
    EXPECT_EQ(index.find("NAME_OF_A_PARAMETER_7"), 7);
    EXPECT_EQ(index.find("NAME_OF_A_PARAMETER_0"), 500) << "the first row of the name";
    EXPECT_EQ(index.find("NAME_OF_A_PARAMETER_500"), 0);
    // The count given to reset includes the header, so 1001 allows rows 1 to 1000 and row 1001 is
    // ignored. After reset(3) only rows 1 and 2 are taken.
    index.add(1001, "BEYOND");
    EXPECT_EQ(index.find("BEYOND"), 0) << "no row beyond the count";
    index.reset(3);
    index.add(1, "B");
    index.add(2, "A");
    index.add(3, "C");
    EXPECT_EQ(index.find("C"), 0) << "no row beyond the smaller count";
    EXPECT_EQ(index.find("A"), 2);
    EXPECT_EQ(index.find("NAME_OF_A_PARAMETER_7"), 0) << "the last fill's rows are gone";
}

TEST_F(ListControlTest, AHeaderClickSortsByThatColumnAndTheRowsKeepTheirFlags) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    clickBox(rowOf("TAG"));
    // The user was last in DAMP_VALUE's value cell.
    grid().setRow(rowOf("DAMP_VALUE"));
    grid().setCol(ListControl::kValueCol);
    const auto [x, y] = header(ListControl::kValueCol);
    ASSERT_TRUE(ui::UserInput::click(grid(), x, y));
    // The values are compared as texts, so the order is that of the characters and not of the
    // numbers.
    for (int32_t r = 2; r < grid().rows(); ++r)
        ASSERT_LE(value(r - 1), value(r)) << r;
    EXPECT_TRUE(page->isSelected(rowOf("TAG")));
    EXPECT_EQ(page->rowOfCoreName("TAG"), rowOf("TAG")) << "the index follows the sort";
    EXPECT_EQ(grid().row(), rowOf("DAMP_VALUE")) << "the remembered row is current again";
}

// A restore after a header sort writes the rows in the order of the names again, and each name
// finds its row in that order, not in the sorted one.
TEST_F(ListControlTest, ARestoreAfterAHeaderSortPutsTheRowsBackInNameOrder) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const auto shownRows = [&] {
        std::vector<std::string> names;
        for (int32_t r = 1; r < grid().rows(); ++r)
            names.push_back(grid().textMatrix(r, ListControl::kNameCol));
        return names;
    };
    const auto inNameOrder = shownRows();
    const auto [x, y] = header(ListControl::kValueCol);
    ASSERT_TRUE(ui::UserInput::click(grid(), x, y));
    // Without this the test would prove nothing, since an unmoved grid is in name order anyway.
    ASSERT_NE(shownRows(), inNameOrder) << "the sort moved rows";
    engineer.parameters()->RestoreData.raise();
    EXPECT_EQ(shownRows(), inNameOrder);
    // Each row is looked up through the index, which would still give the sorted positions if the
    // restore had rewritten only the cells.
    for (int32_t r = 1; r < grid().rows(); ++r)
        ASSERT_EQ(page->rowOfCoreName(ListControl::CoreParameterName(grid().textMatrix(r, ListControl::kNameCol))), r)
            << grid().textMatrix(r, ListControl::kNameCol);
}

TEST_F(ListControlTest, AHeaderDoubleClickOnTheBoxesTicksAllRowsAndAgainNone) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    const auto [x, y] = header(ListControl::kSelectCol);
    ASSERT_TRUE(ui::UserInput::doubleClick(grid(), x, y));
    for (int32_t r = 1; r < grid().rows(); ++r)
        ASSERT_TRUE(page->isSelected(r)) << r;
    // With all rows ticked through the header only Read is offered; Write stays off.
    EXPECT_TRUE(enabled(Button::Read));
    EXPECT_FALSE(enabled(Button::Write));
    ASSERT_TRUE(ui::UserInput::doubleClick(grid(), x, y));
    for (int32_t r = 1; r < grid().rows(); ++r)
        ASSERT_FALSE(page->isSelected(r)) << r;
    EXPECT_FALSE(enabled(Button::Read));
    EXPECT_FALSE(enabled(Button::Write));

    // The lock comes while no row is ticked, so a tick in row 1 would show that the double click
    // still had an effect.
    engineer.kernel()->LockDataSet.raise("User2");
    ASSERT_TRUE(ui::UserInput::doubleClick(grid(), x, y));
    EXPECT_FALSE(page->isSelected(1)) << "nothing while the data set is locked";
}

// A device in its read-only (SIL) mode is read, never written from this page.
TEST_F(ListControlTest, InTheDevicesReadOnlyModeWriteStaysDisabled) {
    engineer.connect({});
    // Set after the connection and before the opening, so that the page finds the mode when it
    // first sets its buttons.
    engineer.parameters()->ParameterListManager()->SetValueByName("HART_READ_ONLY_MODE", com::Variant(1), fdt::fdt_byte);
    ASSERT_TRUE(openPage()) << engineer.out.str();
    ASSERT_TRUE(engineer.parameters()->IsSILMode());
    EXPECT_TRUE(enabled(Button::Apply));
    EXPECT_FALSE(enabled(Button::Write));
    // The buttons are set anew at several points: on opening, when a box is clicked, at the end of
    // an access and on a double click in the header. Each of them is tried, because any one could
    // switch Write on again.
    clickBox(rowOf("TAG"));
    EXPECT_TRUE(enabled(Button::Read));
    EXPECT_FALSE(enabled(Button::Write));
    page->OnAccessFinished(engineer.invokeId, true);
    EXPECT_TRUE(enabled(Button::Read));
    EXPECT_TRUE(enabled(Button::OK));
    EXPECT_FALSE(enabled(Button::Write));
    const auto [x, y] = header(ListControl::kSelectCol);
    ASSERT_TRUE(ui::UserInput::doubleClick(grid(), x, y));
    ASSERT_TRUE(ui::UserInput::doubleClick(grid(), x, y));
    EXPECT_FALSE(enabled(Button::Write));
}

TEST_F(ListControlTest, RebuildsStartTheRowsAfresh) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    // Both events rebuild the rows, so the tick and the mark are set again in each round and must
    // be gone after either event.
    for (const bool removed : {false, true}) {
        clickBox(rowOf("TAG"));
        setMarked(rowOf("DAMP_VALUE"), true);
        ASSERT_TRUE(page->isSelected(rowOf("TAG")));
        if (removed)
            engineer.parameters()->ParameterListManager()->ParameterRemoved.raise();
        else
            engineer.parameters()->RestoreData.raise();
        EXPECT_FALSE(page->isSelected(rowOf("TAG"))) << removed;
        EXPECT_FALSE(marked(rowOf("DAMP_VALUE"))) << removed;
        EXPECT_FALSE(page->HasChangedValues()) << removed;
    }
}

// A restore brings the rows up to the data set, whatever live values, edits or changes of the
// data set came before: the grid reads as a fresh fill does.
TEST_F(ListControlTest, ARestoreShowsTheDataSetAsAFreshFillDoes) {
    ASSERT_TRUE(openPage(true)) << engineer.out.str();
    auto& list = *engineer.parameters()->ParameterListManager();
    const int32_t upper = rowOf("UPPER_RANGE_VALUE");
    const int32_t damp = rowOf("DAMP_VALUE");
    ASSERT_GT(upper, 0);
    ASSERT_GT(damp, 0);
    std::string changed = variablesDocument({variable("UPPER_RANGE_VALUE", fdt::fdt_float, com::Variant(7.25))});
    // The live value reaches only the grid. The restore must replace 7.25 with what the data set
    // holds by then.
    engineer.parameters()->ParameterChanged.raise(changed);
    ASSERT_EQ(value(upper), "7.25");
    edit(damp, "3");
    // The data set changes behind the page's back.
    PandevDtm::SetVariableValue(list.GetParameterByName("TAG")->DtmVariable(), com::Variant(std::string("NEW TAG")));
    PandevDtm::SetVariableValue(list.GetParameterByName("UPPER_RANGE_VALUE")->DtmVariable(), com::Variant(2.5));
    const auto dampVariable = list.GetParameterByName("DAMP_VALUE")->DtmVariable();
    // Access and descriptor change as well, since a restore that renewed only the texts would
    // leave the row in its old colour.
    dampVariable->Value()->setWriteAccess(false);
    dampVariable->setDescriptor("A descriptor of the restore");
    engineer.parameters()->RestoreData.raise();
    const auto restored = cells();
    EXPECT_EQ(value(upper), "2.50");
    EXPECT_EQ(value(rowOf("TAG")), "NEW TAG");
    EXPECT_FALSE(marked(damp));
    grid().setRow(damp);
    grid().setCol(ListControl::kValueCol);
    EXPECT_EQ(grid().cellForeColor(), ui::kColorGrayText) << "no longer writable";
    grid().setRow(upper);
    EXPECT_EQ(grid().cellForeColor(), ui::kColorWindowText);
    EXPECT_TRUE(page->ChangedVariablesDocument().empty()) << "nothing marked, nothing to apply";
    // A removal starts afresh.
    list.ParameterRemoved.raise();
    // After a removal the page builds its rows from nothing, so this snapshot is the measure for
    // the restored one.
    EXPECT_EQ(cells(), restored);
}

// The fill colours each value by its parameter's write access in the core, and leaves the current
// cell on the last row's value, on opening as on a restore.
TEST_F(ListControlTest, AFillColoursEachValueByItsWriteAccessAndEndsOnTheLastValue) {
    auto& list = *engineer.parameters()->ParameterListManager();
    // Withdrawn before the page opens, so the first fill has at least one row that must turn grey.
    list.GetParameterByName("DAMP_VALUE")->DtmVariable()->Value()->setWriteAccess(false);
    ASSERT_TRUE(openPage()) << engineer.out.str();
    for (const bool restored : {false, true}) {
        if (restored)
            engineer.parameters()->RestoreData.raise();
        // Checked before the loop below, which moves the current cell itself.
        EXPECT_EQ(grid().row(), grid().rows() - 1) << restored;
        EXPECT_EQ(grid().col(), ListControl::kValueCol) << restored;
        int32_t gray = 0;
        for (int32_t r = 1; r < grid().rows(); ++r) {
            const std::string name = ListControl::CoreParameterName(grid().textMatrix(r, ListControl::kNameCol));
            const auto value = list.GetParameterByName(name)->DtmVariable()->Value();
            // EXTENDED_CMD_NUM is grey whatever access the core gives it.
            const bool writable = value && value->writeAccess() && name != "EXTENDED_CMD_NUM";
            grid().setRow(r);
            grid().setCol(ListControl::kValueCol);
            ASSERT_EQ(grid().cellForeColor(), writable ? ui::kColorWindowText : ui::kColorGrayText)
                << name << (restored ? " restored" : " opened");
            gray += writable ? 0 : 1;
        }
        EXPECT_GT(gray, 0) << restored;
        // Changes the access of a row between the rounds, so the restore has to colour it anew and
        // cannot keep the colour of the opening.
        list.GetParameterByName("TAG")->DtmVariable()->Value()->setWriteAccess(false);
    }
}

// A restore that meets a list without one of the rows of the last fill, in its middle or the
// last in the core's order, shows what a fresh fill shows.
TEST_F(ListControlTest, ARestoreAfterTheListLostAParameterShowsWhatAFreshFillShows) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    const auto set = engineer.parameters()->ParameterListManager()->variables();
    auto& core = *set->Parameter();
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last row in the core's order" : "a row in the middle");
        const int32_t rows = grid().rows();
        long position = core.Count();
        // Walks back from the end of the core's list to the last parameter that has a row; those
        // without one give 0 and are skipped.
        while (position > 1 && page->rowOfCoreName(core.KeyOf(position)) == 0)
            --position;
        const std::string lost = last ? core.KeyOf(position) : std::string("DAMP_VALUE");
        ASSERT_GT(rowOf(lost), 0) << lost;
        // Taken out of the list directly, so the restore is the first to meet the shorter list and
        // has to drop the row by itself.
        core.Remove(lost);
        engineer.parameters()->RestoreData.raise();
        const auto restored = cells();
        EXPECT_EQ(grid().rows(), rows - 1);
        EXPECT_EQ(rowOf(lost), -1);
        EXPECT_EQ(page->rowOfCoreName(lost), 0);
        engineer.parameters()->ParameterListManager()->ParameterRemoved.raise();
        EXPECT_EQ(cells(), restored);
    }
    // The same parameters in another order: each row reads its own parameter, as the tool
    // tip over its row shows.
    const auto moved = core.Item("TAG");
    core.Remove("TAG");
    core.Add(moved, "TAG");
    engineer.parameters()->RestoreData.raise();
    moved->DtmVariable()->setDescriptor("The descriptor of TAG");
    engineer.parameters()->RestoreData.raise();
    const int32_t tag = rowOf("TAG");
    ASSERT_GT(tag, 0);
    // Scrolls the row into view first, so that its top is a place the pointer can reach. The check
    // of mouseRow then confirms that the pointer hit this row before the tool tip is judged.
    grid().setTopRow(tag);
    grid().setRow(tag);
    ASSERT_TRUE(ui::UserInput::mouseMove(grid(), 0, 0, 10, static_cast<float>(grid().cellTop() + 10)));
    EXPECT_EQ(grid().mouseRow(), tag);
    EXPECT_EQ(grid().toolTipText(), "The descriptor of TAG");
}

// The rows are read from the data set where its values are: opening the page, a restore and a
// removal make none of its variables, and each row shows the data set's value and access.
TEST_F(ListControlTest, TheRowsShowTheDataSetWithoutMakingItsVariables) {
    auto& list = *engineer.parameters()->ParameterListManager();
    // Counts the variables that exist as objects; a null pointer stands for one not made yet. The
    // same count before and after an action shows that it made none.
    const auto madeCount = [&] {
        size_t made = 0;
        for (const auto& [variable, position] : list.NonInternalShapes().variables)
            made += variable != nullptr;
        return made;
    };
    // Made before the page, by its fixture.
    list.GetParameterByName("PV_UNITS");
    list.GetParameterByName("DEV_VAR_CODE_SLOT0");
    list.SetValueByName("TAG", com::Variant(std::string("PT-7")), list.GetTypeByName("TAG"));
    const auto shapes = list.NonInternalShapes();
    ASSERT_NE(shapes.definition, nullptr) << "the data set follows its device type's definition";
    const size_t made = madeCount();
    ASSERT_TRUE(openPage()) << engineer.out.str();
    EXPECT_EQ(madeCount(), made) << "opened";
    EXPECT_EQ(value(rowOf("TAG")), "PT-7");
    const int32_t damp = rowOf("DAMP_VALUE");
    ASSERT_GT(damp, 0);
    // The data set has no value for this parameter, yet the row shows its type: name and type are
    // there without the variable being made.
    EXPECT_EQ(value(damp), "-/-") << "never read";
    EXPECT_EQ(grid().textMatrix(damp, ListControl::kTypeCol), "float");
    engineer.parameters()->RestoreData.raise();
    EXPECT_EQ(madeCount(), made) << "restored";
    list.ParameterRemoved.raise();
    EXPECT_EQ(madeCount(), made) << "rebuilt";
}

TEST_F(ListControlTest, TheGridFillsTheResizedPageAboveTheBar) {
    ASSERT_TRUE(openPage()) << engineer.out.str();
    edit(rowOfType("byte"), "1");
    grid().setRow(rowOfType("byte"));
    int16_t enter = 13;
    grid().KeyPress.raise(enter);
    ASSERT_TRUE(page->TextInput->visible());
    page->Move(0, 0, 9000, 6000);
    const float bar = page->buttonBar()->height();
    // The grid leaves 200 in each direction: 9000 - 200 wide, and 6000 - 200 less the height of
    // the button bar.
    EXPECT_EQ(grid().width(), 8800);
    EXPECT_EQ(grid().height(), 5800 - bar);
    // The editor lies over a cell whose place may change with the size, so it is closed by the
    // resize.
    EXPECT_FALSE(page->TextInput->visible());
}

} // namespace
} // namespace PandevControls::testing
