/*
 * Checks and copies font values and offers them by name through a dispatch table. The table uses
 * the same setters as direct callers, so a size set by name meets the same check.
 */
#include "ui/Font.h"

#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr const char* kFontSource = "Font";

} // namespace

void Font::setSize(double size) {
    // Written as a negation so that NaN, which compares false with everything, is refused as well.
    if (!(size > 0))
        com::raise(com::err::InvalidPropertyValue, kFontSource);
    m_size = size;
}

void Font::assign(const Font& other) {
    // The fields are copied one by one, so a new one must be added here too.
    m_name = other.m_name;
    m_size = other.m_size;
    m_bold = other.m_bold;
    m_italic = other.m_italic;
    m_underline = other.m_underline;
    m_strikethrough = other.m_strikethrough;
}

const com::DispatchTable& Font::dispatchTable() const {
    // Built on the first call and shared by all fonts afterwards.
    static const auto table = [] {
        com::DispatchTableFor<Font> t;
        detail::property<&Font::name, &Font::setName>(t, "Name");
        detail::property<&Font::size, &Font::setSize>(t, "Size");
        detail::property<&Font::bold, &Font::setBold>(t, "Bold");
        detail::property<&Font::italic, &Font::setItalic>(t, "Italic");
        detail::property<&Font::underline, &Font::setUnderline>(t, "Underline");
        detail::property<&Font::strikethrough, &Font::setStrikethrough>(t, "Strikethrough");
        return t;
    }();
    return table;
}

} // namespace ui
