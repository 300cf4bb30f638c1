// The compare page in front of the simulated device: the rows it compares, the marks of the rows
// that differ, the read of the device, the values carried across by a drag, and Apply of both
// sides with its ends.
#include "PageSession.h"

#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/CompData/CompData.h"
#include "PandevTables/Server.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/IFdtTopology.h"
#include "fdt/SystemTagList.h"
#include "fdt/VariablesConverter.h"
#include "frame/device/SimulatedHartProfile.h"
#include "fdt/VariablesDocument.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "models/CommandArgs/CXML_Parameters.h"
#include "plinth/DataSetLockTable.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/ButtonControl.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Screen.h"
#include "ui/VScrollBar.h"
#include "ui/HScrollBar.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "os/testing/TempFolder.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace PandevControls::testing {
namespace {

namespace fs = std::filesystem;
using Button = ui::ButtonControl::Button;

constexpr long kOperator = 2;
constexpr long kPlanningEngineer = 4;

// One parameter for useParameters. The defaults describe a parameter the compare page shows, plain
// text, persistent, not internal and writable, so {"A"} is enough and a test changes only the
// fields it is about.
struct Param {
    Param(std::string name, fdt::Fdt_dataType type = fdt::fdt_ascii, com::Variant value = {}, int16_t tableCode = 0,
          bool persistent = true, bool internal = false, bool writable = true)
        : name(std::move(name)), type(type), value(std::move(value)), tableCode(tableCode), persistent(persistent),
          internal(internal), writable(writable) {}
    std::string name;
    fdt::Fdt_dataType type;
    com::Variant value;
    int16_t tableCode;
    bool persistent;
    bool internal;
    bool writable;
};

// The stand-in frame with a project tree in which every instance lies below one parent.
class TopologyFrame : public frame::FdtFrame, public fdt::IFdtTopology {
public:
    using FdtFrame::FdtFrame;
    // The answer is whatever text the test has put into parentNodes, the same for every instance
    // asked about; it must be set before the topology is questioned.
    std::string GetParentNodes(const std::string&) override { return parentNodes; }
    std::shared_ptr<com::Object> GetDtmForSystemTag(const std::string& systemTag) override { return Dtm(systemTag); }
    bool ReleaseDtmForSystemTag(const std::string&) override { return true; }
    std::string parentNodes;
};

// The tests drive a compare page through a session, change the data set or the device side behind
// it, and then read its grids, buttons and status line. Clicks and drags go through UserInput, so
// the page's own handlers do the work, while settle lets the started reads and writes come to
// their end.
class CompControlTest : public PageTest {
protected:
    static void settle() { testenv::loop().sleep(1000); }
    std::shared_ptr<CompControl> open(PageSession& session) {
        auto page = session.open<CompControl>(CompControl::kProgId);
        EXPECT_TRUE(page) << session.out.str();
        return page;
    }
    static bool enabled(const CompControl& page, Button which) { return page.buttonBar()->button(which)->enabled(); }
    static void press(const CompControl& page, Button which) {
        ASSERT_TRUE(ui::UserInput::click(*page.buttonBar()->button(which)));
    }
    static std::vector<std::string> column(const ui::FlexGrid& grid, int32_t col = 0) {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < grid.rows(); ++row)
            texts.push_back(grid.textMatrix(row, col));
        return texts;
    }
    // cellPicture belongs to the grid's current cell, so the question moves row and column of the
    // header table.
    static bool marked(CompData& view, int32_t row) {
        view.HeaderTable->setRow(row);
        view.HeaderTable->setCol(0);
        return view.HeaderTable->cellPicture() != nullptr;
    }
    // An underlined cell is one whose value was carried over and not yet applied. Reading it moves
    // the grid's current row.
    static bool changed(ui::FlexGrid& grid, int32_t row) {
        grid.setRow(row);
        return grid.cellFontUnderline();
    }
    // Row 0 is the heading, so the search starts at 1; -1 means that the page does not compare the
    // parameter.
    static int32_t rowOf(const CompData& view, const std::string& name) {
        for (int32_t row = 1; row < view.HeaderTable->rows(); ++row)
            if (view.HeaderTable->textMatrix(row, 1) == name)
                return row;
        return -1;
    }
    // Drops the rows from..to (in the order the user selected them) of one value grid on the other.
    static void drop(ui::FlexGrid& source, ui::FlexGrid& target, int32_t from, int32_t to) {
        // The row is one end of the selection and setRowSel the other, so 7 and 3 select the same
        // rows as 3 and 7, but upwards.
        source.setRow(from);
        source.setRowSel(to);
        ASSERT_TRUE(ui::UserInput::dragDrop(source, 0, 0, target, 0, 0));
    }
    // The data set holds only these parameters.
    void useParameters(const std::vector<Param>& params) {
        // Replaces the whole parameter list of the data set. The tests call it before they open
        // the page, which then builds its rows from this list.
        auto list = std::make_shared<CommandArgs::CXML_Parameters>();
        for (const auto& p : params) {
            auto parameter = std::make_shared<CommandArgs::CXML_Parameter>();
            auto variable = PandevDtm::CreateVariable(p.name, p.type, p.value);
            variable->Value()->setWriteAccess(p.writable);
            parameter->DtmVariable(variable);
            parameter->persistent(p.persistent);
            parameter->internal(p.internal);
            parameter->tableCode(p.tableCode);
            list->Parameter()->Add(parameter, p.name);
        }
        const auto offline = engineer.parameters()->ParameterListManager();
        offline->variables(list);
        // The values are the data set's as if read: a value without an origin shows none.
        const PandevDtm::ParameterListManager::OriginScope read(*offline, PandevDtm::ValueOrigin::Read);
        // Values go in by name once the list is in place; a parameter given no value is passed
        // over and keeps none.
        for (const auto& p : params)
            if (!p.value.isEmpty())
                offline->SetValueByName(p.name, p.value, p.type);
    }
    // Asks a table server set up apart from the page, so an expected text does not come from the
    // code under test.
    std::string tableText(int32_t table, int32_t code) {
        PandevTables::Server server;
        server.Initialize(engineer.kernel()->ResourceServer());
        return server.GetText(table, code);
    }
    // Items are counted from 1. An unreadable document and one without variables both give an
    // empty list.
    static std::vector<std::string> namesIn(const std::string& document) {
        std::vector<std::string> names;
        std::shared_ptr<fdt::VariablesDocument> read;
        if (!fdt::VariablesConverter().Read(document, read, nullptr) || !read)
            return names;
        for (long i = 1; i <= read->DtmVariables()->Count(); ++i)
            names.push_back(read->DtmVariables()->Item(i)->name());
        return names;
    }
    // The event hands its arguments on by reference, so the by-value parameters serve as the
    // variables it needs. The page's handlers run before raise returns, without the loop.
    void finish(int32_t action, bool result) {
        engineer.parameters()->SequenceFinished.raise(action, result);
    }

    // These members have to stay declared before the session: members are built in this order, and
    // engineer takes both the project folder and the lock table.
    fs::path project = testenv::folder().path() / "project";
    std::shared_ptr<plinth::DataSetLockTable> locks = std::make_shared<plinth::DataSetLockTable>();
    PageSession engineer{project, "Ann", kPlanningEngineer, locks};
};

// Only persistent, writable device parameters are compared, sorted by name; nothing is changed.
TEST_F(CompControlTest, ComparesThePersistentWritableParametersByName) {
    useParameters({{"B"}, {"A"}, {"CMD_NUM"}, {"SI_UNITS"}, {"I", fdt::fdt_ascii, {}, 0, true, true},
                   {"R", fdt::fdt_ascii, {}, 0, true, false, false}, {"N", fdt::fdt_ascii, {}, 0, false}});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    EXPECT_EQ(column(*page->CompData->HeaderTable, 1), (std::vector<std::string>{"T1806", "A", "B"}));
    EXPECT_EQ(page->CompData->HeaderTable->textMatrix(0, 0), "T1805");
    EXPECT_EQ(column(*page->CompData->DevDataTable), (std::vector<std::string>{"T1808", "-/-", "-/-"}));
    // Comparing addresses shows that the names are returned by reference to one list, not built
    // anew per call.
    EXPECT_EQ(&page->CompData->ParameterNames(), &page->CompData->ParameterNames());
    EXPECT_FALSE(page->CompData->HasPendingChanges());
    EXPECT_FALSE(enabled(*page, Button::OK));
    EXPECT_FALSE(enabled(*page, Button::Apply));
    engineer.frame->ClosePage(engineer.invokeId);

    // Nothing here qualifies, so both grids are left with their heading row, and the page must
    // cope with no rows to compare.
    useParameters({{"CMD_NUM"}, {"I", fdt::fdt_ascii, {}, 0, true, true}});
    const auto empty = open(engineer);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->CompData->HeaderTable->rows(), 1);
    EXPECT_EQ(empty->CompData->InstDataTable->rows(), 1);
    EXPECT_FALSE(empty->CompData->HasPendingChanges());
}

// A row is marked when its two display texts differ after trimming, codes by their table texts.
TEST_F(CompControlTest, MarksTheRowsWhoseTextsDiffer) {
    // A holds plain text; C and D both look up table 2, C with a byte code and D with a text.
    useParameters({{"A"}, {"C", fdt::fdt_byte, {}, 2}, {"D", fdt::fdt_ascii, {}, 2}});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    const auto offline = engineer.parameters()->ParameterListManager();
    const auto online = engineer.parameters()->OnlineParameterListManager();
    struct Case {
        const char* name;
        com::Variant dataSet;
        com::Variant device;
        std::string dataSetText;
        std::string deviceText;
        bool marked;
    };
    // Blanks at the end do not count, so "5 " equals "5", while 1.5 and 1.50 are compared as texts
    // and differ. 57 is looked up in table 2 and shows as % whether it is held as a number or as
    // text.
    const std::vector<Case> cases = {
        {"A", "5 ", "5", "5", "5", false},
        // Blanks before a text are the device's own: they make another text.
        {"A", " 5", "5", " 5", "5", true},
        {"A", "1.5", "1.50", "1.5", "1.50", true},
        {"C", int16_t{57}, int16_t{57}, "%", "%", false},
        // A code the table has no text for shows as the code.
        {"D", "999", "abc", "999", "abc", true},
        {"D", "57", "57", "%", "%", false},
    };
    // These two fix what the cases rely on: the table knows 57 and answers 999 with the
    // placeholder, yet the page is expected to show 999 itself.
    ASSERT_EQ(tableText(2, 57), "%");
    ASSERT_EQ(tableText(2, 999), "-/-");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.dataSetText + " / " + c.deviceText);
        const auto type = offline->GetTypeByName(c.name);
        offline->SetValueByName(c.name, c.dataSet, type);
        online->SetValueByName(c.name, c.device, type);
        view.ShowValues(InstanceData, offline);
        view.ShowValues(DeviceData, online);
        const int32_t row = rowOf(view, c.name);
        EXPECT_EQ(view.InstDataTable->textMatrix(row, 0), c.dataSetText);
        EXPECT_EQ(view.DevDataTable->textMatrix(row, 0), c.deviceText);
        EXPECT_EQ(marked(view, row), c.marked);
    }
    // Equal texts with a change on one side only.
    view.EnableDrag();
    offline->SetValueByName("A", "x", fdt::fdt_ascii);
    online->SetValueByName("A", "y", fdt::fdt_ascii);
    view.ShowValues(InstanceData, offline);
    view.ShowValues(DeviceData, online);
    // Row 1 is A. After the drop both cells read y, but the data set still holds x; the pending
    // change alone keeps the mark.
    drop(*view.DevDataTable, *view.InstDataTable, 1, 1);
    EXPECT_EQ(view.InstDataTable->textMatrix(1, 0), "y");
    EXPECT_TRUE(changed(*view.InstDataTable, 1));
    EXPECT_TRUE(marked(view, 1));
}

// The read: busy while it runs, the device's values and the drag for a planning engineer after it.
TEST_F(CompControlTest, ReadShowsTheDeviceValuesAndLetsAPlanningEngineerDrag) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    EXPECT_EQ(view.InstDataTable->textMatrix(rowOf(view, "PV_UNITS"), 0), "%");
    EXPECT_EQ(view.InstDataTable->textMatrix(rowOf(view, "XFER_FNCT_CODE"), 0), "Linear");
    // Before the read nothing of the device is known: no row is called different, nor equal.
    for (int32_t row = 1; row < view.HeaderTable->rows(); ++row) {
        EXPECT_FALSE(marked(view, row)) << row;
        // The first column says that no comparison was possible, which the missing picture alone
        // could not tell from equal rows.
        EXPECT_EQ(view.HeaderTable->textMatrix(row, 0), "-/-") << row;
    }
    EXPECT_FALSE(view.IsDragEnabled(DeviceData));
    press(*page, Button::Read);
    EXPECT_TRUE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1602");
    for (const auto which : {Button::OK, Button::Apply, Button::Cancel, Button::Read})
        EXPECT_FALSE(enabled(*page, which));
    settle();
    EXPECT_FALSE(page->buttonBar()->busy());
    EXPECT_EQ(page->buttonBar()->statusText(), "T1612");
    for (int32_t row = 1; row < view.HeaderTable->rows(); ++row) {
        EXPECT_EQ(view.DevDataTable->textMatrix(row, 0), view.InstDataTable->textMatrix(row, 0)) << row;
        EXPECT_FALSE(marked(view, row)) << row;
    }
    EXPECT_TRUE(view.IsDragEnabled(DeviceData));
    EXPECT_TRUE(view.IsDragEnabled(InstanceData));
    EXPECT_TRUE(enabled(*page, Button::Read));

    // Another compare runs already: the read is refused.
    ASSERT_TRUE(engineer.parameters()->UploadForCompare());
    // The refusal comes at once and must not leave the page busy, since no end of a read of its
    // own would follow to clear that state.
    press(*page, Button::Read);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1603");
    EXPECT_FALSE(page->buttonBar()->busy());
    settle();
}

TEST_F(CompControlTest, AFailedReadIsReportedAndAnOperatorCannotDrag) {
    PageSession operatorSession{testenv::folder().path() / "other", "Otto", kOperator, locks};
    operatorSession.connect({});
    const auto page = operatorSession.open<CompControl>(CompControl::kProgId);
    ASSERT_TRUE(page);
    press(*page, Button::Read);
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1612");
    EXPECT_FALSE(page->CompData->IsDragEnabled(DeviceData));
    EXPECT_NE(page->CompData->DevDataTable->textMatrix(1, 0), "-/-");

    // The second read is ended by hand as failed before the loop can finish it, so its real end
    // arrives in settle after the page has stopped waiting.
    press(*page, Button::Read);
    int32_t action = CompControl::kUploadForCompareId;
    bool result = false;
    operatorSession.parameters()->SequenceFinished.raise(action, result);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1812");
    EXPECT_NE(operatorSession.out.str().find("T1812"), std::string::npos) << operatorSession.out.str();
    EXPECT_FALSE(page->buttonBar()->busy());
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1812") << "the read's own end belongs to no read of the page";
}

// Units 57 and 150 both read "%": a cell stands for the code it was shown for, a drag carries that
// code, and two codes of one text differ.
TEST_F(CompControlTest, ACodeTravelsWithItsCellAndTwoCodesOfOneTextDiffer) {
    useParameters({{"U", fdt::fdt_byte, {}, 2}});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    const auto offline = engineer.parameters()->ParameterListManager();
    const auto online = engineer.parameters()->OnlineParameterListManager();
    ASSERT_EQ(tableText(2, 150), "%");
    ASSERT_EQ(tableText(2, 57), "%");
    // Puts one code on each side, shows both and switches the drag on, since this test never reads
    // the device.
    const auto show = [&](int16_t dataSet, int16_t device) {
        offline->SetValueByName("U", com::Variant(dataSet), fdt::fdt_byte);
        online->SetValueByName("U", com::Variant(device), fdt::fdt_byte);
        view.ShowValues(InstanceData, offline);
        view.ShowValues(DeviceData, online);
        view.EnableDrag();
    };
    // -1 stands for a document that is unreadable or does not hold exactly one variable, so a
    // result of 150 also proves that nothing else was carried.
    const auto codeIn = [](const std::string& document) {
        std::shared_ptr<fdt::VariablesDocument> read;
        if (!fdt::VariablesConverter().Read(document, read, nullptr) || !read || read->DtmVariables()->Count() != 1)
            return -1;
        return static_cast<int>(com::CLng(PandevDtm::GetVariableValue(read->DtmVariables()->Item(1))));
    };
    const int32_t row = rowOf(view, "U");
    ASSERT_GT(row, 0);

    show(57, 150);
    EXPECT_TRUE(marked(view, row)) << "57 and 150 are two units";
    drop(*view.DevDataTable, *view.InstDataTable, row, row);
    EXPECT_TRUE(changed(*view.InstDataTable, row));
    // The cell read % before and after the drop. A lookup from the text back to a code could give
    // 57 or 150; getting 150 shows that the code itself was carried.
    EXPECT_EQ(codeIn(view.ChangedCellsDocument(InstanceData, offline)), 150);

    show(150, 7);
    drop(*view.InstDataTable, *view.DevDataTable, row, row);
    EXPECT_EQ(view.DevDataTable->textMatrix(row, 0), "%");
    EXPECT_EQ(codeIn(view.ChangedCellsDocument(DeviceData, online)), 150);

    show(150, 150);
    EXPECT_FALSE(marked(view, row));
}

// Dropping device rows copies only those whose texts differ, in either direction of the selection.
TEST_F(CompControlTest, ADropCopiesTheSelectedRowsThatDiffer) {
    engineer.connect({});
    // Each pass opens a page of its own; Cancel at its end leaves the carried values unapplied, so
    // the same rows differ again in the second pass.
    for (const bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "selected upwards" : "selected downwards");
        const auto page = open(engineer);
        ASSERT_TRUE(page);
        auto& view = *page->CompData;
        press(*page, Button::Read);
        settle();
        // All four now differ from the device. TAG sorts after MESSAGE and so lies outside rows 3
        // to 7: it stays marked but must not be carried.
        for (const char* name : {"DESCRIPTOR", "LONG_TAG", "MESSAGE", "TAG"})
            engineer.set(name, com::Variant("CHANGED"));
        EXPECT_FALSE(enabled(*page, Button::OK));
        // The drop below names rows by number, so these stop the test if the list of compared
        // parameters shifts.
        ASSERT_EQ(rowOf(view, "DESCRIPTOR"), 3);
        ASSERT_EQ(rowOf(view, "MESSAGE"), 7);
        if (upwards)
            drop(*view.DevDataTable, *view.InstDataTable, 7, 3);
        else
            drop(*view.DevDataTable, *view.InstDataTable, 3, 7);
        for (int32_t row = 1; row < view.HeaderTable->rows(); ++row) {
            const std::string name = view.HeaderTable->textMatrix(row, 1);
            const bool carried = name == "DESCRIPTOR" || name == "LONG_TAG" || name == "MESSAGE";
            EXPECT_EQ(changed(*view.InstDataTable, row), carried) << name;
            // A carried row keeps its mark although its two cells now read alike, because the
            // change is not applied yet.
            EXPECT_EQ(marked(view, row), carried || name == "TAG") << name;
            if (carried) {
                EXPECT_EQ(view.InstDataTable->textMatrix(row, 0), view.DevDataTable->textMatrix(row, 0)) << name;
            }
        }
        EXPECT_EQ(view.InstDataTable->textMatrix(rowOf(view, "TAG"), 0), "CHANGED");
        EXPECT_TRUE(enabled(*page, Button::OK));
        EXPECT_TRUE(enabled(*page, Button::Apply));
        EXPECT_EQ(namesIn(view.ChangedCellsDocument(InstanceData, engineer.parameters()->ParameterListManager())),
                  (std::vector<std::string>{"DESCRIPTOR", "LONG_TAG", "MESSAGE"}));
        press(*page, Button::Cancel);
        settle();
    }
}

// Apply writes the device side first and applies the data-set side at once; the device marks
// clear only when the device took the values.
TEST_F(CompControlTest, ApplyWritesTheDeviceSideAndAppliesTheDataSetSide) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    press(*page, Button::Read);
    settle();
    engineer.set("MESSAGE", com::Variant("DATA SET TEXT"));
    engineer.set("TAG", com::Variant("NEWTAG"));
    const int32_t message = rowOf(view, "MESSAGE");
    const int32_t tag = rowOf(view, "TAG");
    // Gives each direction one row: MESSAGE goes from the device to the data set, TAG from the
    // data set to the device.
    drop(*view.DevDataTable, *view.InstDataTable, message, message);
    drop(*view.InstDataTable, *view.DevDataTable, tag, tag);
    ASSERT_TRUE(changed(*view.InstDataTable, message));
    ASSERT_TRUE(changed(*view.DevDataTable, tag));

    press(*page, Button::Apply);
    EXPECT_TRUE(page->applyPending());
    EXPECT_TRUE(page->buttonBar()->busy());
    // No settle has run since the press: the data-set side is finished by the time the click
    // returns.
    EXPECT_EQ(com::CStr(engineer.parameters()->GetParameterValue("MESSAGE").held()), "SIMULATED HART DEVICE");
    // The device's value carried over is one read from the device, never one entered.
    EXPECT_EQ(engineer.parameters()->ParameterListManager()->OriginOf("MESSAGE").kind, PandevDtm::ValueOrigin::Read);
    EXPECT_FALSE(changed(*view.InstDataTable, message));
    EXPECT_TRUE(changed(*view.DevDataTable, tag)) << "not before the device took it";
    EXPECT_FALSE(enabled(*page, Button::Apply)) << "no second write while one runs";
    EXPECT_FALSE(enabled(*page, Button::Cancel));
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1613");
    EXPECT_FALSE(changed(*view.DevDataTable, tag));
    EXPECT_FALSE(marked(view, tag));
    EXPECT_EQ(com::CStr(engineer.parameters()->OnlineParameterListManager()->GetValueByName("TAG")), "NEWTAG");
    EXPECT_FALSE(view.HasPendingChanges());
    EXPECT_FALSE(enabled(*page, Button::OK));

    // A refused write keeps the marks; an end this page did not start only ends the busy state.
    engineer.set("TAG", com::Variant("OTHER"));
    drop(*view.InstDataTable, *view.DevDataTable, tag, tag);
    press(*page, Button::Apply);
    // Ends the page's own write as failed before the loop completes it. The real end that follows
    // in settle must neither change the message nor clear the mark.
    finish(CompControl::kLoadConfigId, false);
    EXPECT_EQ(page->buttonBar()->statusText(), "T1813");
    EXPECT_NE(engineer.out.str().find("T1813"), std::string::npos);
    EXPECT_TRUE(changed(*view.DevDataTable, tag));
    EXPECT_FALSE(page->buttonBar()->busy());
    settle();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1813");
    EXPECT_TRUE(changed(*view.DevDataTable, tag));
}

// A placeholder carried into a number or code parameter stays out of the document and changed;
// OK then keeps the page open instead of dropping the carried values.
TEST_F(CompControlTest, APlaceholderIsNeverStoredAndOKKeepsWhatCouldNotGo) {
    // Sorted by name, A, B and C are rows 1, 2 and 3: a text, a number and a code of table 3.
    useParameters({{"A", fdt::fdt_ascii, "text"}, {"B", fdt::fdt_float, 1.5}, {"C", fdt::fdt_byte, int16_t{1}, 3}});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    view.EnableDrag();
    // The device side still shows placeholders, so this carries -/- onto the 1.5 of B and the 1 of
    // C.
    drop(*view.DevDataTable, *view.InstDataTable, 2, 3);
    ASSERT_TRUE(changed(*view.InstDataTable, 2));
    ASSERT_TRUE(changed(*view.InstDataTable, 3));
    // A placeholder is neither a number nor a code, so the document is empty even though two cells
    // count as changed.
    EXPECT_EQ(view.ChangedCellsDocument(InstanceData, engineer.parameters()->ParameterListManager()), "");
    press(*page, Button::OK);
    EXPECT_TRUE(engineer.frame->Page(engineer.invokeId)) << "OK keeps the page with its marks";
    EXPECT_TRUE(changed(*view.InstDataTable, 2));
    EXPECT_EQ(com::CDbl(engineer.parameters()->GetParameterValue("B").held()), 1.5);
    EXPECT_EQ(com::CLng(engineer.parameters()->GetParameterValue("C").held()), 1);

    // A takes text, so its carried cell does enter the document; B and C are still changed and
    // still left out.
    drop(*view.DevDataTable, *view.InstDataTable, 1, 1);
    EXPECT_EQ(namesIn(view.ChangedCellsDocument(InstanceData, engineer.parameters()->ParameterListManager())),
              std::vector<std::string>{"A"});
}

// A view taller than the screen scrolls as a whole; past the bar's 32767 a unit stands for more
// twips, so the last row can still be brought into view.
TEST_F(CompControlTest, ALongViewScrollsToItsLastRow) {
    std::vector<Param> many;
    for (int i = 0; i < 1000; ++i)
        many.emplace_back("P" + std::to_string(1000 + i));
    useParameters(many);
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    EXPECT_EQ(page->height(), ui::Screen::Height());
    ASSERT_TRUE(view.VScroll->visible());
    const float visible = view.height() - (view.HScroll->visible() ? view.HScroll->height() : 0);
    const float bottom = view.HeaderTable->top() + view.HeaderTable->height();
    // Without this the bar could move one twip per unit and the test would miss the scaled case.
    ASSERT_GT(bottom - visible, 32767);
    ui::UserInput::scroll(*view.VScroll, view.VScroll->max());
    const float scrolled = view.HeaderTable->top() + view.HeaderTable->height();
    // Two bounds on one position: the last row has to come into view, and it has to end less than
    // 350 twips above the foot.
    EXPECT_LE(scrolled, visible);
    EXPECT_GT(scrolled, visible - 350) << "the last row ends at the foot of the view";
    // The three grids have to move together, or names and values would no longer stand in line.
    EXPECT_EQ(view.InstDataTable->top(), view.HeaderTable->top());
    EXPECT_EQ(view.DevDataTable->top(), view.HeaderTable->top());
    ui::UserInput::scroll(*view.VScroll, 0);
    EXPECT_EQ(view.HeaderTable->top(), view.BarThickness());
}

// Before the device is read nothing can be dragged: the value grids say why.
TEST_F(CompControlTest, NoDragBeforeTheDeviceIsRead) {
    useParameters({{"A", fdt::fdt_ascii, "text"}});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    auto& view = *page->CompData;
    EXPECT_EQ(view.DevDataTable->mousePointer(), ui::FlexGrid::kPointerNoDrop);
    // The drop is tried all the same: the grid must refuse it, explain itself in the tool tip and
    // leave the data set's text as it was.
    drop(*view.DevDataTable, *view.InstDataTable, 1, 1);
    EXPECT_EQ(view.DevDataTable->toolTipText(), "T1821");
    EXPECT_EQ(view.InstDataTable->textMatrix(1, 0), "text");
    EXPECT_FALSE(view.HasPendingChanges());
}

// Under a safety module with the HART read-only mode on, nothing carried may reach the device:
// Apply and OK stay off whatever turns them on elsewhere.
TEST_F(CompControlTest, TheReadOnlyModeUnderASafetyModuleKeepsApplyAndOKOff) {
    // Declared before the scope that points at it, so that the folder outlives that scope: locals
    // are destroyed in reverse order.
    const os::testing::TempFolder entries;
    const os::testing::EnvironmentScope entriesPath("ServiceEntriesPath", entries.path().string());
    entries.write(fs::path("Kestrin DTM") / "ServiceEntries" / "ServiceEntries.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                  "<CommonEntries Key=\"SafetyModules\" Value=\"Kestrin DTMs\"/>\r\n</ServiceEntriesList>\r\n");
    testenv::loop().sleep(1001);
    std::ostringstream out;
    const auto host = std::make_shared<TopologyFrame>(testenv::folder().path() / "tree",
                                                      frame::UserInformation{kPlanningEngineer, "Ann", "Plant"}, out);
    host->OpenDtm(PandevDtm::Main::ProgId, "MUX-1");
    host->OpenDtm(PandevDtm::Main::ProgId, kTag);
    // Writes a list with MUX-1 as the one parent into the frame's answer; this has to happen
    // before the manager is asked about its parent below.
    auto parents = std::make_shared<fdt::SystemTagList>();
    auto parent = std::make_shared<fdt::SystemTag>();
    parent->setSystemTag("MUX-1");
    parents->SystemTags()->Add(parent);
    ASSERT_TRUE(fdt::TopologyConverter().Write(parents, host->parentNodes));
    const auto dtm = std::dynamic_pointer_cast<PandevDtm::Main>(host->Dtm(kTag));
    const auto manager = std::dynamic_pointer_cast<PandevDtm::ParameterManager>(dtm->DtmKernel()->ParameterManager());
    manager->ParameterListManager()->SetValueByName("HART_READ_ONLY_MODE", int16_t{1}, fdt::fdt_byte);
    // Both conditions must hold before the page opens, or buttons that are off would prove nothing
    // about the read-only mode.
    ASSERT_TRUE(manager->IsSILMode());
    ASSERT_TRUE(manager->IsParentQX512()) << out.str();
    // A value of the data set to carry onto the device side, which holds none.
    manager->ParameterListManager()->SetValueByName("DAMP_VALUE", 2.5f, fdt::fdt_float);

    const auto page = std::dynamic_pointer_cast<CompControl>(host->Page(host->OpenPageAs(kTag, CompControl::kProgId)));
    ASSERT_TRUE(page) << out.str();
    // Reads the buttons afresh at each call and wants both off, so it can be repeated after the
    // events that might turn one on.
    const auto off = [&] { return !enabled(*page, Button::Apply) && !enabled(*page, Button::OK); };
    EXPECT_TRUE(off());
    auto& view = *page->CompData;
    view.EnableDrag();
    drop(*view.InstDataTable, *view.DevDataTable, 1, 1);
    // A pending change is what turns OK and Apply on in the drop test above, so the check after
    // this one means something.
    ASSERT_TRUE(view.HasPendingChanges());
    EXPECT_TRUE(off()) << "after a drop";
    int32_t action = 1900;
    bool result = true;
    manager->SequenceFinished.raise(action, result);
    EXPECT_TRUE(off()) << "after the end of an online action";
    // PageBase answers this event by asking for the lock and enabling Apply for an admitted user,
    // so here the page has to hold it back.
    dtm->DtmKernel()->UnlockDataSet.raise("user2");
    EXPECT_TRUE(off()) << "after the lock came back";
    host->CloseDtm(kTag, false);
    host->CloseDtm("MUX-1", false);
}

TEST_F(CompControlTest, RestoreDataAndTheLockOfAnotherUser) {
    engineer.connect({});
    const auto page = open(engineer);
    ASSERT_TRUE(page);
    // Raised directly, without a restore having run; the status line changes at once while the
    // device cells keep their placeholder.
    engineer.parameters()->RestoreData.raise();
    EXPECT_EQ(page->buttonBar()->statusText(), "T1603");
    EXPECT_EQ(page->CompData->DevDataTable->textMatrix(1, 0), "-/-") << "the device side is not read yet";
    // The event alone stands in for a second user. PageBase's handler puts text 1311, a blank and
    // the name on the status line, sets the lock flag and disables Apply.
    engineer.kernel()->LockDataSet.raise("user2");
    EXPECT_EQ(page->buttonBar()->statusText(), "T1311 user2");
    EXPECT_TRUE(page->dataSetIsLocked());
    EXPECT_FALSE(enabled(*page, Button::Apply));
}

} // namespace
} // namespace PandevControls::testing
