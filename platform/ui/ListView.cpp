/*
 * Runs a list view on top of its column and row collections, covering selection, scrolling, hit
 * testing and the actions of a user. Vertical geometry rests on rowHeight and topIndex, which
 * HitTest, EnsureVisible and itemTop share, so a point and a row's top stay consistent. User
 * actions look up their target first, then ask whether the list can be reached, and only then
 * change state and raise events. The selection is a weak reference that is checked against the
 * rows whenever it is read.
 */
#include "ui/ListView.h"

#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Metrics.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kListViewSource = "ListView";
constexpr Control::Traits kListViewTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

ListView::ListView()
    : Control(kListViewTraits), m_columns(std::make_shared<ColumnHeaderCollection>()),
      m_items(std::make_shared<ListItemCollection>()) {}

std::string ListView::typeName() const { return "ListView"; }

void ListView::setView(int16_t view) {
    if (view < 0 || view > kReportView)
        com::raise(com::err::InvalidPropertyValue, kListViewSource);
    m_view = view;
}

std::shared_ptr<ListItem> ListView::selectedItem() const {
    auto item = m_selected.lock();
    // A removed row may still be alive because someone else holds it, so being alive is not
    // enough: it must also still be in this list.
    return item && m_items->contains(*item) ? item : nullptr;
}

void ListView::setSelectedItem(const std::shared_ptr<ListItem>& item) {
    if (item && !m_items->contains(*item))
        com::raise(com::err::InvalidPropertyValue, kListViewSource, "The row is no row of this list");
    // Nothing clears the weak reference and so selects none.
    m_selected = item;
}

float ListView::rowHeight() const {
    // A line of the list's font with two pixels above and below it (255 twips at 8.25 pt).
    return Metrics::textHeight("", font()->size()) + 4 * Metrics::kTwipsPerPixel;
}

long ListView::shownRows() const {
    const float heading = m_view == kReportView ? rowHeight() : 0;
    // Only whole rows count: a height of 2000 twips with rows of 255 leaves 1745 below the
    // heading, which is 6 rows. The minimum of one keeps the scrolling arithmetic valid for a list
    // too low for a row.
    return std::max(1L, static_cast<long>((height() - heading) / rowHeight()));
}

// Clamped at each reading because rows may have been removed since the list scrolled: a stored 8
// with 5 rows left gives 5. An empty list gives 1.
long ListView::topIndex() const { return std::clamp(m_topIndex, 1L, std::max(1L, m_items->Count())); }

std::shared_ptr<ListItem> ListView::HitTest(float x, float y) const {
    const float heading = m_view == kReportView ? rowHeight() : 0;
    if (x < 0 || x > width() || y < heading || y > height())
        return nullptr;
    // With rows of 255 twips in report view and 3 as the top row, y = 600 lies 345 below the
    // heading, one full row down, so row 4 is hit. Space below the last row gives nothing.
    const long index = topIndex() + static_cast<long>((y - heading) / rowHeight());
    return index <= m_items->Count() ? m_items->Item(index) : nullptr;
}

void ListView::EnsureVisible(const ListItem& item) {
    if (!m_items->contains(item))
        com::raise(com::err::InvalidPropertyValue, kListViewSource, "The row is no row of this list");
    const long top = topIndex();
    // Scrolls no further than needed: a row above becomes the first shown, a row below the last.
    // With top 1 and 5 shown rows, row 8 makes the top 4, and rows 4 to 8 show. A row already
    // shown changes nothing.
    if (item.index() < top)
        m_topIndex = item.index();
    else if (item.index() >= top + shownRows())
        m_topIndex = item.index() - shownRows() + 1;
}

bool ListView::editLabel(long index, std::string text) {
    // Holds the row for the whole edit, so it stays alive even if an event handler removes it from
    // the list.
    const auto item = m_items->Item(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    int16_t cancel = 0;
    BeforeLabelEdit.raise(cancel);
    if (cancel != 0)
        return false;
    // Cancel is still 0 here, as a refusal has returned already. The text is passed by reference,
    // so a handler's change is what the row receives below.
    AfterLabelEdit.raise(cancel, text);
    if (cancel != 0)
        return false;
    item->setText(std::move(text));
    return true;
}

void ListView::mousePressedByUser(int16_t button, int16_t, float x, float y) {
    const auto item = HitTest(x, y);
    // Other buttons and presses beside the rows leave the selection as it is. ItemClick is not
    // raised here but in clickItem.
    if (item && button == UserInput::kLeftButton)
        m_selected = item;
    pressedForAutomaticDrag(button, item != nullptr);
}

void ListView::mouseMovedByUser(int16_t button, int16_t, float, float) { movedForAutomaticDrag(button); }

void ListView::mouseReleasedByUser(int16_t, int16_t, float, float) { releasedForAutomaticDrag(); }

bool ListView::clickItem(long index) {
    const auto item = m_items->Item(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    // Selected before the event, so a handler that reads SelectedItem finds the clicked row.
    m_selected = item;
    ItemClick.raise(item);
    return true;
}

bool ListView::clickColumn(long index) {
    const auto column = m_columns->Item(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    ColumnClick.raise(column);
    return true;
}

float ListView::itemTop(const ListItem& item) const {
    if (!m_items->contains(item))
        com::raise(com::err::InvalidPropertyValue, kListViewSource, "The row is no row of this list");
    const float heading = m_view == kReportView ? rowHeight() : 0;
    // Rows scrolled away get a smaller or negative top: with top row 4 and rows of 255 twips, row
    // 2 in report view is at 255 - 510 = -255.
    return heading + static_cast<float>(item.index() - topIndex()) * rowHeight();
}

bool ListView::scrollHorizontally(int32_t pixels) {
    // Asks only for reachability, without the focus that the clicks and label edits ask for.
    if (!reachable())
        return false;
    float columns = 0;
    for (const auto& column : *m_columns)
        columns += column->width();
    // Columns of 6000 twips in a list 4500 wide overhang by 1500, or 100 pixels at 15 twips each.
    // If the columns fit, the range is 0 to 0 and any position becomes 0.
    const auto widest = static_cast<int32_t>(std::max(0.0f, (columns - width()) / Metrics::kTwipsPerPixel));
    m_horizontalScroll = std::clamp(pixels, 0, widest);
    return true;
}

void ListView::writeTreeValue(std::string& out) const {
    out += " rows=" + std::to_string(m_items->Count());
    // The scroll positions are written only when they differ from their starting values.
    if (topIndex() > 1)
        out += " top=" + std::to_string(topIndex());
    if (const auto item = selectedItem()) {
        out += " selected=";
        appendQuoted(out, item->text());
    }
    if (m_horizontalScroll != 0)
        out += " hscroll=" + std::to_string(m_horizontalScroll);
}

void ListView::writeTreeRows(std::string& out, std::string_view indent) const {
    // Column 0 is the row's own text, written even without headers. Three headers give the text
    // and sub-items 1 and 2; a missing sub-item leaves an empty cell.
    const long columns = std::max(1L, m_columns->Count());
    for (const auto& item : *m_items) {
        out += indent;
        out += "| ";
        appendEscaped(out, item->text());
        out += " |";
        for (long column = 1; column < columns; ++column) {
            out += ' ';
            appendEscaped(out, item->subItem(column));
            out += " |";
        }
        out += '\n';
    }
}

const com::DispatchTable& ListView::dispatchTable() const {
    return detail::classTable<ListView>(kListViewTraits.members, [](auto& t) {
        t.property("ColumnHeaders", [](ListView& v) { return com::Variant(v.ColumnHeaders()); });
        t.property("ListItems", [](ListView& v) { return com::Variant(v.ListItems()); });
        detail::property<&ListView::view, &ListView::setView>(t, "View");
        detail::property<&ListView::selectedItem, &ListView::setSelectedItem>(t, "SelectedItem");
        detail::property<&ListView::sorted, &ListView::setSorted>(t, "Sorted");
        detail::property<&ListView::sortKey, &ListView::setSortKey>(t, "SortKey");
        detail::property<&ListView::sortOrder, &ListView::setSortOrder>(t, "SortOrder");
        t.method("HitTest", [](ListView& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 2, 2);
            return com::Variant(v.HitTest(com::CSng(args[0]), com::CSng(args[1])));
        });
    });
}

} // namespace ui
