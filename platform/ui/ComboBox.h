#pragma once
// A combo box: a list (ListControl) with a text field. Style 0 (and 1) lets the text be anything:
// Text from code raises Change when it differs, and selecting an item puts its text there without
// a Change. Style 2 is a drop-down list: Text is the selected item's, and setting it selects the
// item of that text (without regard to case) or raises 383. ListIndex -1 empties the text. A
// user's click opens the list (DropDown); choosing an item selects it (Click) unless the box is
// locked.

#include "ui/ListControl.h"

#include <cstdint>
#include <string>

namespace ui {

class ComboBox : public ListControl {
public:
    static constexpr int16_t kDropdownCombo = 0;
    static constexpr int16_t kSimpleCombo = 1;
    static constexpr int16_t kDropdownList = 2;

    ComboBox();
    std::string typeName() const override;

    // 0 to 2; others raise 380.
    int16_t style() const { return m_style; }
    void setStyle(int16_t style);
    const std::string& text() const;
    void setText(std::string text);
    // A locked box keeps its text and selection against the user; code still changes them.
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

    // The caret in the text field (beyond the end it stops at the end) and the selection after it;
    // a new Text puts the caret at 0. Negative values raise 380.
    int32_t selStart() const { return m_selStart; }
    void setSelStart(int32_t start);
    int32_t selLength() const { return m_selLength; }
    void setSelLength(int32_t length);

    // A user opening the list and choosing the item at the position (380 outside the items).
    bool chooseItem(int32_t index);

    com::Event<> Change;
    com::Event<> DropDown;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void selectionChanged() override;
    void clickedByUser() override;
    // The edit field of an editable, unlocked box takes a typed character at its end; Backspace
    // takes the last one away. A drop-down list takes no text.
    void keyTypedByUser(int16_t keyAscii) override;
    // The pasted text's first line replaces the selection of the text field; the caret follows it.
    void pastedByUser(std::string_view text) override;
    void writeTreeValue(std::string& out) const override;
    void writeTreeStates(std::string& out) const override;

private:
    bool isList() const { return m_style == kDropdownList; }

    int16_t m_style = kDropdownCombo;
    std::string m_text;
    int32_t m_selStart = 0;
    int32_t m_selLength = 0;
    bool m_locked = false;
};

} // namespace ui
