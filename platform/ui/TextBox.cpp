/*
 * Holds a text with its caret and selection. Positions count characters while the text is UTF-8,
 * so they go through com::Len, Left and Mid and never serve as byte offsets. setText replaces the
 * whole text; typing, pasting and SelText meet in replaceSelection. Both ways store the text and
 * the caret first, then call textReplaced, then raise Change, and do neither when the text stays
 * the same. Locked and MaxLength are checked only on the user's ways in.
 */
#include "ui/TextBox.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <climits>

namespace ui {

namespace {

constexpr const char* kTextBoxSource = "TextBox";
constexpr Control::Traits kTextBoxTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

constexpr int16_t kBackspace = 8;
constexpr int16_t kEnter = 13;
constexpr int16_t kFirstPrintable = 32;

// A single-line box takes a pasted text up to its first line break.
std::string_view firstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

} // namespace

TextBox::TextBox() : Control(kTextBoxTraits) {}

std::string TextBox::typeName() const { return "TextBox"; }

void TextBox::setText(std::string text) {
    if (text == m_text)
        return;
    // Taken before m_text is overwritten; the length() passed to textReplaced below already counts
    // the new text.
    const int32_t removed = length();
    m_text = std::move(text);
    // The old positions could lie beyond the new text. They are reset before the hook and the
    // event, so both see a selection within the text.
    m_selStart = 0;
    m_selLength = 0;
    textReplaced(0, removed, length());
    Change.raise();
}

void TextBox::textReplaced(int32_t, int32_t, int32_t) {}

void TextBox::setMaxLength(int32_t maxLength) {
    if (maxLength < 0)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_maxLength = maxLength;
}

void TextBox::setBorderStyle(int16_t style) {
    if (style != 0 && style != 1)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_borderStyle = style;
}

void TextBox::setAlignment(int16_t alignment) {
    if (alignment < 0 || alignment > 2)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_alignment = alignment;
}

void TextBox::setAppearance(int16_t appearance) {
    if (appearance != 0 && appearance != 1)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_appearance = appearance;
}

void TextBox::setScrollBars(int16_t scrollBars) {
    if (scrollBars < 0 || scrollBars > 3)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_scrollBars = scrollBars;
}

int32_t TextBox::length() const { return static_cast<int32_t>(com::Len(m_text)); }

void TextBox::setSelStart(int32_t start) {
    if (start < 0)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    m_selStart = std::min(start, length());
    m_selLength = 0;
}

void TextBox::setSelLength(int32_t length) {
    if (length < 0)
        com::raise(com::err::InvalidPropertyValue, kTextBoxSource);
    // Cut to what follows the caret: with 10 characters and the caret at 7, a length of 5 becomes
    // 3. The parameter hides the method, hence this->.
    m_selLength = std::min(length, this->length() - m_selStart);
}

// Mid counts from 1 and m_selStart from 0, hence the + 1.
std::string TextBox::selText() const { return com::Mid(m_text, m_selStart + 1, m_selLength); }

void TextBox::setSelText(std::string_view text) { replaceSelection(text); }

// Joins what lies before the selection, the new text and what lies after it. In "abcdef" with
// start 2 and 3 characters selected, "X" gives "ab" + "X" + "f", and the caret moves to 3.
void TextBox::replaceSelection(std::string_view text) {
    const int32_t start = m_selStart;
    const int32_t removed = m_selLength;
    const auto inserted = static_cast<int32_t>(com::Len(text));
    std::string changed = com::Left(m_text, start);
    changed += text;
    changed += com::Mid(m_text, start + removed + 1);
    // Done before the comparison, so putting in the same text still moves the caret and empties
    // the selection, though it raises nothing.
    m_selStart += inserted;
    m_selLength = 0;
    if (changed == m_text)
        return;
    m_text = std::move(changed);
    textReplaced(start, removed, inserted);
    Change.raise();
}

int32_t TextBox::room() const {
    if (m_maxLength == 0)
        return INT32_MAX;
    // The selection counts as free, since it will be replaced: with a limit of 10, a full box with
    // 3 characters selected has room for 3. Text from code may exceed the limit, which would make
    // this negative without the max.
    return std::max(0, m_maxLength - (length() - m_selLength));
}

void TextBox::keyTypedByUser(int16_t keyAscii) {
    if (m_locked || keyAscii <= 0 || keyAscii > 255)
        return;
    if (keyAscii == kBackspace) {
        // With nothing selected, Backspace selects the character before the caret and then deletes
        // it like any selection. At the start of the text there is none, and the call below
        // changes nothing.
        if (m_selLength == 0 && m_selStart > 0) {
            --m_selStart;
            m_selLength = 1;
        }
        replaceSelection({});
        return;
    }
    // A line break counts as two characters, so with room for one nothing is entered rather than
    // half a break.
    if (keyAscii == kEnter && m_multiLine) {
        if (room() >= 2)
            replaceSelection("\r\n");
        return;
    }
    // Enter in a single-line box also ends here, as 13 is below 32.
    if (keyAscii < kFirstPrintable || room() < 1)
        return;
    // The key is a single ANSI code and has to be converted before it joins the UTF-8 text.
    replaceSelection(com::ansiToUtf8(std::string(1, static_cast<char>(keyAscii))));
}

void TextBox::pastedByUser(std::string_view text) {
    if (m_locked)
        return;
    const auto pasted = m_multiLine ? text : firstLine(text);
    // A paste that is too long is cut, not refused: with room for 3, "abcdef" enters as "abc".
    replaceSelection(com::Left(pasted, std::min<long>(room(), com::Len(pasted))));
}

void TextBox::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, m_text);
}

void TextBox::writeTreeStates(std::string& out) const {
    static constexpr const char* kAlignments[] = {"", " right", " centred"};
    static constexpr const char* kScrollBars[] = {"", " hscroll", " vscroll", " scroll"};
    if (m_locked)
        out += " locked";
    // Used as array indexes without a check: setAlignment keeps the value within 0 to 2, and
    // setScrollBars within 0 to 3.
    out += kAlignments[m_alignment];
    out += kScrollBars[m_scrollBars];
    if (m_appearance == 0)
        out += " flat";
}

const com::DispatchTable& TextBox::dispatchTable() const { return memberTable(); }

const com::DispatchTable& TextBox::memberTable() {
    return detail::classTable<TextBox>(kTextBoxTraits.members, [](auto& t) {
        detail::property<&TextBox::text, &TextBox::setText>(t, "Text");
        detail::property<&TextBox::locked, &TextBox::setLocked>(t, "Locked");
        detail::property<&TextBox::maxLength, &TextBox::setMaxLength>(t, "MaxLength");
        detail::property<&TextBox::multiLine, &TextBox::setMultiLine>(t, "MultiLine");
        detail::property<&TextBox::borderStyle, &TextBox::setBorderStyle>(t, "BorderStyle");
        detail::property<&TextBox::alignment, &TextBox::setAlignment>(t, "Alignment");
        detail::property<&TextBox::appearance, &TextBox::setAppearance>(t, "Appearance");
        detail::property<&TextBox::scrollBars, &TextBox::setScrollBars>(t, "ScrollBars");
        detail::property<&TextBox::selStart, &TextBox::setSelStart>(t, "SelStart");
        detail::property<&TextBox::selLength, &TextBox::setSelLength>(t, "SelLength");
        t.property(
            "SelText", [](TextBox& b) { return com::Variant(b.selText()); },
            [](TextBox& b, const com::Variant& v) { b.setSelText(com::CStr(v)); });
    });
}

} // namespace ui
