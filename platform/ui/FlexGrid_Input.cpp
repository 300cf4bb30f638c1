// FlexGrid: the user's mouse, double click and scrolling, OLE drag and the tree rows.
#include "ui/FlexGrid.h"

#include "ui/DataObject.h"
#include "ui/Picture.h"
#include "ui/UserInput.h"

#include <algorithm>

namespace ui {

namespace {

bool leftButton(int16_t button) { return (button & UserInput::kLeftButton) != 0; }
constexpr int16_t kShiftMask = 1;

} // namespace

void FlexGrid::mousePressedByUser(int16_t button, int16_t shift, float x, float y) {
    m_mouseRow = rowAt(y);
    m_mouseCol = colAt(x);
    if (button != UserInput::kLeftButton || !isScrollableCell(m_mouseRow, m_mouseCol))
        return;
    if (shift & kShiftMask) {
        m_rowSel = m_mouseRow;
        m_colSel = m_mouseCol;
        return;
    }
    moveTo(m_mouseRow, m_mouseCol);
}

void FlexGrid::mouseMovedByUser(int16_t button, int16_t, float x, float y) {
    m_mouseRow = rowAt(y);
    m_mouseCol = colAt(x);
    if (!leftButton(button) || !isScrollableCell(m_mouseRow, m_mouseCol))
        return;
    m_rowSel = m_mouseRow;
    m_colSel = m_mouseCol;
}

void FlexGrid::doubleClickedByUser() { DblClick.raise(); }

void FlexGrid::scrolledByUser(int32_t position) {
    const int32_t before = topRow();
    m_topRow = std::clamp(position, m_fixedRows, maxTopRow());
    if (topRow() != before)
        Scroll.raise();
}

void FlexGrid::OLEDrag() {
    auto keep = self();
    // The drag runs modally: the user's gesture decides where it ends.
    const auto drop = UserInput::takeDropPoint();
    const auto data = std::make_shared<DataObject>();
    int32_t allowed = kDropEffectCopy | kDropEffectMove;
    OLEStartDrag.raise(data, allowed);
    int32_t effect = kDropEffectNone;
    // The start handler may have switched drops on, so the target is asked only now.
    const auto target = drop ? std::dynamic_pointer_cast<FlexGrid>(drop->target) : nullptr;
    if (allowed != kDropEffectNone && target && target->m_oleDropMode == kOleDropManual) {
        effect = allowed;
        target->m_mouseRow = target->rowAt(drop->y);
        target->m_mouseCol = target->colAt(drop->x);
        target->OLEDragDrop.raise(data, effect, UserInput::kLeftButton, 0, drop->x, drop->y);
    }
    OLECompleteDrag.raise(effect);
}

namespace {

// A check box drawn as a picture (the pages' "Checked" and "Unchecked") reads as a check box does.
std::string pictureText(const Picture& picture) {
    if (picture.name() == "Checked")
        return "[x]";
    if (picture.name() == "Unchecked")
        return "[ ]";
    return "picture=" + picture.name();
}

} // namespace

void FlexGrid::writeTreeRows(std::string& out, std::string_view indent) const {
    // A grid set up for hundreds of rows would bury its few filled ones: two or more empty rows
    // at its end are written as their count.
    const auto isEmpty = [this](const Row& row) {
        return cleared(row) || std::ranges::all_of(row.cells, [](const auto& cell) {
                   return cell.text.empty() && !cell.picture && !cell.underline;
               });
    };
    size_t shown = m_rows.size();
    while (shown > 0 && isEmpty(m_rows[shown - 1]))
        --shown;
    if (m_rows.size() - shown < 2)
        shown = m_rows.size();
    for (size_t r = 0; r < shown; ++r) {
        const auto& row = m_rows[r];
        out += indent;
        out += '|';
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const auto& cell = shownCell(row, c);
            const auto start = out.size() + 1;
            out += ' ';
            appendEscaped(out, cell.text);
            if (cell.picture)
                out += (out.size() > start ? " " : "") + pictureText(*cell.picture);
            if (cell.underline)
                out += out.size() > start ? " (u)" : "(u)";
            out += " |";
        }
        out += '\n';
    }
    if (shown < m_rows.size()) {
        out += indent;
        out += "(" + std::to_string(m_rows.size() - shown) + " empty rows)\n";
    }
}

} // namespace ui
