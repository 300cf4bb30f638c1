// HARTEditControl: the page's layout on every resize, the header click that sorts a grid and
// brings back the user's place in it, and the switch between the two tabs.
#include "FrameSmith/HARTEditControl.h"

#include "DataSetPorter/LoadSaveControl.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/MessageLoop.h"

#include <algorithm>
#include <array>

namespace FrameSmith {

namespace {

constexpr float kMargin = 85;
constexpr float kHalfMargin = 42.5F;
// Twips a frame's grid keeps from the frame's top, and from its bottom and right edges.
constexpr float kGridTop = 170;
constexpr float kGridInset = 255;
// Twips the tab area keeps above and below its lists.
constexpr float kTabChrome = 1200;
constexpr float kMinListHeight = 2800;
// Columns whose cells sort by their leading number.
constexpr int32_t kHARTEditControlLayoutSizeCol = 2;
constexpr int32_t kHARTEditControlLayoutCommandsCol = 7;

} // namespace

void HARTEditControl::connectLayoutHandlers() {
    connectHandler(Resize, &HARTEditControl::LayOutPage);
    connectHandler(GotFocus, &HARTEditControl::UserControl_GotFocus);
    for (ui::Control* control : {static_cast<ui::Control*>(LoadSaveControl1.get()), static_cast<ui::Control*>(DeviceNameTextBox.get()),
                                 static_cast<ui::Control*>(DeviceCommentTextBox.get())})
        connectHandler(control->GotFocus, &HARTEditControl::HideCellEditors);
}

void HARTEditControl::UserControl_GotFocus() { LayOutPage(); }

void HARTEditControl::LayOutPage() {
    const float pageWidth = width();
    const float pageHeight = height();
    // Each step on its own: a size a control refuses (a page too small) leaves that control.
    com::trap([&] { HideCellEditors(); });
    com::trap([&] { DeviceInformationFrame->Move(kMargin, kMargin, pageWidth - 2 * kMargin); });
    com::trap([&] { DeviceNameTextBox->setWidth(DeviceInformationFrame->width() - DeviceNameTextBox->left()); });
    com::trap([&] { DeviceCommentTextBox->setWidth(DeviceInformationFrame->width() - DeviceNameTextBox->left()); });
    com::trap([&] {
        LoadSaveControl1->Move(kMargin, pageHeight - LoadSaveControl1->height() - kMargin, pageWidth - 2 * kMargin);
    });
    com::trap([&] {
        SSTab1->Move(kMargin, SSTab1->top(), pageWidth - 2 * kMargin,
                     pageHeight - SSTab1->top() - LoadSaveControl1->height() - kMargin);
    });
    const auto& tab = *SSTab1;
    if (tab.tab() == kParameterTab) {
        com::trap([&] {
            MSFlexGridParameter->Move(tab.left() + kMargin, MSFlexGridParameter->top(), tab.width() - kGridInset,
                                      tab.height() - kTabChrome);
        });
        com::trap([&] { FitParameterNameColumn(); });
        return;
    }
    if (tab.tab() != kCommandTab)
        return;
    com::trap([&] { CommandCommentTextBox->setWidth(tab.width() - CommandCommentTextBox->left() - kMargin); });
    const float mid = tab.width() / 2;
    const float listHeight = std::max(tab.height() - ResponseCodeFrame->height() - kTabChrome, kMinListHeight);
    for (const auto& button : {ClearButton, RequestToResponseButton, ResponseToRequestButton})
        com::trap([&] { button->setLeft(mid - button->width() / 2); });
    com::trap([&] { PreviousCommand->setLeft(mid - PreviousCommand->width() - kHalfMargin); });
    com::trap([&] { NextCommand->setLeft(mid + kHalfMargin); });
    // A grid fills its frame but for a margin, below the frame's caption.
    const auto placeIn = [](const ui::Frame& frame, ui::FlexGrid& grid) {
        grid.Move(frame.left() + kMargin, frame.top() + kGridTop, frame.width() - 2 * kMargin,
                  frame.height() - kGridInset);
    };
    com::trap([&] {
        RequestFrame->Move(tab.left() + kHalfMargin, RequestFrame->top(), PreviousCommand->left() - tab.left() - kMargin,
                           listHeight);
    });
    com::trap([&] { placeIn(*RequestFrame, *MSFlexGridRequest); });
    com::trap([&] { FitNameColumn(*MSFlexGridRequest); });
    com::trap([&] {
        ResponseFrame->Move(NextCommand->left() + NextCommand->width() + kHalfMargin, ResponseFrame->top(),
                            RequestFrame->width(), listHeight);
    });
    com::trap([&] { placeIn(*ResponseFrame, *MSFlexGridResponse); });
    com::trap([&] { FitNameColumn(*MSFlexGridResponse); });
    com::trap([&] {
        ResponseCodeFrame->Move(tab.left() + kHalfMargin, RequestFrame->top() + RequestFrame->height() + kMargin,
                                tab.width() - kGridInset);
    });
    com::trap([&] { placeIn(*ResponseCodeFrame, *MSFlexGridResponseCodes); });
    com::trap([&] { FitDescriptionColumn(); });
}

void HARTEditControl::moveOffTheCells(ui::Control& editor) { editor.setLeft(-editor.width() - 1); }

void HARTEditControl::moveCellEditorsOffTheCells() {
    const std::shared_ptr<ui::Control> editors[] = {GridRequestComboBox, GridResponseComboBox, GridCodeTextBox,
                                                    GridCodeComboBox,    GridParamTextBox,     GridParamComboBox};
    for (const auto& editor : editors)
        moveOffTheCells(*editor);
}

void HARTEditControl::takePendingEdit(const ui::FlexGrid& grid) {
    // As leaving the edited cell would; a byte list's choice is taken when it is made.
    if (&grid == MSFlexGridParameter.get())
        CommitParameterCell();
    else if (&grid == MSFlexGridResponseCodes.get())
        MSFlexGridResponseCodes_LeaveCell();
}

void HARTEditControl::SortGridByHeader(ui::FlexGrid& grid, int32_t rowCount) {
    const int32_t col = grid.mouseCol();
    if (col < 0 || col >= grid.cols())
        return;
    // The rows move under the editors: an edit is taken now or never, into the row it was made on.
    takePendingEdit(grid);
    HideCellEditors();
    moveCellEditorsOffTheCells();
    const bool parameters = &grid == MSFlexGridParameter.get();
    // Taking the edit may have added or removed a row.
    const int32_t count = std::min(rowCountOf(grid), grid.rows() - 1);
    if (count > 0 && rowCount > 0) {
        const RaisedFlag busy(m_bGridBusy);
        grid.setScrollTrack(false);
        // Each row carries its place, so that its marks can follow it.
        if (parameters)
            for (int32_t row = 1; row <= count; ++row)
                grid.setRowData(row, row);
        grid.setCol(col);
        grid.setRow(1);
        grid.setRowSel(count);
        // One row is in order already; a single selected row would sort the empty rows too.
        if (count > 1)
            grid.setSort(col == kHARTEditControlLayoutSizeCol || col == kHARTEditControlLayoutCommandsCol ? ui::FlexGrid::kSortNumericAscending
                                                                : ui::FlexGrid::kSortStringAscending);
        if (parameters) {
            const auto opc = m_bOPCFlags;
            const auto persistent = m_bPersistentFlags;
            for (int32_t row = 1; row <= count; ++row) {
                const auto from = static_cast<size_t>(grid.rowData(row));
                m_bOPCFlags[static_cast<size_t>(row)] = opc.at(from);
                m_bPersistentFlags[static_cast<size_t>(row)] = persistent.at(from);
                grid.setRowData(row, row);
            }
        }
    }
    RestoreGridPosition(grid);
}

void HARTEditControl::RestoreGridPosition(ui::FlexGrid& grid) {
    const RaisedFlag busy(m_bGridBusy);
    if (!m_gridPositions.contains(grid.name()))
        RememberGridPosition(grid);
    const auto remembered = rememberedPosition(grid.name());
    const auto [col, rowText] = remembered.value_or(std::pair<int32_t, std::string>{grid.col(), std::string()});
    grid.setScrollTrack(false);
    grid.setCol(0);
    const int32_t last = grid.rows() - 1;
    int32_t row = last;
    for (int32_t r = 1; r < last; ++r) {
        if (grid.textMatrix(r, 0) == rowText) {
            row = r;
            break;
        }
    }
    // Not found, or found only in the last row, which no user edits: the first row.
    if (row >= last)
        row = std::min(1, last);
    grid.setRow(row);
    if (col >= 0 && col < grid.cols())
        grid.setCol(col);
    grid.setTopRow(row);
    com::trap([&] { grid.SetFocus(); });
    grid.setScrollTrack(true);
}

void HARTEditControl::SSTab1_Click(int16_t previousTab) {
    if (previousTab == kParameterTab)
        CommitParameterCell();
    HideCellEditors();
    // Parameter edits mark the command too; with no command shown they leave nothing to store.
    const bool noCommandShown = com::Trim(CommandNumberComboBox->text()).empty();
    if (m_bCommandModified && !(previousTab == kParameterTab && noCommandShown))
        StoreCommand();
    // The new tab is drawn before it is filled.
    os::MessageLoop::current().doEvents();
    ShowDocument();
    LayOutPage();
}

} // namespace FrameSmith
