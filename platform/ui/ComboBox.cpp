/*
 * Serves two kinds of box through one text property: the editable styles keep a string of their
 * own, while the list style reads the selected item's. A changed selection comes back through
 * selectionChanged, which overwrites the editable string. Code that sets a text therefore settles
 * the selection first, stores the string and the caret next, and raises Change last, when all of
 * them agree.
 */
#include "ui/ComboBox.h"

#include "ui/Colors.h"
#include "ui/Errors.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kComboBoxSource = "ComboBox";
constexpr Control::Traits kComboBoxTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

ComboBox::ComboBox() : ListControl(kComboBoxTraits) {}

std::string ComboBox::typeName() const { return "ComboBox"; }

void ComboBox::setStyle(int16_t style) {
    if (style < kDropdownCombo || style > kDropdownList)
        com::raise(com::err::InvalidPropertyValue, kComboBoxSource);
    m_style = style;
    // Brings the edit text in line with the selection, because the list style does not keep m_text
    // up to date.
    selectionChanged();
}

const std::string& ComboBox::text() const { return isList() ? selectedText() : m_text; }

void ComboBox::setText(std::string text) {
    if (isList()) {
        // A list takes only the text of one of its items; a negative index means that none
        // matches.
        const auto index = findItem(text);
        if (index < 0)
            raiseError(err::PropertyReadOnly, kComboBoxSource);
        setListIndex(index);
        return;
    }
    if (text == m_text)
        return;
    // A text that is not the selected item's leaves no item selected.
    if (listIndex() >= 0 && list(listIndex()) != text)
        setListIndex(-1);
    // Stored after the deselection, since clearing the selection empties m_text and would wipe the
    // new text.
    m_text = std::move(text);
    m_selStart = 0;
    m_selLength = 0;
    Change.raise();
}

void ComboBox::setSelStart(int32_t start) {
    if (start < 0)
        com::raise(com::err::InvalidPropertyValue, kComboBoxSource);
    // In a text of length 4, a start of 10 becomes 4.
    m_selStart = std::min(start, static_cast<int32_t>(com::Len(text())));
    m_selLength = 0;
}

void ComboBox::setSelLength(int32_t length) {
    if (length < 0)
        com::raise(com::err::InvalidPropertyValue, kComboBoxSource);
    // In a text of length 6 with the start at 4, a length of 5 becomes 2.
    m_selLength = std::min(length, static_cast<int32_t>(com::Len(text())) - m_selStart);
}

void ComboBox::pastedByUser(std::string_view pasted) {
    if (m_locked || isList())
        return;
    const auto line = pasted.substr(0, pasted.find_first_of("\r\n"));
    const int32_t start = m_selStart;
    std::string changed = com::Left(m_text, start);
    changed += line;
    // Mid counts from 1, hence the + 1: replacing 2 characters at start 1 of "abcd" keeps "a" and
    // goes on from position 4, "d".
    changed += com::Mid(m_text, start + m_selLength + 1);
    const int32_t caret = start + static_cast<int32_t>(com::Len(line));
    // Pasting the very text that is selected changes nothing, so the selection stays and no Change
    // is raised.
    if (changed == m_text)
        return;
    if (listIndex() >= 0 && list(listIndex()) != changed)
        setListIndex(-1);
    m_text = std::move(changed);
    m_selStart = caret;
    m_selLength = 0;
    Change.raise();
}

void ComboBox::selectionChanged() {
    if (!isList())
        m_text = selectedText();
}

bool ComboBox::chooseItem(int32_t index) {
    // A bad index raises here, before the focus moves or DropDown is raised.
    checkChoice(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    DropDown.raise();
    // A locked box still opens and the call still answers true; only the selection is kept.
    if (!m_locked)
        setListIndex(index);
    return true;
}

void ComboBox::clickedByUser() { DropDown.raise(); }

void ComboBox::keyTypedByUser(int16_t keyAscii) {
    constexpr int16_t kBackspace = 8;
    constexpr int16_t kFirstPrintable = 32;
    // The code must fit the one-byte string converted below. Control codes under 32 other than
    // Backspace pass this test but only move the caret to the end.
    if (isList() || m_locked || keyAscii <= 0 || keyAscii > 255)
        return;
    if (keyAscii == kBackspace) {
        const long length = com::Len(m_text);
        if (length > 0)
            setText(com::Left(m_text, length - 1));
    } else if (keyAscii >= kFirstPrintable) {
        // Going through setText raises Change and drops a selected item whose text no longer
        // matches.
        setText(m_text + com::ansiToUtf8(std::string(1, static_cast<char>(keyAscii))));
    }
    // Typing goes on at the end, so the caret stays there.
    m_selStart = static_cast<int32_t>(com::Len(m_text));
    m_selLength = 0;
}

void ComboBox::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, text());
}

void ComboBox::writeTreeStates(std::string& out) const {
    if (m_locked)
        out += " locked";
}

const com::DispatchTable& ComboBox::dispatchTable() const {
    return detail::classTable<ComboBox>(kComboBoxTraits.members, [](auto& t) {
        detail::property<&ComboBox::text, &ComboBox::setText>(t, "Text");
        detail::property<&ComboBox::style, &ComboBox::setStyle>(t, "Style");
        detail::property<&ComboBox::selStart, &ComboBox::setSelStart>(t, "SelStart");
        detail::property<&ComboBox::selLength, &ComboBox::setSelLength>(t, "SelLength");
        detail::property<&ComboBox::locked, &ComboBox::setLocked>(t, "Locked");
        t.inherit(listMembers());
    });
}

} // namespace ui
