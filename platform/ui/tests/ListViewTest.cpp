// The list view in report view: columns, rows and their sub-items, selection and its events,
// and the text sort.
#include "ui/ListView.h"

#include "ui/ControlTreeText.h"
#include "ui/Errors.h"
#include "ui/UserControl.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// Renders each row as index, text and first sub-item, so that one comparison covers order,
// renumbering and contents together. A row without sub-items ends in a blank, as in "4 Beta ",
// because reading past the last sub-item gives empty text.
std::vector<std::string> rowsOf(const ListView& view) {
    std::vector<std::string> rows;
    for (const auto item : *view.ListItems())
        rows.push_back(std::to_string(item->index()) + " " + item->text() + " " + item->subItem(1));
    return rows;
}

TEST(ListViewTest, ColumnsAndRowsReadBackAsTheyWereWritten) {
    // As the about page fills its product list.
    auto view = std::make_shared<ListView>();
    view->setView(ListView::kReportView);
    auto& columns = *view->ColumnHeaders();
    columns.Clear();
    // Index 0 appends: "Name" becomes column 1 and "Version" column 2, and positions count from 1.
    columns.Add(0, "", "Name", 100);
    columns.Add(0, "", "Version", 100);
    auto row = view->ListItems()->Add(0, "", "FDT");
    row->setSubItem(1, "1.2");
    columns.Item(1)->setWidth(200);
    // Reaches the second column the late-bound way, with its index in a vector of variants; the
    // value put by name must be the one that width() reads.
    std::vector<com::Variant> second = {2};
    columns.itemOf(2)->invokePut("Width", 1000);

    EXPECT_EQ(columns.Item(1)->text(), "Name");
    EXPECT_EQ(columns.Item(1)->width(), 200);
    EXPECT_EQ(columns.Item(2)->width(), 1000);
    // A column's left edge follows from the widths before it, so widening the first to 200 moves
    // the second to 200.
    EXPECT_EQ(columns.Item(2)->left(), 200);
    std::vector<com::Variant> one = {1};
    EXPECT_EQ(view->ListItems()->Item(1)->invoke("SubItems", one).toString(), "1.2");
    EXPECT_EQ(rowsOf(*view), std::vector<std::string>{"1 FDT 1.2"});

    // Sub-items beyond the last are added empty; their colour and tool tip are their own.
    row->setSubItem(3, "x");
    EXPECT_EQ(row->ListSubItems()->Count(), 3);
    EXPECT_EQ(row->subItem(2), "");
    row->ListSubItems()->Item(3)->setForeColor(0xFF);
    row->ListSubItems()->Item(3)->setToolTipText("changed");
    EXPECT_EQ(row->ListSubItems()->Item(3)->foreColor(), 0xFF);
    EXPECT_EQ(row->ListSubItems()->Item(1)->foreColor(), kColorWindowText);
    // Reading is lenient above the range and strict below it: sub-item 9 of three reads as empty,
    // while sub-item 0 raises an error.
    EXPECT_EQ(row->subItem(9), "");

    EXPECT_EQ(errorOf([&] { row->subItem(0); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { columns.Add(0, "", "Bad", -1); }), com::err::InvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { view->ListItems()->Item(2); }), err::IndexOutOfBounds);
    // A string looks a row up by key, not by text. This row was added with an empty key, so "FDT"
    // finds nothing although it is the row's text.
    EXPECT_EQ(errorOf([&] { view->ListItems()->Item("FDT"); }), err::ElementNotFound);
    EXPECT_EQ(errorOf([&] { view->setView(4); }), com::err::InvalidPropertyValue);
}

TEST(ListViewTest, ASelectionFromCodeRaisesNothingAndAUsersClickRaisesItemClick) {
    auto page = std::make_shared<UserControl>();
    auto view = page->add<ListView>("lvComponentView");
    auto& items = *view->ListItems();
    const auto first = items.Add(0, "a", "Alpha");
    const auto second = items.Add(0, "b", "Beta");
    view->ColumnHeaders()->Add(0, "name", "Name");
    std::vector<std::string> log;
    // Both handlers write to one log, so the final comparison also checks the order in which the
    // events came.
    auto onItem = view->ItemClick.connect([&](std::shared_ptr<ListItem> item) { log.push_back("item " + item->key()); });
    auto onColumn = view->ColumnClick.connect(
        [&](std::shared_ptr<ColumnHeader> column) { log.push_back("column " + column->key()); });

    view->setSelectedItem(second);
    EXPECT_TRUE(log.empty());
    // The click names its row by position and moves the selection from the second row to the
    // first, which shows that the event comes along with a changed selection.
    EXPECT_TRUE(view->clickItem(1));
    EXPECT_EQ(view->selectedItem(), first);
    EXPECT_TRUE(view->clickColumn(1));
    EXPECT_EQ(log, (std::vector<std::string>{"item a", "column name"}));

    items.Remove("a"); // the selected row goes, and with it the selection
    EXPECT_EQ(view->selectedItem(), nullptr);
    // Removing a row renumbers those after it. The removed row lives on through the test's own
    // pointer, but its index falls to 0 and it can no longer be selected; a null selection is
    // still accepted.
    EXPECT_EQ(second->index(), 1);
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(errorOf([&] { view->setSelectedItem(first); }), com::err::InvalidPropertyValue);
    view->setSelectedItem(nullptr);

    // Only the page is disabled, not the view, yet the click is refused and the log keeps its two
    // entries.
    page->setEnabled(false);
    EXPECT_FALSE(view->clickItem(1));
    EXPECT_EQ(log.size(), 2u);
}

TEST(ListViewTest, ASortedListKeepsItsRowsInTextOrderOfTheSortColumn) {
    auto view = std::make_shared<ListView>();
    auto& items = *view->ListItems();
    // The second column runs against the first: by text the order is Alpha, beta, gamma, by number
    // it is gamma, beta, Alpha. A sort on the wrong column therefore shows.
    const char* rows[][2] = {{"beta", "2"}, {"Alpha", "3"}, {"gamma", "1"}};
    for (const auto& row : rows)
        items.Add(0, "", row[0])->setSubItem(1, row[1]);

    view->setSorted(true);
    EXPECT_EQ(rowsOf(*view), (std::vector<std::string>{"1 Alpha 3", "2 beta 2", "3 gamma 1"}));
    items.Add(1, "", "Beta"); // goes to its place, after the equal one
    // The requested index 1 gives way to the sort. "Beta" equals "beta" when case is ignored and
    // lands behind it at 3, pushing gamma to 4.
    EXPECT_EQ(items.Item(3)->text(), "Beta");
    // Key 1 means the first sub-item. Descending gives 3, 2, 1 and then the empty text of "Beta",
    // and the rows move without the sort being switched on again.
    view->invokePut("SortKey", 1);
    view->setSortOrder(ListItemCollection::kDescending);
    EXPECT_EQ(rowsOf(*view), (std::vector<std::string>{"1 Alpha 3", "2 beta 2", "3 gamma 1", "4 Beta "}));
    EXPECT_EQ(errorOf([&] { view->setSortOrder(2); }), com::err::InvalidPropertyValue);

    // With sorting off an index counts again, so "zeta" stays at the front where it was put.
    view->setSorted(false);
    items.Add(1, "", "zeta");
    EXPECT_EQ(items.Item(1)->text(), "zeta");
}

// The tree text lists the rows under the view, a column each.
TEST(ListViewTest, TheTreeTextShowsEveryRowWithItsColumns) {
    const auto page = std::make_shared<UserControl>();
    auto view = page->add<ListView>("lvComponentView");
    view->ColumnHeaders()->Add(0, "", "Name");
    view->ColumnHeaders()->Add(0, "", "Version");
    view->ListItems()->Add(0, "", "Pandev")->setSubItem(1, "5.2.1");
    view->ListItems()->Add(0, "", "FDT");
    // The cells follow the columns, not the sub-items: "FDT" has no sub-item and still prints an
    // empty second cell.
    EXPECT_EQ(ControlTreeText(*page), "UserControl 0x0\n  ListView lvComponentView rows=2\n    | Pandev | 5.2.1 |\n"
                                      "    | FDT |  |\n");
}

TEST(ListViewTest, HitTestFindsTheShownRowUnderAPointAndEnsureVisibleScrollsToARow) {
    const auto page = std::make_shared<UserControl>();
    auto view = page->add<ListView>("Commands");
    view->setView(ListView::kReportView);
    // Every height and point below is a multiple of the row height, so the test doesn't depend on
    // its actual value.
    const float row = view->rowHeight();
    // A heading and four rows fit.
    view->Move(0, 0, 2000, row * 5 + 10);
    view->ColumnHeaders()->Add(0, "", "No");
    for (int i = 1; i <= 10; ++i)
        view->ListItems()->Add(0, "CL " + std::to_string(i), std::to_string(i));

    // The heading takes the first row height, so row n begins at n times that height while nothing
    // is scrolled. The cases are a point in the heading, one just inside the first and the fourth
    // row, and one below the view's lower edge.
    struct Case {
        float y;
        const char* text; // nothing: ""
    };
    const auto textAt = [&](float x, float y) {
        const auto item = view->HitTest(x, y);
        return item ? item->text() : std::string();
    };
    for (const auto& c : {Case{row / 2, ""}, Case{row + 1, "1"}, Case{row * 4 + 1, "4"}, Case{row * 5 + 20, ""}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(textAt(100, c.y), c.text);
    }
    // The view is 2000 wide, so a point at 2100 misses the row although its height fits.
    EXPECT_EQ(textAt(2100, row + 1), "");

    // Down to row 9: it becomes the last shown; back up to row 2: the first shown.
    view->EnsureVisible(*view->ListItems()->Item(9));
    // Four rows fit, so row 9 is the last one shown when the top is 9 - 4 + 1 = 6.
    EXPECT_EQ(view->topIndex(), 6);
    EXPECT_EQ(textAt(100, row + 1), "6");
    EXPECT_NE(ControlTreeText(*page).find("rows=10 top=6\n"), std::string::npos);
    view->EnsureVisible(*view->ListItems()->Item(7));
    // Row 7 already lies within the shown rows 6 to 9, so nothing scrolls.
    EXPECT_EQ(view->topIndex(), 6);
    view->EnsureVisible(*view->ListItems()->Item(2));
    EXPECT_EQ(view->topIndex(), 2);
    // This point lies in the second shown row. With row 2 on top that is row 3, and the call by
    // name must find the same object.
    std::vector<com::Variant> point = {100.0f, row * 2 + 1};
    EXPECT_EQ(view->invoke("HitTest", point).object(), view->ListItems()->Item(3));
    // An item that belongs to no list can't be scrolled to and raises an error.
    const auto other = std::make_shared<ListItem>("x");
    EXPECT_EQ(errorOf([&] { view->EnsureVisible(*other); }), com::err::InvalidPropertyValue);
}

TEST(ListViewTest, ALabelEditRefusedBeforeItBeginsLeavesTheRowAsItWas) {
    const auto page = std::make_shared<UserControl>();
    auto view = page->add<ListView>("Properties");
    view->ListItems()->Add(0, "", "Name");
    // The handler copies this flag into the event's cancel argument: any value but 0 refuses the
    // edit.
    int16_t refuse = 1;
    std::string after;
    auto before = view->BeforeLabelEdit.connect([&](int16_t& cancel) { cancel = refuse; });
    auto edited = view->AfterLabelEdit.connect([&](int16_t&, std::string& text) { after = text; });

    // A refused edit returns false, keeps the old text and never reaches AfterLabelEdit, which is
    // why the captured text is still empty.
    EXPECT_FALSE(view->editLabel(1, "Other"));
    EXPECT_EQ(view->ListItems()->Item(1)->text(), "Name");
    EXPECT_EQ(after, "");
    refuse = 0;
    EXPECT_TRUE(view->editLabel(1, "Other"));
    EXPECT_EQ(after, "Other");
    EXPECT_EQ(view->ListItems()->Item(1)->text(), "Other");
}

TEST(ListViewTest, AHeaderAddedForASortAndRemovedAgainLeavesTheColumnsAsBefore) {
    // A hidden fourth column carries padded numbers to sort by, then goes.
    const auto page = std::make_shared<UserControl>();
    auto view = page->add<ListView>("Commands");
    auto& columns = *view->ColumnHeaders();
    for (const char* text : {"No", "", ""})
        columns.Add(0, "", text);
    for (const char* number : {"100", "2", "10"})
        view->ListItems()->Add(0, "", number)->setSubItem(1, "(0)");
    // A width of 0 hides the column and is still valid; only a negative width is refused.
    columns.Add(0, "", "Dummy", 0);
    // Padding to 20 characters makes text order equal number order: 19 blanks before "2", 18
    // before "10", 17 before "100". Unpadded, the order would be 10, 100, 2. The subtraction needs
    // texts of at most 20 characters.
    for (const auto& item : *view->ListItems())
        item->setSubItem(3, std::string(20 - item->text().size(), ' ') + item->text());
    // Sub-item 3 belongs to column 4, since column 1 shows the row's own text.
    view->setSortKey(3);
    view->setSorted(true);
    // The column goes while the list is still sorted by it, and the sort is switched off only
    // afterwards. Neither step may disturb the order reached.
    columns.Remove(4);
    view->setSorted(false);

    EXPECT_EQ(columns.Count(), 3);
    // The rows stay in number order after the sort has ended. The padded texts have no column any
    // more and don't appear; the empty third cell is the untouched sub-item 2.
    EXPECT_EQ(ControlTreeText(*page), "UserControl 0x0\n  ListView Commands rows=3\n    | 2 | (0) |  |\n"
                                      "    | 10 | (0) |  |\n    | 100 | (0) |  |\n");
}

} // namespace
} // namespace ui
