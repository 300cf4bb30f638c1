#include "ui/ListView.h"

#include "ui/Colors.h"
#include "ui/Metrics.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kSource = "ListView";
constexpr Control::Traits kTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

ListView::ListView()
    : Control(kTraits), m_columns(std::make_shared<ColumnHeaderCollection>()),
      m_items(std::make_shared<ListItemCollection>()) {}

std::string ListView::typeName() const { return "ListView"; }

void ListView::setView(int16_t view) {
    if (view < 0 || view > kReportView)
        com::raise(com::err::InvalidPropertyValue, kSource);
    m_view = view;
}

std::shared_ptr<ListItem> ListView::selectedItem() const {
    auto item = m_selected.lock();
    return item && m_items->contains(*item) ? item : nullptr;
}

void ListView::setSelectedItem(const std::shared_ptr<ListItem>& item) {
    if (item && !m_items->contains(*item))
        com::raise(com::err::InvalidPropertyValue, kSource, "The row is no row of this list");
    m_selected = item;
}

bool ListView::clickItem(long index) {
    const auto item = m_items->Item(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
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
        com::raise(com::err::InvalidPropertyValue, kSource, "The row is no row of this list");
    return static_cast<float>(item.index()) * kItemHeight;
}

bool ListView::scrollHorizontally(int32_t pixels) {
    if (!reachable())
        return false;
    float columns = 0;
    for (const auto& column : *m_columns)
        columns += column->width();
    const auto widest = static_cast<int32_t>(std::max(0.0f, (columns - width()) / Metrics::kTwipsPerPixel));
    m_horizontalScroll = std::clamp(pixels, 0, widest);
    return true;
}

void ListView::writeTreeValue(std::string& out) const {
    out += " rows=" + std::to_string(m_items->Count());
    if (const auto item = selectedItem()) {
        out += " selected=";
        appendQuoted(out, item->text());
    }
    if (m_horizontalScroll != 0)
        out += " hscroll=" + std::to_string(m_horizontalScroll);
}

void ListView::writeTreeRows(std::string& out, std::string_view indent) const {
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
    return detail::classTable<ListView>(kTraits.members, [](auto& t) {
        t.property("ColumnHeaders", [](ListView& v) { return com::Variant(v.ColumnHeaders()); });
        t.property("ListItems", [](ListView& v) { return com::Variant(v.ListItems()); });
        detail::property<&ListView::view, &ListView::setView>(t, "View");
        detail::property<&ListView::selectedItem, &ListView::setSelectedItem>(t, "SelectedItem");
        detail::property<&ListView::sorted, &ListView::setSorted>(t, "Sorted");
        detail::property<&ListView::sortKey, &ListView::setSortKey>(t, "SortKey");
        detail::property<&ListView::sortOrder, &ListView::setSortOrder>(t, "SortOrder");
    });
}

} // namespace ui
