#include "ui/ComboBox.h"

#include "ui/Colors.h"
#include "ui/Errors.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"
#include "com/Strings.h"

namespace ui {

namespace {

constexpr const char* kSource = "ComboBox";
constexpr Control::Traits kTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

ComboBox::ComboBox() : ListControl(kTraits) {}

std::string ComboBox::typeName() const { return "ComboBox"; }

void ComboBox::setStyle(int16_t style) {
    if (style < kDropdownCombo || style > kDropdownList)
        com::raise(com::err::InvalidPropertyValue, kSource);
    m_style = style;
    selectionChanged();
}

const std::string& ComboBox::text() const { return isList() ? selectedText() : m_text; }

void ComboBox::setText(std::string text) {
    if (isList()) {
        const auto index = findItem(text);
        if (index < 0)
            raiseError(err::PropertyReadOnly, kSource);
        setListIndex(index);
        return;
    }
    if (text == m_text)
        return;
    // A text that is not the selected item's leaves no item selected.
    if (listIndex() >= 0 && list(listIndex()) != text)
        setListIndex(-1);
    m_text = std::move(text);
    Change.raise();
}

void ComboBox::selectionChanged() {
    if (!isList())
        m_text = selectedText();
}

bool ComboBox::chooseItem(int32_t index) {
    checkChoice(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    DropDown.raise();
    if (!m_locked)
        setListIndex(index);
    return true;
}

void ComboBox::clickedByUser() { DropDown.raise(); }

void ComboBox::keyTypedByUser(int16_t keyAscii) {
    constexpr int16_t kBackspace = 8;
    constexpr int16_t kFirstPrintable = 32;
    if (isList() || m_locked || keyAscii <= 0 || keyAscii > 255)
        return;
    if (keyAscii == kBackspace) {
        const long length = com::Len(m_text);
        if (length > 0)
            setText(com::Left(m_text, length - 1));
        return;
    }
    if (keyAscii >= kFirstPrintable)
        setText(m_text + com::ansiToUtf8(std::string(1, static_cast<char>(keyAscii))));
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
    return detail::classTable<ComboBox>(kTraits.members, [](auto& t) {
        detail::property<&ComboBox::text, &ComboBox::setText>(t, "Text");
        detail::property<&ComboBox::style, &ComboBox::setStyle>(t, "Style");
        detail::property<&ComboBox::locked, &ComboBox::setLocked>(t, "Locked");
        t.inherit(listMembers());
    });
}

} // namespace ui
