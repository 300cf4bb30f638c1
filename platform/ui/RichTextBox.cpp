/*
 * Keeps the colours of a text box beside its text as a list of spans, each a length and a colour.
 * Edits arrive through textReplaced, which splits spans at the edges of the change, swaps what
 * lies between and merges again; setSelColor recolours in the same way. runs pairs the spans with
 * the text, and writeTreeRows prints those runs line by line. The spans match the text only as
 * long as each text change reports its true counts to textReplaced.
 */
#include "ui/RichTextBox.h"

#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Strings.h"

#include <iterator>

namespace ui {

RichTextBox::RichTextBox() = default;

std::string RichTextBox::typeName() const { return "RichTextBox"; }

int32_t RichTextBox::colorAt(int32_t position) const {
    int32_t end = 0;
    for (const auto& span : m_spans) {
        end += span.length;
        if (position < end)
            return span.color;
    }
    // A position at or past the end takes the last span's colour.
    return m_spans.empty() ? kDefaultTextColor : m_spans.back().color;
}

int32_t RichTextBox::insertionColor(int32_t start, int32_t removed) const {
    // With five black characters and then three red ones, typing at 5 looks at character 4 and
    // gives black, while replacing character 5 gives red.
    if (removed > 0)
        return colorAt(start);
    return colorAt(start > 0 ? start - 1 : 0);
}

// With spans of 5 and 3, position 6 leaves 5, 1 and 2 and answers index 2; position 5 already
// begins a span and answers 1. The end of the text answers the span count.
size_t RichTextBox::splitAt(int32_t position) {
    int32_t begin = 0;
    for (size_t i = 0; i < m_spans.size(); ++i) {
        if (position == begin)
            return i;
        const int32_t end = begin + m_spans[i].length;
        if (position < end) {
            const Span tail{end - position, m_spans[i].color};
            m_spans[i].length = position - begin;
            m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        begin = end;
    }
    return m_spans.size();
}

void RichTextBox::mergeNeighbours() {
    std::vector<Span> merged;
    merged.reserve(m_spans.size());
    for (const auto& span : m_spans) {
        // Dropping zero lengths lets an empty list stand for an empty text, which writeTreeValue
        // relies on.
        if (span.length == 0)
            continue;
        if (!merged.empty() && merged.back().color == span.color)
            merged.back().length += span.length;
        else
            merged.push_back(span);
    }
    m_spans = std::move(merged);
}

void RichTextBox::textReplaced(int32_t start, int32_t removed, int32_t inserted) {
    // The colour is read before the spans change. The start is split first, because the second
    // split adds spans only behind it and leaves that index valid. Replacing 2 characters at 4 by
    // 3 turns 5 black and 3 red into 7 black and 2 red.
    const int32_t color = insertionColor(start, removed);
    const auto first = static_cast<std::ptrdiff_t>(splitAt(start));
    const auto last = static_cast<std::ptrdiff_t>(splitAt(start + removed));
    m_spans.erase(m_spans.begin() + first, m_spans.begin() + last);
    if (inserted > 0)
        m_spans.insert(m_spans.begin() + first, Span{inserted, color});
    mergeNeighbours();
}

int32_t RichTextBox::selColor() const {
    if (selLength() > 0)
        return colorAt(selStart());
    return insertionColor(selStart(), 0);
}

void RichTextBox::setSelColor(int32_t color) {
    if (selLength() == 0)
        return;
    const auto first = splitAt(selStart());
    const auto last = splitAt(selStart() + selLength());
    for (auto i = first; i < last; ++i)
        m_spans[i].color = color;
    mergeNeighbours();
}

std::vector<RichTextBox::Run> RichTextBox::runs() const {
    std::vector<Run> result;
    result.reserve(m_spans.size());
    std::string_view rest = text();
    for (const auto& span : m_spans) {
        auto piece = com::Left(rest, span.length);
        // Advancing by the piece's own size keeps the view within the text even if fewer
        // characters came back than the span counts.
        rest.remove_prefix(piece.size());
        result.push_back(Run{std::move(piece), span.color});
    }
    return result;
}

void RichTextBox::writeTreeValue(std::string& out) const {
    if (m_spans.empty())
        out += " \"\"";
}

void RichTextBox::writeTreeRows(std::string& out, std::string_view indent) const {
    // A message pane holds hundreds of characters: one row a line, each run of it in quotes and
    // marked with its colour unless black; the line breaks themselves are not written.
    bool lineOpen = false;
    const auto writePiece = [&](std::string_view piece, int32_t color) {
        if (piece.empty())
            return;
        out += lineOpen ? " " : std::string(indent);
        lineOpen = true;
        appendQuoted(out, piece);
        if (color != kDefaultTextColor)
            out += ":&H" + com::Hex(color);
    };
    for (const auto& run : runs()) {
        std::string_view rest = run.text;
        for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            std::string_view piece = rest.substr(0, end);
            if (piece.ends_with('\r'))
                piece.remove_suffix(1);
            writePiece(piece, run.color);
            // No piece was written on this line, so it gets a row of its own: "a", an empty line
            // and "b" give three rows.
            if (!lineOpen) {
                out += indent;
                out += "\"\"";
            }
            out += '\n';
            lineOpen = false;
            rest.remove_prefix(end + 1);
        }
        writePiece(rest, run.color);
    }
    // A text that ends in a line break has its last row closed already and gets no further one.
    if (lineOpen)
        out += '\n';
}

void RichTextBox::writeTreeStates(std::string& out) const {
    TextBox::writeTreeStates(out);
    if (!m_wordWrap)
        out += " nowrap";
}

const com::DispatchTable& RichTextBox::dispatchTable() const {
    return detail::classTable<RichTextBox>(0, [](auto& t) {
        detail::property<&RichTextBox::selColor, &RichTextBox::setSelColor>(t, "SelColor");
        t.inherit(TextBox::memberTable());
    });
}

} // namespace ui
