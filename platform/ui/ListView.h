#pragma once
// A list of rows with columns (report view): ColumnHeaders and ListItems, both 1-based, and the
// selected row. Selecting a row from code raises nothing; a user's click on a row selects it and
// raises ItemClick, a click on a column heading raises ColumnClick (sorting is the page's own).
// Sorted, SortKey and SortOrder are those of the ListItems. In report view the rows lie one line
// of the list's font (and two pixels) high below a heading of the same height, from the first
// shown row on; EnsureVisible scrolls a row into the rows the height shows. Label edits by the user
// are asked first through BeforeLabelEdit. A press of the left button on a row selects it; in
// automatic drag mode a move with the button held then starts an OLE drag.

#include "ui/ColumnHeaderCollection.h"
#include "ui/Control.h"
#include "ui/ListItemCollection.h"
#include "ui/OleDragSource.h"
#include "ui/OleDropTarget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class ListView : public Control, public OleDropTarget, public OleDragSource {
public:
    static constexpr int16_t kReportView = 3;

    ListView();
    std::string typeName() const override;

    const std::shared_ptr<ColumnHeaderCollection>& ColumnHeaders() const { return m_columns; }
    const std::shared_ptr<ListItemCollection>& ListItems() const { return m_items; }

    // 0 icons, 1 small icons, 2 list, 3 report; others raise 380. Every view keeps the same rows.
    int16_t view() const { return m_view; }
    void setView(int16_t view);
    // Nothing when no row of the list is selected.
    std::shared_ptr<ListItem> selectedItem() const;
    // A row of this list, or nothing to select none; a row of another list raises 380.
    void setSelectedItem(const std::shared_ptr<ListItem>& item);

    bool sorted() const { return m_items->sorted(); }
    void setSorted(bool sorted) { m_items->setSorted(sorted); }
    int16_t sortKey() const { return m_items->sortKey(); }
    void setSortKey(int16_t key) { m_items->setSortKey(key); }
    int16_t sortOrder() const { return m_items->sortOrder(); }
    void setSortOrder(int16_t order) { m_items->setSortOrder(order); }

    // The row under a point in twips of the list; nothing outside the shown rows.
    std::shared_ptr<ListItem> HitTest(float x, float y) const;
    // Scrolls the list so that the row (of this list; else 380) is among the shown rows.
    void EnsureVisible(const ListItem& item);
    // The position of the first shown row: 1 until the list scrolls.
    long topIndex() const;
    // Twips of one row, and of the heading in report view.
    float rowHeight() const;

    // A user's click on the row at the position (35600 outside the rows): selects it, then ItemClick.
    bool clickItem(long index);
    // A user's click on the heading of the column at the position (35600 outside): ColumnClick.
    bool clickColumn(long index);

    // A user's edit of the label (the text) of the row at the position (35600 outside the rows):
    // BeforeLabelEdit may refuse it; then AfterLabelEdit (Cancel, NewString) may refuse or change
    // the text. Whether the row took a text.
    bool editLabel(long index, std::string text);

    com::Event<int16_t&> BeforeLabelEdit;             // Cancel
    com::Event<int16_t&, std::string&> AfterLabelEdit; // Cancel, NewString
    com::Event<std::shared_ptr<ListItem>> ItemClick;
    com::Event<std::shared_ptr<ColumnHeader>> ColumnClick;

    // The top of a row of this list (380 for another) relative to the client area, in twips: below
    // the heading in report view, counted from the first shown row (rows scrolled away lie above).
    float itemTop(const ListItem& item) const;
    float itemHeight() const { return rowHeight(); }
    // The horizontal scroll position in pixels (the window's SB_HORZ position): 0 until a user
    // scrolls; at most the pixels by which the columns are wider than the list.
    int32_t horizontalScrollPosition() const { return m_horizontalScroll; }
    // A user's drag of the horizontal scroll box to a position in pixels, kept within the range.
    bool scrollHorizontally(int32_t pixels);

protected:
    const com::DispatchTable& dispatchTable() const override;
    // The count of rows and the selected row's text.
    void writeTreeValue(std::string& out) const override;
    // One line a row: "| text | sub-item | ... |", as many columns as the headers.
    void writeTreeRows(std::string& out, std::string_view indent) const override;
    void mousePressedByUser(int16_t button, int16_t shift, float x, float y) override;
    void mouseMovedByUser(int16_t button, int16_t shift, float x, float y) override;
    void mouseReleasedByUser(int16_t button, int16_t shift, float x, float y) override;

private:
    std::shared_ptr<ColumnHeaderCollection> m_columns;
    std::shared_ptr<ListItemCollection> m_items;
    // How many rows the height shows below the heading, at least one.
    long shownRows() const;

    int16_t m_view = 0;
    std::weak_ptr<ListItem> m_selected;
    long m_topIndex = 1;
    int32_t m_horizontalScroll = 0;
};

} // namespace ui
