#pragma once
// The process values page (DTM function 103): observes the device cyclically and shows PV to QV
// with their units, the loop current on a bar gauge, the percent of range and a log of the device
// status texts; for HART 7 devices the classifications and eight device-variable slots read with
// HART command 9. The page edits nothing but the slot codes its command 9 request reads.

#include "PandevControls/common/PageBase.h"

#include "DialMeter/Gauge.h"
#include "core/device/ValueOrigin.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

#include "com/Event.h"
#include "com/Variant.h"

#include <memory>
#include <string>
#include <vector>

namespace fdt {
class DtmVariable;
}

namespace PandevControls {

class ObserveControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.ObserveControl";
    static constexpr int32_t kHelpContextId = 1400;
    // What the core stores for a value the device delivered no number for.
    // The end of the page's own command 9 read.
    static constexpr int32_t kReadSlotsAction = 1948;
    // Each finished observation request.
    static constexpr int32_t kObservationCycle = 1909;

    static std::shared_ptr<ObserveControl> create();
    std::string typeName() const override { return "ObserveControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // The unit table of a classification code, "0" when it has none.
    std::string GetUnitCodeTableName(int16_t& tableId);

    void ShowChangedVariable(const std::shared_ptr<fdt::DtmVariable>& variable);
    void RefreshAllValues();
    void AddStatusEntry(const std::string& command, const std::string& info);
    void ShowLastStatusInformation();
    void ApplyHart7Layout();
    void SetUpDeviceVariableGrid();
    void FillVariableCodeList();
    // The grid from the data set; the status log starts afresh unless a failure must stay in it.
    void FillDeviceVariableGrid(bool keepStatusLog = false);
    // Whether every slot's code cell holds a code 0 to 255 as plain decimal.
    bool ValidateVariableCodes();
    std::string BuildSlotCodeDocument();
    // The code list over the current code cell, holding its text, with the focus.
    void ShowCodeEntry();

    const std::string& observeInvokeId() const { return m_sObserveInvokeId; }

    std::shared_ptr<ui::Frame> Frame3;
    std::shared_ptr<ui::Frame> frmPrimaryVariable;
    std::shared_ptr<ui::TextBox> txtPVValue;
    std::shared_ptr<ui::TextBox> txtPVUnits;
    std::shared_ptr<ui::TextBox> txtPVClassification;
    std::shared_ptr<ui::Label> Label1;
    std::shared_ptr<ui::TextBox> txtDeviceVariableNo;
    std::shared_ptr<ui::TextBox> Text1;
    std::shared_ptr<DialMeter::Gauge> gaugePV;
    std::shared_ptr<ui::TextBox> txtPVCurrent;
    std::shared_ptr<ui::TextBox> txtPVPercent;
    std::shared_ptr<ui::Frame> frmAdditionalVariables;
    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::Frame> Frame2;
    std::shared_ptr<ui::TextBox> txtSVValue;
    std::shared_ptr<ui::TextBox> txtTVValue;
    std::shared_ptr<ui::TextBox> txtQVValue;
    std::shared_ptr<ui::TextBox> txtSVUnits;
    std::shared_ptr<ui::TextBox> txtTVUnits;
    std::shared_ptr<ui::TextBox> txtQVUnits;
    std::shared_ptr<ui::TextBox> txtSVClassification;
    std::shared_ptr<ui::TextBox> txtTVClassification;
    std::shared_ptr<ui::TextBox> txtQVClassification;
    std::shared_ptr<ui::Frame> FrDevVarwithStatus;
    std::shared_ptr<ui::FlexGrid> FlexGridDevVarDet;
    std::shared_ptr<ui::ComboBox> CmbDeviceVariableCode;
    std::shared_ptr<ui::CommandButton> CmdRead;
    std::shared_ptr<ui::Label> lblGridValidStatus;
    std::shared_ptr<ui::Label> lbltimestamp;
    std::shared_ptr<ui::Label> lbltimestampdata;
    std::shared_ptr<ui::Frame> Frame4;
    std::shared_ptr<ui::CheckBox> checkCyclical;
    std::shared_ptr<ui::TextBox> txtStatus;

private:
    void build();
    void buildDeviceVariableFrame();
    void connectHandlers();
    void setUpGauge();
    void SetReadOnlyLook();
    void MarkNoValueToolTip(const std::shared_ptr<ui::TextBox>& valueBox, const std::shared_ptr<ui::TextBox>& partnerBox);
    void clearStatusLog();
    bool hart7();
    com::Variant value(const std::string& name);
    // The number of the variable as the boxes show it; "-/-", ">>>" or "<<<" for no reading.
    std::string shown(const std::string& name, const com::Variant& value);
    PandevDtm::ValueOrigin origin(const std::string& name);
    // The table's text of a code the device gave; "-/-" for one it did not.
    std::string codeText(const std::string& name, const com::Variant& code, int32_t table);
    void showLoopCurrent(const com::Variant& current);
    // After the page's own read stopped on an error: no box shows a reading it did not deliver.
    void ShowNoReading();

    void m_objPlinthDtm_ParameterChanged();
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_GoingOnline(bool& online);
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result);
    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void checkCyclical_Click();
    void CmdRead_Click();
    void FlexGridDevVarDet_Click();
    void FlexGridDevVarDet_LeaveCell();
    void FlexGridDevVarDet_MouseMove(int16_t button, int16_t shift, float x, float y);
    void UserControl_Resize();

    // The command of the last answer that told of a fault, while the page reads cyclically.
    std::string m_sFailedCommand;
    std::string m_sObserveInvokeId;
    bool m_bCycleSeen = false;
    int m_iHart7Layout = 0;
    std::string m_sLastInfo;
    std::string m_sLastEntry;
    com::Connection m_sequenceConnection;
    std::vector<com::Connection> m_boxConnections;
};

} // namespace PandevControls
