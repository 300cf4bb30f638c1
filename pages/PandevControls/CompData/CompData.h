#pragma once
// The compare view of the compare page: three aligned grids, the parameter names with a mark on
// every row whose two values differ, the data set's values and the device's values. A planning
// engineer drags values from one value grid to the other; the carried cells stay marked as
// changed until the page applies them. Only the compare page places the view and drives it.
//
// The page owns the view; the view holds the parameter manager, its two lists, the resource
// server and the schema cache from Attach until Detach.

#include "core/device/ValueOrigin.h"
#include "ui/UserControl.h"

#include "com/Event.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace PandevDtm {
class ParameterListManager;
class ParameterManager;
} // namespace PandevDtm
namespace PandevTables {
class Server;
}
namespace plinth {
class ResourceServer;
}
namespace ui {
class DataObject;
class FlexGrid;
class HScrollBar;
class PictureBox;
class VScrollBar;
} // namespace ui
namespace xml {
class SchemaCache;
}

namespace PandevControls {

// The sides of the view: the data set and the device.
enum DataTable : int32_t { InstanceData = 1, DeviceData = 2 };

class CompData : public ui::UserControl {
public:
    static constexpr const char* kProgId = "PandevControls.CompData";

    static std::shared_ptr<CompData> create();
    ~CompData() override;
    std::string typeName() const override { return "CompData"; }

    // --- what the compare page calls ---
    void Attach(const std::shared_ptr<PandevDtm::ParameterManager>& parameterManager,
                const std::shared_ptr<plinth::ResourceServer>& resourceServer,
                const std::shared_ptr<xml::SchemaCache>& schemaCache);
    void Detach();
    // Every value row of the side shows the list's value, unchanged.
    void ShowValues(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list);
    // The same for the rows of the names only.
    void ShowValuesOf(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list,
                      const std::vector<std::string>& names);
    // The variables document ("REQUIRED") of the side's changed cells; "" when none can go.
    std::string ChangedCellsDocument(int32_t side, const std::shared_ptr<PandevDtm::ParameterListManager>& list);
    // The names of the data-set side's changed rows that carry the device side's value as the
    // device gave it (that cell unchanged, the same text and code).
    std::vector<std::string> CarriedFromDevice();
    bool HasPendingChanges() const;
    // Whether any cell of the side is changed.
    bool HasChangedCells(int32_t side) const;
    // The variables of the document on the data-set side, unchanged.
    void ShowChangedParameters(const std::string& parameterList);
    void EnableDrag();
    bool IsDragEnabled(int32_t side) const;
    // The device took the written values: the device list and the device side follow the data set.
    void AcceptDeviceChanges();
    float NeededWidth();
    float NeededHeight();
    float BarThickness() const;
    // The compared names, sorted, element 0 empty; built once per Attach.
    const std::vector<std::string>& ParameterNames();

    com::Event<> DataApplyNecessary;

    std::shared_ptr<ui::FlexGrid> HeaderTable;
    std::shared_ptr<ui::FlexGrid> InstDataTable;
    std::shared_ptr<ui::FlexGrid> DevDataTable;
    std::shared_ptr<ui::HScrollBar> HScroll;
    std::shared_ptr<ui::VScrollBar> VScroll;
    std::shared_ptr<ui::PictureBox> PicScroll;
    std::shared_ptr<ui::PictureBox> picExcl;

private:
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (CompData::*handler)(Params...));

    void SizeGrids();
    void ArrangeGrids();
    void FillHeadings();
    // The cell text of a value with its origin: "-/-" (">>>", "<<<") for none to show, else the
    // value or its code's table text.
    std::string ValueText(const com::Variant& value, const std::string& name, const PandevDtm::ValueOrigin& origin);
    // Whether the list holds a value of the name that can be compared (read or entered, a number).
    static bool HoldsValue(PandevDtm::ParameterListManager& list, const std::string& name, const com::Variant& value);
    com::Variant ValueFromText(const std::string& text, const std::string& name, std::optional<int32_t> held);
    static bool IsApplicableValue(int32_t dataType, const std::string& text);
    // The code a value of a code-table parameter stands for; nothing for other parameters.
    std::optional<int32_t> CodeOfValue(const com::Variant& value, const std::string& name);
    void SetValueCell(ui::FlexGrid& grid, int32_t row, const std::string& text, bool changed,
                      std::optional<int32_t> code, bool known);
    // Per row of the grid: whether its cell stands for a value (a cell that does not cannot be
    // compared).
    std::vector<char>& knownOf(const ui::FlexGrid& grid);
    std::vector<std::optional<int32_t>>& codesOf(const ui::FlexGrid& grid);
    // Whether the row's two cells stand for one code, or one of them for none (then the texts decide).
    bool sameCode(int32_t row);
    void UpdateDifferenceMark(int32_t row);
    void ClearValues(ui::FlexGrid& grid);
    void CopySelectedValues(ui::FlexGrid& source, ui::FlexGrid& target);
    ui::FlexGrid* gridOf(int32_t side) const;
    int32_t tableCodeOf(const std::string& name);
    int32_t rowCount() const;

    void ValueGrid_MouseMove(ui::FlexGrid& grid, int16_t button, float y);
    void ValueGrid_OLEStartDrag(ui::FlexGrid& grid, const std::shared_ptr<ui::DataObject>& data, int32_t& allowed);
    void ValueGrid_OLEDragDrop(ui::FlexGrid& grid, const std::shared_ptr<ui::DataObject>& data);
    void ValueGrid_OLECompleteDrag(int32_t& effect);
    void setDropMode(int16_t mode);

    void UserControl_Show();
    void UserControl_Resize();
    void UserControl_Paint();
    void ScrollContent();

    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourcePath;
    std::shared_ptr<PandevTables::Server> m_objTables;
    std::shared_ptr<PandevDtm::ParameterManager> m_objParameterManager;
    std::shared_ptr<PandevDtm::ParameterListManager> m_objDataSetList;
    std::shared_ptr<PandevDtm::ParameterListManager> m_objDeviceList;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::vector<std::string> m_asNames;
    // The row of each compared name, so a variable finds its row without a walk over the rows.
    std::unordered_map<std::string, int32_t> m_rowOfName;
    // The code each value cell of a code-table row stands for, by row: a text several codes share
    // ("%" for 57 and 150) is carried, written and compared as its own code.
    std::vector<std::optional<int32_t>> m_instanceCodes;
    std::vector<std::optional<int32_t>> m_deviceCodes;
    std::vector<char> m_instanceKnown;
    std::vector<char> m_deviceKnown;
    // The changed cells of each side, kept with the cells' underline.
    int32_t m_lChangedInstance = 0;
    int32_t m_lChangedDevice = 0;
    float m_sngNeededWidth = 0;
    float m_sngNeededHeight = 0;
    float m_sngLastHScroll = 0;
    float m_sngLastVScroll = 0;
    // Twips one scroll unit stands for: a range beyond the bars' 32767 scales down.
    int32_t m_lHScrollUnit = 1;
    int32_t m_lVScrollUnit = 1;
    std::vector<com::Connection> m_connections;
};

} // namespace PandevControls
