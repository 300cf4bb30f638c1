#pragma once
// A text field. Positions and lengths count characters. Text from code raises Change when it
// differs and puts the caret at the start; a user's typing and pasting go in at the caret,
// replacing the selection, unless the box is locked, and never beyond MaxLength.

#include "ui/Control.h"
#include "ui/OleDragSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

class TextBox : public Control, public OleDragSource {
public:
    TextBox();
    std::string typeName() const override;

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // A locked box keeps its text against the user; code still changes it.
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // Characters the user may enter; 0 for no limit, a negative value raises 380.
    int32_t maxLength() const { return m_maxLength; }
    void setMaxLength(int32_t maxLength);
    bool multiLine() const { return m_multiLine; }
    void setMultiLine(bool multiLine) { m_multiLine = multiLine; }
    // 0 none, 1 fixed single; others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);
    // 0 flat, 1 3D; others raise 380.
    int16_t appearance() const { return m_appearance; }
    void setAppearance(int16_t appearance);
    // 0 left, 1 right, 2 centre; others raise 380.
    int16_t alignment() const { return m_alignment; }
    void setAlignment(int16_t alignment);
    // 0 none, 1 horizontal, 2 vertical, 3 both; others raise 380.
    int16_t scrollBars() const { return m_scrollBars; }
    void setScrollBars(int16_t scrollBars);

    // The caret (beyond the end it stops at the end) and the selection after it; setting the
    // caret empties the selection; negative values raise 380.
    int32_t selStart() const { return m_selStart; }
    void setSelStart(int32_t start);
    int32_t selLength() const { return m_selLength; }
    void setSelLength(int32_t length);
    std::string selText() const;
    // Replaces the selection and puts the caret after the new text.
    void setSelText(std::string_view text);

    com::Event<> Change;

    // The members a derived box's table inherits.
    static const com::DispatchTable& memberTable();

protected:
    const com::DispatchTable& dispatchTable() const override;
    // After every change of the text, before Change: the `removed` characters at `start` gave
    // way to `inserted` new ones (a new Text replaces them all).
    virtual void textReplaced(int32_t start, int32_t removed, int32_t inserted);
    void keyTypedByUser(int16_t keyAscii) override;
    void pastedByUser(std::string_view text) override;
    void writeTreeValue(std::string& out) const override;
    void writeTreeStates(std::string& out) const override;

private:
    int32_t length() const;
    // Characters the user may still add in place of the selection.
    int32_t room() const;
    void replaceSelection(std::string_view text);

    std::string m_text;
    bool m_locked = false;
    int32_t m_maxLength = 0;
    bool m_multiLine = false;
    int16_t m_borderStyle = 1;
    int16_t m_alignment = 0;
    int16_t m_appearance = 1;
    int16_t m_scrollBars = 0;
    int32_t m_selStart = 0;
    int32_t m_selLength = 0;
};

} // namespace ui
