// The page's life with the core and the grid's own handling: live updates of the shown values,
// rebuilds, status texts, the header's sort and select-all, tool tips, the remembered cell, the
// layout and the code-table cache.
#include "PandevControls/ListControl/ListControl.h"

#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "models/CommandArgs/CXML_Parameters.h"
#include "plinth/PlinthDtmMain.h"
#include "services/PandevTables/Server.h"
#include "services/PandevTables/TableEntry.h"
#include "ui/ButtonControl.h"
#include "ui/ComboBox.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/TextBox.h"

#include "com/Error.h"

namespace PandevControls {

namespace {

constexpr int16_t kListControlLiveLeftButton = 1;
constexpr long kListControlLiveCommunicationSetState = 6;
constexpr int16_t kHighLightNever = 0;
constexpr int16_t kFocusRectNone = 0;

// The cache slot of a table that is kept for the page's life: tables 2, 3, 4 and 6 to 26.
int cacheSlot(int16_t tableId) {
    // The gap at table 5 is closed up: tables 2 to 4 give slots 0 to 2, table 6 gives 3 and table
    // 26 gives 23. The array in GetCodeTable is indexed with these, so it needs at least 24
    // places.
    if (tableId >= 2 && tableId <= 4)
        return tableId - 2;
    if (tableId >= 6 && tableId <= 26)
        return tableId - 3;
    return -1;
}

} // namespace

// The parameter manager must be set before this runs, since it is dereferenced at once.
void ListControl::connectCoreHandlers() {
    auto& parameters = *m_objParameterManager;
    connectHandler(parameters.ParameterChanged, &ListControl::m_objParameterManager_ParameterChanged);
    connectHandler(parameters.RestoreData, &ListControl::m_objParameterManager_RestoreData);
    connectHandler(parameters.DeviceStatus, &ListControl::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.InformationAvailable, &ListControl::m_objParameterManager_InformationAvailable);
    connectHandler(parameterList().ParameterRemoved, &ListControl::m_objParameterListManager_ParameterRemoved);
    connectHandler(VariableTable->MouseDown, &ListControl::VariableTable_MouseDown);
    connectHandler(VariableTable->MouseMove, &ListControl::VariableTable_MouseMove);
    connectHandler(VariableTable->DblClick, &ListControl::VariableTable_DblClick);
    connectHandler(VariableTable->EnterCell, &ListControl::VariableTable_EnterCell);
    connectHandler(VariableTable->GotFocus, &ListControl::VariableTable_GotFocus);
    connectHandler(VariableTable->Scroll, &ListControl::VariableTable_Scroll);
    connectHandler(Resize, &ListControl::UserControl_Resize);
}

// --- the core's events ---

void ListControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    if (!m_bPageReady)
        return;
    const TableTextScope tableTexts(*this);
    auto& grid = *VariableTable;
    grid.setVisible(false);
    m_bSuppressCellEvents = true;
    const int32_t topRow = grid.topRow();
    const int32_t col = grid.col();
    const auto failure = com::trap([&] {
        std::shared_ptr<fdt::VariablesDocument> document;
        fdt::VariablesConverter converter;
        if (converter.Read(parameterList, document, m_objSchemaCache))
            for (const auto& variable : *document->DtmVariables()) {
                // A missing variable gives row 0, the header, which the test below passes over
                // just like a name that has no row.
                const int32_t row = variable ? rowOfCoreName(variable->name()) : 0;
                // The recolouring below moves the current cell anyway.
                if (row > 0)
                    showDeviceValue(row, variable->name(), variable, true);
            }
    });
    RecolourValues();
    // This must follow RecolourValues, because its RestorePosition makes the remembered row the
    // top row and would undo the user's scrolling. The current row is not put back here.
    if (!failure)
        com::resumeNext([&] {
            grid.setTopRow(topRow);
            grid.setCol(col);
        });
    m_bSuppressCellEvents = false;
    grid.setVisible(true);
}

// A restore starts the rows afresh from the data set. One inside the page's own access follows a
// refusal of it: what the user asked (the ticks, a typed value the device did not take) stays, so
// the next Read or Write still has it.
void ListControl::m_objParameterManager_RestoreData() {
    // Must be collected before ListParameters rebuilds the rows; outside an access the list is
    // empty and keepAsked has nothing to do.
    const auto asked = m_bOnline ? askedOfRows() : std::vector<AskedOfRow>{};
    // While this is false, Get answers the core with an empty text. It also shows, after the trap,
    // whether the listing succeeded.
    m_bListed = false;
    m_bSuppressCellEvents = true;
    com::trap([&] {
        ListParameters();
        showColouredParameters();
        m_bPageReady = true;
        // Comes last, since it lays the typed texts over the values just filled in and marks them
        // against the restored data set.
        keepAsked(asked);
    });
    // A listing that failed leaves no row with what it knew of its parameter before.
    if (!m_bListed)
        forgetRowParameters();
    m_bSuppressCellEvents = false;
}

// Collects the ticked rows and those whose value cell is underlined. The optional typed text keeps
// a cell the user emptied apart from one that was not changed. The walk moves the current cell to
// read its font and puts it back at the end.
std::vector<ListControl::AskedOfRow> ListControl::askedOfRows() {
    std::vector<AskedOfRow> asked;
    auto& grid = *VariableTable;
    if (!m_bPageReady)
        return asked;
    const int32_t row0 = grid.row();
    const int32_t col0 = grid.col();
    grid.setCol(kValueCol);
    for (int32_t r = 1; r < grid.rows(); ++r) {
        grid.setRow(r);
        AskedOfRow row;
        row.selected = isSelected(r);
        if (grid.cellFontUnderline())
            row.typed = grid.textMatrix(r, kValueCol);
        if (!row.selected && !row.typed)
            continue;
        // Kept by name, as row numbers do not survive a rebuild of the list.
        row.name = CoreParameterName(grid.textMatrix(r, kNameCol));
        asked.push_back(std::move(row));
    }
    grid.setRow(row0);
    grid.setCol(col0);
    return asked;
}

// A row whose parameter is no longer listed is dropped without a message. For the others the mark
// is worked out anew, so a typed text that now equals the data set's value comes back without its
// underline.
void ListControl::keepAsked(const std::vector<AskedOfRow>& asked) {
    auto& grid = *VariableTable;
    for (const auto& row : asked) {
        const int32_t r = rowOfCoreName(row.name);
        if (r < 1)
            continue;
        if (row.selected && !isSelected(r))
            SetCheckCell(r, kSelectCol, true);
        if (row.typed) {
            grid.setTextMatrix(r, kValueCol, *row.typed);
            grid.setRow(r);
            grid.setCol(kValueCol);
            MarkIfChanged(*row.typed);
        }
    }
}

// What the rows knew of their parameters is dropped before the new listing, because one of those
// parameters may be gone. The page becomes ready again only if both listing and showing succeed;
// until then Put and the change events are ignored.
void ListControl::m_objParameterListManager_ParameterRemoved() {
    m_bListed = false;
    forgetRowParameters();
    m_bPageReady = false;
    com::trap([&] {
        ListParameters();
        Showparameter();
        m_bPageReady = true;
    });
}

void ListControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    if (m_bOnline)
        buttonBar()->StatusText(command.empty() ? info : "Command " + command + ": " + info);
}

void ListControl::m_objParameterManager_InformationAvailable(std::string& info) {
    if (m_bPageReady)
        buttonBar()->StatusText(info);
}

// --- the grid's mouse ---

bool ListControl::IsHeaderRow(float y) {
    if (y >= 0)
        m_bMouseOnHeader = y <= static_cast<float>(VariableTable->rowHeight(0));
    return m_bMouseOnHeader;
}

void ListControl::VariableTable_MouseDown(int16_t button, int16_t, float, float y) {
    if (button != kListControlLiveLeftButton)
        return;
    auto& grid = *VariableTable;
    if (IsHeaderRow(y)) {
        // A press on the header selects no cell, so highlight and focus frame are switched off;
        // the next left press on a row switches them on again.
        grid.setHighLight(kHighLightNever);
        grid.setFocusRect(kFocusRectNone);
        return;
    }
    grid.setHighLight(ui::FlexGrid::kHighLightAlways);
    grid.setFocusRect(ui::FlexGrid::kFocusRectLight);
    grid.SetFocus();
}

void ListControl::VariableTable_MouseMove(int16_t, int16_t, float, float) {
    auto& grid = *VariableTable;
    const int32_t row = grid.mouseRow();
    if (row <= 0 || row >= grid.rows())
        return;
    // Where no text is found the tool tip is not cleared, so the one set last remains.
    if (!rowParameter(row))
        return;
    if (const auto entry = parameterList().ReadEntryByName(CoreParameterName(grid.textMatrix(row, kNameCol))))
        grid.setToolTipText(entry->descriptor());
}

void ListControl::sortByColumn(int32_t col) {
    auto& grid = *VariableTable;
    // The editors lie over a cell that is about to move, so they go first.
    hideEditors();
    // The grid sorts by its current column, which is why the column is set before the sort; a
    // column out of range leaves the present one in force.
    if (col >= 0 && col < grid.cols())
        grid.setCol(col);
    m_rowIndexFollowsNameOrder = false;
    grid.setSort(ui::FlexGrid::kSortStringAscending);
    // Has to come between the sort and the recolouring: RecolourValues ends in RestorePosition,
    // which looks up the remembered row by name and needs its new place.
    indexRows();
    RecolourValues();
}

// A double click on the header of a box column sets or clears that column in one go. The select
// column needs the online state, the persistent and OPC columns the admin service.
void ListControl::VariableTable_DblClick() {
    if (m_bDataSetIsLocked || !IsHeaderRow(-1))
        return;
    auto& grid = *VariableTable;
    const bool wasSuppressed = m_bSuppressCellEvents;
    m_bSuppressCellEvents = true;
    grid.setVisible(false);
    com::trap([&] {
        const int32_t col = grid.mouseCol();
        const bool online = m_objPlinthDtm->State() == kListControlLiveCommunicationSetState;
        bool admin = false;
        if (const auto dtm = m_objDtm.lock())
            admin = dtm->IsService(PandevDtm::ServiceType::adminSupport);
        if (col == kSelectCol && online) {
            const bool tick = !m_bAllSelected;
            if (!tick && !m_objParameterManager->IsSILMode())
                buttonBar()->EnableWrite();
            m_bAllSelected = tick;
            for (int32_t r = 1; r < grid.rows(); ++r)
                setBox(r, kSelectCol, tick);
            // The buttons follow the whole selection once.
            if (grid.rows() > 1)
                followSelection(tick);
            // Comes after followSelection, so Write ends up disabled after ticking all rows
            // whatever that call did to the buttons.
            if (tick)
                buttonBar()->DisableWrite();
        } else if ((col == kPersistentCol || col == kOpcCol) && admin) {
            // The reference picks the flag of the clicked column, so the two columns toggle
            // independently.
            bool& all = col == kPersistentCol ? m_bAllPersistent : m_bAllOpc;
            all = !all;
            for (int32_t r = 1; r < grid.rows(); ++r)
                setBox(r, col, all);
        }
    });
    grid.setVisible(true);
    m_bSuppressCellEvents = wasSuppressed;
}

// --- the remembered cell ---

void ListControl::RememberPosition() {
    auto& grid = *VariableTable;
    // Header clicks are left out, so sorting does not replace the remembered cell.
    if (grid.mouseRow() == 0 || IsHeaderRow(-1) || grid.row() < 1)
        return;
    m_iLastCol = static_cast<int16_t>(grid.col());
    // The name is kept and not the row number, since a sort or a rebuild moves the rows.
    m_strLastRowName = grid.textMatrix(grid.row(), kNameCol);
}

// The remembered row becomes the top row and the current one; a row that is gone gives the last.
void ListControl::RestorePosition() {
    if (m_strLastRowName.empty())
        return;
    auto& grid = *VariableTable;
    int32_t row = rowOfCoreName(CoreParameterName(m_strLastRowName));
    if (row < 1)
        row = grid.rows() - 1;
    // The steps are wrapped one by one so that a failure in one, such as a row that cannot be the
    // top row, does not keep the others from running.
    com::resumeNext([&] { grid.setTopRow(row); });
    com::resumeNext([&] { grid.setRow(row); });
    com::resumeNext([&] { grid.setCol(m_iLastCol); });
    // A user typing into an editor keeps it.
    if (!TextInput->visible() && !CodeTableInput->visible() && !DateInput->visible())
        com::resumeNext([&] { grid.SetFocus(); });
}

void ListControl::VariableTable_EnterCell() {
    // The page's own walks enter many cells; without this test they would overwrite the cell the
    // user was on.
    if (!m_bSuppressCellEvents)
        RememberPosition();
}

void ListControl::VariableTable_GotFocus() {
    // The text box is not hidden here because it hides itself in TextInput_LostFocus.
    CodeTableInput->setVisible(false);
    DateInput->setVisible(false);
}

// An editor is a control of its own and does not scroll along, so it would end up over another
// cell.
void ListControl::VariableTable_Scroll() { hideEditors(); }

// --- layout ---

void ListControl::UserControl_Resize() {
    com::trap([&] {
        auto& bar = *buttonBar();
        const float width = this->width();
        const float height = this->height();
        // The frame keeps 100 free and the table 200, both above the button bar. For a page of
        // 10000 by 6000 with a bar 500 high, the frame becomes 9900 by 5400 and the table 9800 by
        // 5300.
        Frame1->Move(Frame1->left(), Frame1->top(), width - 100, height - 100 - bar.height());
        bar.SetSize(height, width);
        VariableTable->Move(VariableTable->left(), VariableTable->top(), width - 200, height - 200 - bar.height());
        hideEditors();
    });
}

// --- code tables ---

std::shared_ptr<com::Collection<std::shared_ptr<PandevTables::TableEntry>>> ListControl::GetCodeTable(int16_t tableId) {
    const int slot = cacheSlot(tableId);
    if (slot < 0)
        return m_objTableServer->GetTable(tableId);
    auto& cached = m_colCodeTables[static_cast<size_t>(slot)];
    // A table the server could not give leaves the slot empty, so the next call asks again. Tables
    // without a slot are fetched on each call.
    if (!cached)
        cached = m_objTableServer->GetTable(tableId);
    return cached;
}

} // namespace PandevControls
