/*
 * Plays a user's click on a list item, and adds the tree text and by-name members to what
 * ListControl provides.
 */
#include "ui/ListBox.h"

#include "ui/Colors.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kListBoxTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

ListBox::ListBox() : ListControl(kListBoxTraits) {}

std::string ListBox::typeName() const { return "ListBox"; }

// The index is checked before focus is sought, and the choice is set only once the list has been
// reached; false means setListIndex was not called.
bool ListBox::clickItem(int32_t index) {
    checkChoice(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    setListIndex(index);
    return true;
}

void ListBox::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, text());
}

const com::DispatchTable& ListBox::dispatchTable() const {
    return detail::classTable<ListBox>(kListBoxTraits.members, [](auto& t) {
        detail::readOnly<&ListBox::text>(t, "Text");
        t.inherit(listMembers());
    });
}

} // namespace ui
