/*
 * Shows parameters in three grids side by side that share one row number: names with a difference
 * mark, data-set values and device values. Attach builds the sorted row list and must come before
 * the calls that show or collect values. A cell's underline is the record that it was changed by a
 * drag; SetValueCell keeps it in step with the stored code, the known flag, the change counters
 * and the mark. ChangedCellsDocument later turns the underlined cells into a document for the
 * page. The grids are sized to their full content, so scrolling moves them as a whole by the
 * distance the bars have travelled.
 */
#include "PandevControls/CompData/CompData.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "common/ValueTexts.h"
#include "core/device/ShownValue.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/ResourceServer.h"
#include "ui/Colors.h"
#include "ui/DataObject.h"
#include "ui/FlexGrid.h"
#include "ui/HScrollBar.h"
#include "ui/Metrics.h"
#include "ui/Picture.h"
#include "ui/PictureBox.h"
#include "ui/Screen.h"
#include "ui/UserInput.h"
#include "ui/VScrollBar.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace PandevControls {

namespace {

// The grid names double as the drag payload: a drag stores the name of its source grid and the
// drop compares it with these.
constexpr const char* kInstName = "InstDataTable";
constexpr const char* kDevName = "DevDataTable";
constexpr const char* kCompDataPlaceholder = "-/-";
constexpr int32_t kCompDataRowHeight = 350;
// In twips like the row height, so the mark column is 700 wide.
constexpr float kMarkColumnWidth = 2 * kCompDataRowHeight;
// Room for the mark column and the gap between the names and the values.
constexpr float kHeaderExtra = 400;
constexpr float kGap = 180;
constexpr float kValueExtra = 360;
constexpr int kScrollMetric = 20; // SM_CYVSCROLL
// Margin right of and below the grids, in pixels; NeededWidth and NeededHeight convert it to
// twips.
constexpr int kEdgePixels = 8;
// The largest 16-bit signed value, which is as far as a bar's position can count.
constexpr int32_t kMaxScroll = 32767;
constexpr int16_t kHeadingMark = 1805;
constexpr int16_t kHeadingName = 1806;
constexpr int16_t kHeadingInstance = 1807;
constexpr int16_t kHeadingDevice = 1808;
constexpr int16_t kDragOffTip = 1821;

// Parameters the device reports but the user never carries across: command bookkeeping, the
// country and unit settings, the clock and the device-variable slots.
constexpr std::array<std::string_view, 15> kNeverCompared = {
    "CMD_89_FLAG",        "CMD_NUM",            "COUNTRY_CODE",       "SI_UNITS",           "CURRENT_DATE",
    "CURRENT_TIME_OF_DAY", "TIME_SET_CODE",     "DEV_VAR_CODE_SLOT0", "DEV_VAR_CODE_SLOT1", "DEV_VAR_CODE_SLOT2",
    "DEV_VAR_CODE_SLOT3", "DEV_VAR_CODE_SLOT4", "DEV_VAR_CODE_SLOT5", "DEV_VAR_CODE_SLOT6", "DEV_VAR_CODE_SLOT7"};

bool neverCompared(const std::string& name) {
    return std::find(kNeverCompared.begin(), kNeverCompared.end(), name) != kNeverCompared.end();
}

// Admits persistent parameters that are not internal and have a writable value, since only a
// writable one could be carried. The pointers are tested from left to right before they are
// followed.
bool isComparable(CommandArgs::CXML_Parameter& parameter) {
    if (!parameter.persistent() || parameter.internal())
        return false;
    const auto variable = parameter.DtmVariable();
    return variable && variable->Value() && variable->Value()->writeAccess();
}

bool isTextType(int32_t dataType) { return dataType == fdt::fdt_ascii || dataType == fdt::fdt_packedAscii; }

// Scroll units for a range in twips: each unit stands for `unit` twips, so the bar's 16 bits
// reach every row of a long view.
int16_t units(float twips, int32_t unit) {
    // Rounding up lets the last part of a step be reached: 70000 twips at 3 per unit give 23334,
    // not 23333. The cap comes before the cast, which could not hold a larger number.
    return static_cast<int16_t>(std::min<int32_t>(kMaxScroll, static_cast<int32_t>(std::ceil(twips / unit))));
}

} // namespace

// build() connects handlers through shared_from_this, which needs an owning shared_ptr. It would
// throw if called from the constructor.
std::shared_ptr<CompData> CompData::create() {
    auto view = std::make_shared<CompData>();
    view->build();
    return view;
}

CompData::~CompData() = default;

void CompData::build() {
    Move(0, 0, 7980, 5460);
    HeaderTable = add<ui::FlexGrid>("HeaderTable");
    InstDataTable = add<ui::FlexGrid>(kInstName);
    DevDataTable = add<ui::FlexGrid>(kDevName);
    HScroll = add<ui::HScrollBar>("HScroll");
    VScroll = add<ui::VScrollBar>("VScroll");
    PicScroll = add<ui::PictureBox>("PicScroll");
    picExcl = add<ui::PictureBox>("picExcl");
    HeaderTable->setCols(2);
    HeaderTable->setFixedCols(0);
    for (const auto& grid : {InstDataTable, DevDataTable}) {
        grid->setCols(1);
        grid->setFixedCols(0);
        // The mouse pointer is also the drag switch: no-drop means off, arrow means on.
        // IsDragEnabled and ValueGrid_MouseMove read it back, so changing it for looks alone would
        // change behaviour.
        grid->setMousePointer(ui::FlexGrid::kPointerNoDrop);
    }
    for (const auto& bar : std::initializer_list<std::shared_ptr<ui::Control>>{HScroll, VScroll, PicScroll})
        bar->setVisible(false);
    picExcl->Move(0, 0, 240, 240);
    picExcl->setBorderStyle(0);
    // Stays hidden; it merely holds the picture that UpdateDifferenceMark puts into the mark
    // cells.
    picExcl->setVisible(false);
    picExcl->setPicture(ui::Picture::embedded("DifferenceMark", 16, 16));
    connectHandlers();
}

// Connects an event to a member function by way of a weak reference, so the connection does not
// keep the view alive. The connections are kept in m_connections with the view.
template <class... Args, class... Params>
void CompData::connectHandler(com::Event<Args...>& event, void (CompData::*handler)(Params...)) {
    m_connections.push_back(com::connectWeakly(event, std::static_pointer_cast<CompData>(shared_from_this()), handler));
}

void CompData::connectHandlers() {
    // The view holds the grids and the grids hold these handlers, so shared pointers captured here
    // would form a cycle and neither would be freed. The captured grid tells the common handler
    // which side the event came from.
    std::weak_ptr<CompData> weak = std::static_pointer_cast<CompData>(shared_from_this());
    for (const auto& grid : {InstDataTable, DevDataTable}) {
        std::weak_ptr<ui::FlexGrid> weakGrid = grid;
        m_connections.push_back(grid->MouseMove.connect([weak, weakGrid](int16_t button, int16_t, float, float y) {
            const auto view = weak.lock();
            const auto g = weakGrid.lock();
            if (view && g)
                view->ValueGrid_MouseMove(*g, button, y);
        }));
        m_connections.push_back(grid->OLEStartDrag.connect(
            [weak, weakGrid](const std::shared_ptr<ui::DataObject>& data, int32_t& allowed) {
                const auto view = weak.lock();
                const auto g = weakGrid.lock();
                if (view && g)
                    view->ValueGrid_OLEStartDrag(*g, data, allowed);
            }));
        m_connections.push_back(grid->OLEDragDrop.connect(
            [weak, weakGrid](const std::shared_ptr<ui::DataObject>& data, int32_t&, int16_t, int16_t, float, float) {
                const auto view = weak.lock();
                const auto g = weakGrid.lock();
                if (view && g)
                    view->ValueGrid_OLEDragDrop(*g, data);
            }));
        connectHandler(grid->OLECompleteDrag, &CompData::ValueGrid_OLECompleteDrag);
    }
    connectHandler(Show, &CompData::UserControl_Show);
    connectHandler(Resize, &CompData::UserControl_Resize);
    connectHandler(Paint, &CompData::UserControl_Paint);
    // Change and Scroll may both report the same position. ScrollContent works with the distance
    // from the last one, so the second call moves nothing.
    connectHandler(HScroll->Change, &CompData::ScrollContent);
    connectHandler(HScroll->Scroll, &CompData::ScrollContent);
    connectHandler(VScroll->Change, &CompData::ScrollContent);
    connectHandler(VScroll->Scroll, &CompData::ScrollContent);
}

// --- what the page calls ---

void CompData::Attach(const std::shared_ptr<PandevDtm::ParameterManager>& parameterManager,
                      const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                      const std::shared_ptr<xml::SchemaCache>& schemaCache) {
    // Starts the view afresh for a parameter manager. The clearing of the names matters most:
    // ParameterNames returns its stored list while there is one, and rows of an earlier data set
    // would remain.
    m_objResourceServer = resourceServer;
    m_sResourcePath = os::programFolder() + "\\PandevResources";
    m_objTables = std::make_shared<PandevTables::Server>();
    m_objTables->Initialize(resourceServer);
    // A missing manager raises an error here, which ends the page's Init, instead of failing later
    // at the first list.
    m_objParameterManager = com::required(parameterManager, "CompData", "The view was given no parameter manager");
    m_objDataSetList = m_objParameterManager->ParameterListManager();
    m_objDeviceList = m_objParameterManager->OnlineParameterListManager();
    m_objSchemaCache = schemaCache;
    m_asNames.clear();
    m_rowOfName.clear();
    m_instanceCodes.clear();
    m_deviceCodes.clear();
    m_instanceKnown.clear();
    m_deviceKnown.clear();
    m_lChangedInstance = 0;
    m_lChangedDevice = 0;
    // SizeGrids comes first because it builds the row list. Until then rowCount() is 0 and the
    // filling loops would do nothing.
    SizeGrids();
    ArrangeGrids();
    FillHeadings();
    // The device column is cleared after this, so the page opens with data-set values on one side
    // and "-/-" on the other until a read brings values.
    ShowValues(InstanceData, m_objDataSetList);
    ClearValues(*DevDataTable);
    InstDataTable->setMousePointer(ui::FlexGrid::kPointerNoDrop);
    DevDataTable->setMousePointer(ui::FlexGrid::kPointerNoDrop);
}

// With the names gone rowCount() is 0, so the row loops find nothing to do, and the mouse handler
// tests the released pointers before it uses them.
void CompData::Detach() {
    m_objResourceServer.reset();
    m_objTables.reset();
    m_objParameterManager.reset();
    m_objDataSetList.reset();
    m_objDeviceList.reset();
    m_objSchemaCache.reset();
    m_asNames.clear();
    m_rowOfName.clear();
    m_instanceCodes.clear();
    m_deviceCodes.clear();
    m_instanceKnown.clear();
    m_deviceKnown.clear();
}

// Redraws a whole side from the list and drops its change marks, because the cells are set as
// unchanged. An unknown side or a missing list leaves everything as it is.
void CompData::ShowValues(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list) {
    const auto grid = gridOf(side);
    if (!grid || !list)
        return;
    // Row 0 is the heading; values begin at row 1 in these loops.
    for (int32_t row = 1; row < rowCount(); ++row) {
        const auto& name = m_asNames[row];
        const com::Variant value = list->GetValueByName(name);
        SetValueCell(*grid, row, ValueText(value, name, PandevDtm::ShownOriginOf(*list, name)), false,
                     CodeOfValue(value, name), HoldsValue(*list, name, value));
    }
}

// Like ShowValues, but for the named rows, so other changed cells keep their marks. Names without
// a row are skipped.
void CompData::ShowValuesOf(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list,
                            const std::vector<std::string>& names) {
    const auto grid = gridOf(side);
    if (!grid || !list)
        return;
    for (const auto& name : names) {
        const auto found = m_rowOfName.find(name);
        if (found == m_rowOfName.end())
            continue;
        const com::Variant value = list->GetValueByName(name);
        SetValueCell(*grid, found->second, ValueText(value, name, PandevDtm::ShownOriginOf(*list, name)), false,
                     CodeOfValue(value, name), HoldsValue(*list, name, value));
    }
}

// Collects the underlined cells of one side as a variables document. The result is empty when
// there is nothing to write and also when something fails; a caller that must tell these apart
// asks HasChangedCells.
std::string CompData::ChangedCellsDocument(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list) {
    const auto grid = gridOf(side);
    if (!grid || !list)
        return {};
    std::string text;
    const auto failure = com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        for (int32_t row = 1; row < rowCount(); ++row) {
            // The underline is read from the selected cell, so the row has to be selected first.
            grid->setRow(row);
            if (!grid->cellFontUnderline())
                continue;
            const auto& name = m_asNames[row];
            const auto dataType = list->GetTypeByName(name);
            const std::string cell = grid->textMatrix(row, 0);
            // Such a cell is left out but stays marked and counted, which is how the page learns
            // that not all changes could go.
            if (!IsApplicableValue(dataType, cell))
                continue;
            // The code the cell was filled with goes along, since a text can belong to more than
            // one code of a table.
            const auto held = codesOf(*grid)[static_cast<size_t>(row)];
            document->DtmVariables()->Add(PandevDtm::CreateVariable(name, dataType, ValueFromText(cell, name, held)));
        }
        if (document->DtmVariables()->Count() == 0)
            return;
        // A failed conversion must not hand on a partly written text.
        if (!fdt::VariablesConverter().Write(document, text))
            text.clear();
    });
    return failure ? std::string() : text;
}

// Names the rows whose data-set cell still shows exactly what the device cell holds. If a data-set
// cell was filled with "mA" and a later read brings "V", the texts differ and the row no longer
// counts. A marked device cell rules the row out as well, because its value does not come from the
// device.
std::vector<std::string> CompData::CarriedFromDevice() {
    std::vector<std::string> names;
    for (int32_t row = 1; row < rowCount(); ++row) {
        InstDataTable->setRow(row);
        DevDataTable->setRow(row);
        InstDataTable->setCol(0);
        DevDataTable->setCol(0);
        if (InstDataTable->cellFontUnderline() && !DevDataTable->cellFontUnderline() &&
            com::RTrim(InstDataTable->textMatrix(row, 0)) == com::RTrim(DevDataTable->textMatrix(row, 0)) &&
            codesOf(*InstDataTable)[static_cast<size_t>(row)] == codesOf(*DevDataTable)[static_cast<size_t>(row)])
            names.push_back(m_asNames[row]);
    }
    return names;
}

// The counters are changed in SetValueCell when a mark comes or goes, so no walk over the cells is
// needed.
bool CompData::HasPendingChanges() const { return m_lChangedInstance > 0 || m_lChangedDevice > 0; }

bool CompData::HasChangedCells(int32_t side) const {
    if (side == InstanceData)
        return m_lChangedInstance > 0;
    if (side == DeviceData)
        return m_lChangedDevice > 0;
    return false;
}

// Takes new values from a document into the data-set column; the device column is not touched,
// apart from the shared difference mark. A document that cannot be read is ignored.
void CompData::ShowChangedParameters(const std::string& parameterList) {
    std::shared_ptr<fdt::VariablesDocument> document;
    if (com::trap([&] { fdt::VariablesConverter().Read(parameterList, document, m_objSchemaCache); }) || !document)
        return;
    const auto& variables = *document->DtmVariables();
    // The variables are counted from 1.
    for (long i = 1; i <= variables.Count(); ++i) {
        // One trap for each variable, so an error in one leaves the others to be shown.
        com::trap([&] {
            const auto& variable = variables.Item(i);
            const auto found = m_rowOfName.find(variable->name());
            if (found == m_rowOfName.end())
                return;
            const auto value = PandevDtm::GetVariableValueTrimmed(variable);
            const std::string& name = variable->name();
            SetValueCell(*InstDataTable, found->second, ValueText(value, name, PandevDtm::ShownOriginOf(*m_objDataSetList, name)),
                         false, CodeOfValue(value, name), HoldsValue(*m_objDataSetList, name, value));
        });
    }
}

void CompData::EnableDrag() {
    InstDataTable->setMousePointer(ui::FlexGrid::kPointerArrow);
    DevDataTable->setMousePointer(ui::FlexGrid::kPointerArrow);
}

// False for an unknown side as well.
bool CompData::IsDragEnabled(int32_t side) const {
    const auto grid = gridOf(side);
    return grid && grid->mousePointer() == ui::FlexGrid::kPointerArrow;
}

// After a successful write, makes the changed device cells the device's known values and takes off
// their marks. Unmarked rows are not touched.
void CompData::AcceptDeviceChanges() {
    for (int32_t row = 1; row < rowCount(); ++row) {
        DevDataTable->setRow(row);
        if (!DevDataTable->cellFontUnderline())
            continue;
        const auto& name = m_asNames[row];
        // Device cells are changed by dragging from the data-set column, so the value is fetched
        // from the data-set list. Converting the shown text back could lose digits or a code. The
        // device list is updated before the cell is drawn, because the cell's text and known flag
        // are worked out from that list.
        const auto value = m_objDataSetList->GetValueByName(name);
        m_objDeviceList->SetValueByName(name, value, m_objDeviceList->GetTypeByName(name));
        SetValueCell(*DevDataTable, row, ValueText(value, name, PandevDtm::ShownOriginOf(*m_objDeviceList, name)), false,
                     CodeOfValue(value, name), HoldsValue(*m_objDeviceList, name, value));
    }
}

// In twips: a bar of 17 pixels at 15 twips each gives 255.
float CompData::BarThickness() const {
    return static_cast<float>(ui::Metrics::systemMetric(kScrollMetric) * ui::Screen::TwipsPerPixelX());
}

// Measures the rightmost grid edge and stores the result for UserControl_Resize, which compares
// but does not measure. An edge at 7000 with 15 twips per pixel gives 7000 + 8 * 15 = 7120. If no
// grid reaches beyond zero, the inner width less one bar is used.
float CompData::NeededWidth() {
    float right = 0;
    for (const auto& grid : {HeaderTable, InstDataTable, DevDataTable})
        right = std::max(right, grid->left() + grid->width());
    m_sngNeededWidth = right > 0 ? right + kEdgePixels * ui::Screen::TwipsPerPixelX() : scaleWidth() - BarThickness();
    return m_sngNeededWidth;
}

// The same measurement downwards, from the lowest grid edge, stored in m_sngNeededHeight.
float CompData::NeededHeight() {
    float bottom = 0;
    for (const auto& grid : {HeaderTable, InstDataTable, DevDataTable})
        bottom = std::max(bottom, grid->top() + grid->height());
    m_sngNeededHeight =
        bottom > 0 ? bottom + kEdgePixels * ui::Screen::TwipsPerPixelY() : scaleHeight() - BarThickness();
    return m_sngNeededHeight;
}

// Builds the row list on the first call and returns the stored one afterwards. The index of a name
// is its grid row, so the order must not change while cells are filled: codes, known flags and
// marks are found by the same number.
const std::vector<std::string>& CompData::ParameterNames() {
    if (!m_asNames.empty())
        return m_asNames;
    // Entry 0 stands for the heading row, so even without a data set the list has one entry and
    // the grids have one row.
    std::vector<com::Variant> names{com::Variant(std::string())};
    if (m_objDataSetList) {
        const auto set = m_objDataSetList->variables();
        const auto& parameters = *com::required(set, "CompData", "No parameter list")->Parameter();
        for (long i = 1; i <= parameters.Count(); ++i) {
            const auto& name = parameters.KeyOf(i);
            if (!neverCompared(name) && isComparable(*parameters.Item(i)))
                names.emplace_back(name);
        }
    }
    // The sort includes the blank heading entry, and the row numbering relies on it ending up
    // first.
    if (names.size() > 1)
        controls::QuickSortVariants(names, 0, static_cast<int32_t>(names.size()) - 1);
    m_asNames.reserve(names.size());
    for (const auto& name : names)
        m_asNames.push_back(com::CStr(name));
    m_rowOfName.reserve(m_asNames.size());
    // The first row of a name wins, as a walk down the rows would find it.
    for (size_t row = 1; row < m_asNames.size(); ++row)
        m_rowOfName.emplace(m_asNames[row], static_cast<int32_t>(row));
    return m_asNames;
}

// --- building the grids ---

void CompData::SizeGrids() {
    // The count includes the heading: 100 parameters make 101 rows and a height of 101 * 350 =
    // 35350 twips.
    const int32_t rows = static_cast<int32_t>(ParameterNames().size());
    for (const auto& grid : {HeaderTable, InstDataTable, DevDataTable}) {
        grid->setRows(rows);
        grid->setFixedRows(1);
        grid->setRowHeightMin(kCompDataRowHeight);
        grid->setHeight(static_cast<float>(kCompDataRowHeight * rows));
    }
    // Room for three columns of 32 letters "s" plus the extras that ArrangeGrids subtracts again;
    // the two formulas must stay inverse to each other. With a letter of 90 and a bar of 255 the
    // width is 8640 + 360 + 510 + 400 = 9910, and ArrangeGrids gets back (9910 - 400 - 360 - 510)
    // / 3 = 2880, which is 32 * 90.
    setWidth(3 * 32 * TextWidth("s") + kValueExtra + 2 * BarThickness() + kHeaderExtra);
    setHeight(HeaderTable->height());
}

void CompData::ArrangeGrids() {
    // While the horizontal bar shows, the columns keep their widths and are merely placed;
    // dividing a too narrow view would squeeze them although it can be scrolled.
    if (!HScroll->visible()) {
        const float w = std::max(0.0f, (scaleWidth() - kHeaderExtra - kValueExtra - 2 * BarThickness()) / 3);
        InstDataTable->setWidth(w);
        DevDataTable->setWidth(w);
        HeaderTable->setColWidth(0, static_cast<int32_t>(kMarkColumnWidth));
        HeaderTable->setWidth(w + kHeaderExtra);
        // The name column gets what the mark column leaves: a width of 2880 gives a header of 3280
        // and 2580 for the names. A very narrow view ends at 0 instead of a negative width.
        HeaderTable->setColWidth(1, std::max<int32_t>(0, static_cast<int32_t>(HeaderTable->width() - kMarkColumnWidth)));
        InstDataTable->setColWidth(0, static_cast<int32_t>(w));
        DevDataTable->setColWidth(0, static_cast<int32_t>(w));
    }
    HeaderTable->setColAlignment(1, ui::FlexGrid::kAlignLeftCenter);
    // Placed where the scrolled content lies, so a resize of a scrolled view keeps the grids
    // where the bars say they are.
    const float left = BarThickness() - m_sngLastHScroll;
    const float top = BarThickness() - m_sngLastVScroll;
    HeaderTable->Move(left, top, HeaderTable->width(), HeaderTable->height());
    // Each value grid is placed from the right edge of the grid before it, so the moves must run
    // from left to right.
    InstDataTable->Move(HeaderTable->left() + HeaderTable->width() + kGap, top, InstDataTable->width(),
                        InstDataTable->height());
    DevDataTable->Move(InstDataTable->left() + InstDataTable->width(), top, DevDataTable->width(),
                       DevDataTable->height());
}

void CompData::FillHeadings() {
    const auto text = [this](int16_t id) {
        return m_objResourceServer ? m_objResourceServer->GetText(id, m_sResourcePath) : std::string();
    };
    HeaderTable->setTextMatrix(0, 0, text(kHeadingMark));
    HeaderTable->setTextMatrix(0, 1, text(kHeadingName));
    InstDataTable->setTextMatrix(0, 0, text(kHeadingInstance));
    DevDataTable->setTextMatrix(0, 0, text(kHeadingDevice));
    for (int32_t row = 1; row < rowCount(); ++row) {
        // The names written here are read back by ValueGrid_MouseMove to find the parameter under
        // the mouse.
        HeaderTable->setTextMatrix(row, 1, m_asNames[row]);
        for (const auto& grid : {InstDataTable, DevDataTable}) {
            // Alignment applies to the selected cell, hence the selection of row and column first.
            grid->setRow(row);
            grid->setCol(0);
            grid->setCellAlignment(ui::FlexGrid::kAlignLeftCenter);
        }
    }
}

// --- value cells ---

int32_t CompData::rowCount() const { return static_cast<int32_t>(m_asNames.size()); }

// Returns a borrowed pointer that the view keeps owning, or null for a side that is neither of the
// two; callers test for it.
ui::FlexGrid* CompData::gridOf(int32_t side) const {
    if (side == InstanceData)
        return InstDataTable.get();
    if (side == DeviceData)
        return DevDataTable.get();
    return nullptr;
}

// 0 stands for a parameter without a code table. The data-set list is asked for both columns, so a
// value is translated by the same table on either side.
int32_t CompData::tableCodeOf(const std::string& name) {
    if (!m_objDataSetList)
        return 0;
    const auto parameter = m_objDataSetList->GetParameterByName(name);
    return parameter ? parameter->tableCode() : 0;
}

// False only for the placeholder that means no value. Other placeholders count as held, so their
// rows are still compared.
bool CompData::HoldsValue(PandevDtm::ParameterListManager& list, const std::string& name, const com::Variant& value) {
    const auto placeholder = PandevDtm::PlaceholderOf(value, PandevDtm::ShownOriginOf(list, name));
    return !placeholder || *placeholder != PandevDtm::kNoValueText;
}

// A placeholder comes first, then the table's text for a code, then the plain value. The separate
// traps matter: if the table lookup fails, the plain text from the first conversion remains.
std::string CompData::ValueText(const com::Variant& value, const std::string& name, const PandevDtm::ValueOrigin& origin) {
    if (const auto placeholder = PandevDtm::PlaceholderOf(value, origin))
        return *placeholder;
    std::string text;
    com::trap([&] { text = com::CStr(value); });
    com::trap([&] {
        const int32_t table = tableCodeOf(name);
        if (table == 0 || !m_objTables)
            return;
        // A value that is no number (a text of its own) shows itself.
        int32_t code = 0;
        if (com::trap([&] { code = com::CLng(value); }))
            return;
        text = PandevDtm::CodeTableText(*m_objTables, table, com::Variant(code));
    });
    return text;
}

// The way back from ValueText. If codes 4 and 7 both read "Spare" and the cell was filled for 7,
// held leads back to 7. Without a table or a matching entry the text itself is the value.
com::Variant CompData::ValueFromText(const std::string& text, const std::string& name, std::optional<int32_t> held) {
    com::Variant value(text);
    com::trap([&] {
        const int32_t table = tableCodeOf(name);
        if (table == 0 || !m_objTables)
            return;
        // The code the cell was shown for, not the first code that has its text.
        const auto entries = m_objTables->GetTable(table);
        if (const auto code = entries ? controls::CodeOfText(*entries, text, held) : std::nullopt)
            value = com::Variant(*code);
    });
    return value;
}

// Empty for a parameter without a table and for a value that is no number, because the failed
// conversion leaves the result unset.
std::optional<int32_t> CompData::CodeOfValue(const com::Variant& value, const std::string& name) {
    std::optional<int32_t> code;
    com::trap([&] {
        if (tableCodeOf(name) != 0)
            code = com::CLng(value);
    });
    return code;
}

// Returns the codes by row for one of the two value grids; a grid other than InstDataTable counts
// as the device's. The resize makes every row number valid and gives new rows no code.
std::vector<std::optional<int32_t>>& CompData::codesOf(const ui::FlexGrid& grid) {
    auto& codes = &grid == InstDataTable.get() ? m_instanceCodes : m_deviceCodes;
    codes.resize(m_asNames.size());
    return codes;
}

bool CompData::IsApplicableValue(int32_t dataType, const std::string& text) {
    // A placeholder stands for no value: stored into a number or a code it would become 0, and a
    // date would lose the value it holds. Only a text parameter takes it as it is.
    return isTextType(dataType) || !controls::IsPlaceholderText(text);
}

// Works as codesOf does; new rows start as not known.
std::vector<char>& CompData::knownOf(const ui::FlexGrid& grid) {
    auto& known = &grid == InstDataTable.get() ? m_instanceKnown : m_deviceKnown;
    known.resize(m_asNames.size());
    return known;
}

// Puts a value into a cell together with its code, known flag and change mark. Setting any of them
// elsewhere would let the counters or the difference mark drift from what is shown.
void CompData::SetValueCell(ui::FlexGrid& grid, int32_t row, const std::string& text, bool changed,
                            std::optional<int32_t> code, bool known) {
    // Stored before UpdateDifferenceMark is called, which compares the codes and known flags of
    // both sides.
    codesOf(grid)[static_cast<size_t>(row)] = code;
    knownOf(grid)[static_cast<size_t>(row)] = known;
    // Text, underline and colour below all act on the selected cell.
    grid.setRow(row);
    grid.setCol(0);
    // A text that differs only in its trailing blanks is not written again.
    if (com::RTrim(text) != com::RTrim(grid.text()))
        grid.setText(text);
    const bool was = grid.cellFontUnderline();
    grid.setCellFontUnderline(changed);
    grid.setCellForeColor(changed ? ui::kColorHighlight : ui::kColorWindowText);
    // Counts the change of state, not the call: marking a cell twice adds 1, and clearing an
    // unmarked cell subtracts nothing.
    if (was != changed) {
        auto& count = &grid == InstDataTable.get() ? m_lChangedInstance : m_lChangedDevice;
        count += changed ? 1 : -1;
    }
    UpdateDifferenceMark(row);
    // Raised last, because the page answers by asking HasPendingChanges and must find the new
    // count.
    DataApplyNecessary.raise();
}

// Tells apart rows that read alike but hold different codes, such as 4 and 7 with one text. If
// either side has no code, the codes say nothing and the comparison of texts decides.
bool CompData::sameCode(int32_t row) {
    const auto& instance = codesOf(*InstDataTable)[static_cast<size_t>(row)];
    const auto& device = codesOf(*DevDataTable)[static_cast<size_t>(row)];
    return !instance || !device || *instance == *device;
}

// Works out the mark of one row from both sides. A change on just one side shows the picture even
// when the texts now agree, since the value is not applied yet. Otherwise a row with an unknown
// side shows "-/-", equal rows show nothing and different ones the picture. It selects the row in
// all three grids, so callers cannot count on their selection afterwards.
void CompData::UpdateDifferenceMark(int32_t row) {
    const bool instChanged = [&] {
        InstDataTable->setRow(row);
        return InstDataTable->cellFontUnderline();
    }();
    const bool devChanged = [&] {
        DevDataTable->setRow(row);
        return DevDataTable->cellFontUnderline();
    }();
    // A row whose one side holds no value is neither equal nor different: it was not compared,
    // and its mark cell says so with "-/-".
    const bool compared = knownOf(*InstDataTable)[static_cast<size_t>(row)] && knownOf(*DevDataTable)[static_cast<size_t>(row)];
    const bool notCompared = instChanged == devChanged && !compared;
    // Blanks before a text are the device's own; only the padding behind it is let go.
    const bool equal = !notCompared && instChanged == devChanged &&
                       com::RTrim(InstDataTable->textMatrix(row, 0)) == com::RTrim(DevDataTable->textMatrix(row, 0)) && sameCode(row);
    // Text and picture are both written each time, so what an earlier state left in the cell
    // disappears.
    HeaderTable->setTextMatrix(row, 0, notCompared ? kCompDataPlaceholder : "");
    HeaderTable->setRow(row);
    HeaderTable->setCol(0);
    HeaderTable->setCellPicture(equal || notCompared ? nullptr : picExcl->picture());
    HeaderTable->setCellPictureAlignment(ui::FlexGrid::kAlignCenterCenter);
}

// Fills a column with "-/-" without SetValueCell, so underlines, counters and the event are left
// out. Attach uses it for the device column before a read. The reference to the codes stays valid
// in the loop because the later resizes keep the same size.
void CompData::ClearValues(ui::FlexGrid& grid) {
    auto& codes = codesOf(grid);
    for (int32_t row = 1; row < rowCount(); ++row) {
        grid.setTextMatrix(row, 0, kCompDataPlaceholder);
        codes[static_cast<size_t>(row)].reset();
        knownOf(grid)[static_cast<size_t>(row)] = false;
        UpdateDifferenceMark(row);
    }
}

void CompData::CopySelectedValues(ui::FlexGrid& source, ui::FlexGrid& target) {
    // A selection made upwards runs from RowSel to Row; either way its rows are copied.
    const int32_t first = std::min(source.row(), source.rowSel());
    // Both ends are taken before the loop, because SetValueCell updates the difference mark and
    // thereby moves the selection in the source grid too.
    const int32_t last = std::max(source.row(), source.rowSel());
    com::trap([&] {
        // The heading row is left out even when it is part of the selection: a selection from row
        // 0 to 3 copies rows 1 to 3.
        for (int32_t row = std::max(first, 1); row <= last && row < rowCount(); ++row) {
            const std::string text = source.textMatrix(row, 0);
            const auto code = codesOf(source)[static_cast<size_t>(row)];
            const bool known = knownOf(source)[static_cast<size_t>(row)];
            // A cell that already holds the same text and code is not marked as changed, so it
            // will not be written later. Equal text with another code is copied.
            if (com::RTrim(text) != com::RTrim(target.textMatrix(row, 0)) || code != codesOf(target)[static_cast<size_t>(row)])
                SetValueCell(target, row, text, true, code, known);
        }
    });
}

// --- the drag of values ---

void CompData::ValueGrid_MouseMove(ui::FlexGrid& grid, int16_t button, float) {
    // The drag begins with a move while the left button is down and the pointer allows it.
    const bool dragOn = grid.mousePointer() != ui::FlexGrid::kPointerNoDrop;
    if (button == ui::UserInput::kLeftButton && dragOn)
        grid.OLEDrag();
    com::trap([&] {
        if (!dragOn) {
            // While dragging is off, the tip shows a text for that state in place of the
            // parameter's description.
            grid.setToolTipText(m_objResourceServer ? m_objResourceServer->GetText(kDragOffTip, m_sResourcePath) : "");
            return;
        }
        std::string tip;
        const int32_t row = grid.mouseRow();
        if (row >= 0 && row < HeaderTable->rows() && m_objDataSetList) {
            const auto parameter = m_objDataSetList->GetParameterByName(HeaderTable->textMatrix(row, 1));
            if (parameter && parameter->DtmVariable())
                tip = parameter->DtmVariable()->descriptor();
        }
        grid.setToolTipText(tip);
    });
}

// Hands over the grid's name, not its values; those are read from the source grid at the drop,
// with their codes and known flags.
void CompData::ValueGrid_OLEStartDrag(ui::FlexGrid& grid, const std::shared_ptr<ui::DataObject>& data,
                                      int32_t& allowed) {
    data->Clear();
    data->SetData(com::Variant(grid.name()));
    allowed = ui::FlexGrid::kDropEffectCopy;
    // Drops are accepted just while a drag of this view runs; ValueGrid_OLECompleteDrag closes
    // them again.
    setDropMode(ui::FlexGrid::kOleDropManual);
    grid.setMousePointer(ui::FlexGrid::kPointerArrow);
}

// Copies only across the two columns. A drop on the source grid itself, or a payload with another
// text, changes nothing.
void CompData::ValueGrid_OLEDragDrop(ui::FlexGrid& grid, const std::shared_ptr<ui::DataObject>& data) {
    std::string source;
    if (com::trap([&] { source = com::CStr(data->GetData()); }))
        return;
    if (&grid == InstDataTable.get() && source == kDevName)
        CopySelectedValues(*DevDataTable, *InstDataTable);
    else if (&grid == DevDataTable.get() && source == kInstName)
        CopySelectedValues(*InstDataTable, *DevDataTable);
}

void CompData::ValueGrid_OLECompleteDrag(int32_t&) { setDropMode(ui::FlexGrid::kOleDropNone); }

void CompData::setDropMode(int16_t mode) {
    InstDataTable->setOleDropMode(mode);
    DevDataTable->setOleDropMode(mode);
}

// --- scrolling: the whole view scrolls, the grids never do ---

void CompData::UserControl_Show() {
    // Both sizes must be measured first, since the resize decides about the bars from the stored
    // values.
    NeededHeight();
    NeededWidth();
    UserControl_Resize();
}

void CompData::UserControl_Paint() {
    // A bar width that differs from the system's means the layout is missing or outdated. The
    // resize sets the width to match, so later paints skip it.
    if (VScroll->width() != BarThickness())
        UserControl_Resize();
}

// Decides which bars are needed, places them, sets their ranges, and then moves the content to the
// resulting position. Most steps run in their own resumeNext, so an error in one does not keep the
// rest from being laid out.
void CompData::UserControl_Resize() {
    // Outside user mode, as in a form designer, the bars stay hidden and the grids are just
    // arranged.
    if (!ambientUserMode()) {
        for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{HScroll, VScroll, PicScroll})
            control->setVisible(false);
        com::resumeNext([&] { ArrangeGrids(); });
        return;
    }
    const float tw = static_cast<float>(ui::Screen::TwipsPerPixelX() * ui::Metrics::systemMetric(kScrollMetric));
    const float th = static_cast<float>(ui::Screen::TwipsPerPixelY() * ui::Metrics::systemMetric(kScrollMetric));
    const float innerWidth = scaleWidth();
    const float innerHeight = scaleHeight();
    bool needH = false;
    bool needV = false;
    com::resumeNext([&] {
        // A bar that shows takes room from the other direction, so its thickness is subtracted
        // before the comparison. Visibility here is that of the previous layout.
        needH = innerWidth - (VScroll->visible() ? VScroll->width() : 0) < m_sngNeededWidth;
        needV = innerHeight - (HScroll->visible() ? HScroll->height() : 0) < m_sngNeededHeight;
    });
    com::resumeNext([&] {
        // Each bar is shortened where the other one runs, and PicScroll covers the corner left
        // between them.
        VScroll->Move(std::max(0.0f, innerWidth - tw), 0, tw, std::max(0.0f, innerHeight - (needH ? th : 0)));
    });
    com::resumeNext([&] {
        HScroll->Move(0, std::max(0.0f, innerHeight - th), std::max(0.0f, innerWidth - (needV ? tw : 0)), th);
    });
    com::resumeNext([&] { PicScroll->Move(std::max(0.0f, innerWidth - tw), std::max(0.0f, innerHeight - th), tw, th); });
    com::resumeNext([&] {
        VScroll->setVisible(needV);
        HScroll->setVisible(needH);
        PicScroll->setVisible(needH && needV);
        if (needV)
            VScroll->ZOrder(0);
        if (needH)
            HScroll->ZOrder(0);
        if (needH && needV)
            PicScroll->ZOrder(0);
    });
    const auto setRange = [](ui::ScrollBar& bar, bool needed, float needSize, float visible, int32_t& unit) {
        if (!needed) {
            // Back to 0, so that ScrollContent returns the content to its unscrolled place.
            bar.setValue(0);
            bar.setMax(0);
            unit = 1;
            return;
        }
        const float range = std::max(0.0f, needSize - visible);
        // A range beyond 32767 needs a larger step: 70000 twips give a unit of 3, a maximum of
        // 23334 and a farthest position of 70002. Smaller ranges keep a unit of 1.
        unit = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(range / kMaxScroll)));
        const int16_t max = units(range, unit);
        // The value is lowered before the maximum, so it does not lie beyond the range at any
        // moment.
        if (bar.value() > max)
            bar.setValue(max);
        bar.setMax(max);
        // A page step is the visible part: 9000 visible twips at a unit of 3 give 3000, and a
        // small step of 300. If the visible part covers the range, one page step reaches the end.
        // Neither step falls below 1.
        const int16_t large = std::max<int16_t>(1, visible >= range ? max : units(visible, unit));
        bar.setLargeChange(large);
        bar.setSmallChange(std::max<int16_t>(1, static_cast<int16_t>(com::roundHalfEven(large / 10.0))));
        bar.setEnabled(true);
    };
    com::resumeNext([&] {
        setRange(*HScroll, needH, m_sngNeededWidth, innerWidth - (needV ? VScroll->width() : 0), m_lHScrollUnit);
    });
    com::resumeNext([&] {
        setRange(*VScroll, needV, m_sngNeededHeight, innerHeight - (needH ? HScroll->height() : 0), m_lVScrollUnit);
    });
    // Must come before ArrangeGrids, which places the grids by the last scroll positions that are
    // stored here.
    com::resumeNext([&] { ScrollContent(); });
    com::resumeNext([&] { ArrangeGrids(); });
}

// Moves the content by the distance since the last call instead of to a fixed place, so the
// controls keep their spacing. Going from 350 to 1050 twips gives dy = -700 and shifts the content
// up. The bars and their corner stay where they are.
void CompData::ScrollContent() {
    const float h = static_cast<float>(HScroll->value()) * static_cast<float>(m_lHScrollUnit);
    const float v = static_cast<float>(VScroll->value()) * static_cast<float>(m_lVScrollUnit);
    const float dx = m_sngLastHScroll - h;
    const float dy = m_sngLastVScroll - v;
    if (dx != 0 || dy != 0)
        for (const auto& control : Controls()) {
            if (control == HScroll || control == VScroll || control == PicScroll)
                continue;
            control->Move(control->left() + dx, control->top() + dy, control->width(), control->height());
        }
    // Stored even when nothing moved; the next distance and the placing in ArrangeGrids both start
    // from these positions.
    m_sngLastHScroll = h;
    m_sngLastVScroll = v;
}

} // namespace PandevControls
