#pragma once
// A text box whose characters carry colours: SelColor colours the selected run. Text that an
// edit puts in takes the colour of the first character it replaces, else of the character
// before it (black at the start of an empty box), as the rich-edit control does.

#include "ui/TextBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class RichTextBox : public TextBox {
public:
    static constexpr int32_t kDefaultTextColor = 0;

    struct Run {
        std::string text;
        int32_t color;
    };

    RichTextBox();
    std::string typeName() const override;

    // The colour of the first selected character; with no selection the colour text typed at
    // the caret takes.
    int32_t selColor() const;
    // Colours the selected characters; an empty selection colours nothing.
    void setSelColor(int32_t color);
    // The text as runs of one colour, in order; none for an empty text.
    std::vector<Run> runs() const;

    // Lines break at the box's width; off, they run on (the message pane's setting).
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }

protected:
    const com::DispatchTable& dispatchTable() const override;
    void textReplaced(int32_t start, int32_t removed, int32_t inserted) override;
    // "" for an empty box; its text follows as rows, one a line: each run of the line in quotes,
    // followed by :&H<colour> unless black.
    void writeTreeValue(std::string& out) const override;
    void writeTreeRows(std::string& out, std::string_view indent) const override;
    void writeTreeStates(std::string& out) const override;

private:
    struct Span {
        int32_t length;
        int32_t color;
    };

    int32_t colorAt(int32_t position) const;
    int32_t insertionColor(int32_t start, int32_t removed) const;
    // Splits the span that holds the position so that a span begins there; its index.
    size_t splitAt(int32_t position);
    void mergeNeighbours();

    std::vector<Span> m_spans;
    bool m_wordWrap = true;
};

} // namespace ui
