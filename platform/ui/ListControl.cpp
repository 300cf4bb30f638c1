/*
 * Keeps a list's entries in one vector beside two positions into it, the selected one and the
 * newest one, and offers them to scripts by name. Insertions, removals and sorting adjust the
 * selected position so that it stays -1 or a valid index, which selectedText relies on when it
 * indexes the vector. Positions are checked before anything changes, so a raised error leaves the
 * list as it was. The selectionChanged hook runs once the members hold their new values, and
 * setListIndex alone follows it with Click.
 */
#include "ui/ListControl.h"

#include "ui/Errors.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

constexpr const char* kListControlSource = "ListControl";

} // namespace

void ListControl::AddItem(std::string item, std::optional<int32_t> index) {
    if (index && (*index < 0 || *index > listCount()))
        com::raise(com::err::InvalidProcedureCall, kListControlSource);
    // A given position wins even when the list is sorted; the search below runs only without one.
    auto at = index.value_or(listCount());
    // The upper bound puts a text after its equals: adding "b" to "a", "b", "b", "c" gives
    // position 3. Texts compare by character value, so "Z" comes before "a".
    if (!index && m_sorted)
        at = static_cast<int32_t>(
            std::upper_bound(m_items.begin(), m_items.end(), item,
                             [](const std::string& text, const Entry& entry) { return text < entry.text; }) -
            m_items.begin());
    m_items.insert(m_items.begin() + at, Entry{std::move(item)});
    m_newIndex = at;
    // The selected item has moved down when the new one went in at or before it: with 2 selected,
    // an insertion at 2 makes it 3. Without a selection -1 is below any position, so nothing
    // changes. The same item stays selected, hence no hook.
    if (m_listIndex >= at)
        ++m_listIndex;
}

void ListControl::RemoveItem(int32_t index) {
    if (index < 0 || index >= listCount())
        com::raise(com::err::InvalidProcedureCall, kListControlSource);
    m_items.erase(m_items.begin() + index);
    m_newIndex = -1;
    // Removing item 1 while 3 is selected leaves the same item selected at 2. With no selection
    // neither branch applies, since the index is at least 0 here.
    if (index < m_listIndex) {
        --m_listIndex;
    } else if (index == m_listIndex) {
        // Cleared before the hook, so that an override reading selectedText gets the empty text
        // and not the entry that slid into this position.
        m_listIndex = -1;
        selectionChanged();
    }
}

void ListControl::Clear() {
    m_items.clear();
    m_newIndex = -1;
    m_listIndex = -1;
    // Runs even if nothing was selected before, unlike RemoveItem, which calls the hook only when
    // the selected item goes.
    selectionChanged();
}

void ListControl::checkIndex(int32_t index) const {
    if (index < 0 || index >= listCount())
        raiseError(err::InvalidPropertyArrayIndex, kListControlSource);
}

const std::string& ListControl::list(int32_t index) const {
    // The result is a reference, so the empty text must outlive the call.
    static const std::string kNone;
    if (index < 0)
        raiseError(err::InvalidPropertyArrayIndex, kListControlSource);
    return index < listCount() ? m_items[static_cast<size_t>(index)].text : kNone;
}

void ListControl::setList(int32_t index, std::string text) {
    checkIndex(index);
    m_items[static_cast<size_t>(index)].text = std::move(text);
}

int32_t ListControl::itemData(int32_t index) const {
    checkIndex(index);
    return m_items[static_cast<size_t>(index)].data;
}

void ListControl::setItemData(int32_t index, int32_t data) {
    checkIndex(index);
    m_items[static_cast<size_t>(index)].data = data;
}

void ListControl::setListIndex(int32_t index) {
    if (index < -1 || index >= listCount())
        com::raise(com::err::InvalidPropertyValue, kListControlSource);
    // Choosing the selected position again runs neither the hook nor Click.
    if (index == m_listIndex)
        return;
    m_listIndex = index;
    // The hook comes before Click, so the handlers of Click meet a control that has already taken
    // in the new selection.
    selectionChanged();
    if (index >= 0)
        Click.raise();
}

void ListControl::setSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted)
        sortItems();
}

// Sorts positions instead of the entries themselves, so that the selected item can be followed to
// its new place. For "c", "a", "b" with "c" selected at 0, the order becomes 1, 2, 0 and the
// selection 2. Equal texts keep their order, and each number moves along with its text.
void ListControl::sortItems() {
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_items[a].text < m_items[b].text; });
    std::vector<Entry> items;
    items.reserve(m_items.size());
    int32_t selected = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int32_t>(order[i]) == m_listIndex)
            selected = static_cast<int32_t>(i);
        // Entries may be moved out only now that the sort, which reads their texts through
        // m_items, is done.
        items.push_back(std::move(m_items[order[i]]));
    }
    m_items = std::move(items);
    m_listIndex = selected;
}

const std::string& ListControl::selectedText() const {
    static const std::string kNone;
    return m_listIndex >= 0 ? m_items[static_cast<size_t>(m_listIndex)].text : kNone;
}

void ListControl::checkChoice(int32_t index) const {
    if (index < 0 || index >= listCount())
        com::raise(com::err::InvalidPropertyValue, kListControlSource);
}

int32_t ListControl::findItem(std::string_view text) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [text](const Entry& entry) { return com::equalsNoCase(entry.text, text); });
    return it == m_items.end() ? -1 : static_cast<int32_t>(it - m_items.begin());
}

// The table is built on the first call and then shared by all lists; the object to act on is
// passed to each handler.
const com::DispatchTable& ListControl::listMembers() {
    static const auto table = [] {
        com::DispatchTableFor<ListControl> t;
        t.method("AddItem", [](ListControl& l, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 2);
            std::optional<int32_t> index;
            // An empty second argument counts as left out, so the item goes to the end or to its
            // sorted place.
            if (args.size() > 1 && !args[1].isEmpty())
                index = com::CLng(args[1]);
            l.AddItem(com::CStr(args[0]), index);
            return com::Variant();
        });
        t.method("RemoveItem", [](ListControl& l, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            l.RemoveItem(com::CLng(args[0]));
            return com::Variant();
        });
        t.method("Clear", [](ListControl& l, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            l.Clear();
            return com::Variant();
        });
        t.method("List", [](ListControl& l, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(l.list(com::CLng(args[0])));
        });
        t.method("ItemData", [](ListControl& l, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(l.itemData(com::CLng(args[0])));
        });
        t.property("ListCount", [](ListControl& l) { return com::Variant(l.listCount()); });
        t.property("NewIndex", [](ListControl& l) { return com::Variant(l.newIndex()); });
        detail::property<&ListControl::listIndex, &ListControl::setListIndex>(t, "ListIndex");
        detail::property<&ListControl::sorted, &ListControl::setSorted>(t, "Sorted");
        return t;
    }();
    return table;
}

} // namespace ui
