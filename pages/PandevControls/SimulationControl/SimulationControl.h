#pragma once
// The loop test and trim page (DTM function 106): drives the loop current of the device to a fixed
// value or back to normal operation (HART 40) and trims the current output at its zero and gain
// points (HART 45, 46). It shows the loop current in mA, in percent and on the bar gauge, whose
// slider sets the fixed current. Every device action is a generic command through the parameter
// manager; its completion (SequenceFinished) carries the page on. A fixed current changes what the
// control system sees, so the page never leaves the device fixed without the user's word.

#include "PandevControls/common/PageBase.h"

#include "DialMeter/Gauge.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/TextBox.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace PandevControls {

class SimulationControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.SimulationControl";
    static constexpr int32_t kHelpContextId = 1600;
    // The scale of the loop current fields: 0 to 24 mA, which are -25 to 125 percent of the range.
    static constexpr double kFullScaleCurrent = 24;
    static constexpr double kFullScalePercent = 125;
    static constexpr double kZeroScalePercent = -25;
    // The confirmation ids of the page's commands.
    static constexpr int32_t kLoopCurrentId = 1907;   // HART 2 and 40
    static constexpr int32_t kTrimId = 1915;          // HART 45 and 46
    static constexpr int32_t kResetChangedId = 1949;  // HART 38

    static std::shared_ptr<SimulationControl> create();
    std::string typeName() const override { return "SimulationControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // The HART 40 variables text of a fixed current, fixed but for the value; 0 leaves fixed
    // current mode. Its attributes are namespace-qualified, as the variables loader reads them.
    static std::string FixedCurrentDocument(float value);
    // (mA x 150 / 24) - 25 and back, rounded to two decimals.
    static float CurrentToPercent(double current);
    static float PercentToCurrent(double percent);

    bool busy() const { return m_bBusy; }
    bool constant() const { return m_bConstant; }

    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::Frame> frmOutput;
    std::shared_ptr<ui::TextBox> txtPVPercent;
    std::shared_ptr<ui::TextBox> txtPVCurrent;
    std::shared_ptr<ui::TextBox> Text1;
    std::shared_ptr<DialMeter::Gauge> gaugepv;
    std::shared_ptr<ui::Frame> frmMode;
    std::shared_ptr<ui::OptionButton> optConstant;
    std::shared_ptr<ui::OptionButton> optNormal;
    std::shared_ptr<ui::Frame> frmCali;
    std::shared_ptr<ui::TextBox> txtCali45;
    std::shared_ptr<ui::CommandButton> Command45;
    std::shared_ptr<ui::TextBox> txtCali46;
    std::shared_ptr<ui::CommandButton> Command46;
    std::shared_ptr<ui::Label> Info;

protected:
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    void setUpGauge();

    // --- SimulationControl.cpp: display, fields, enabling ---
    void GetLatestValues(const std::string& marker);
    void EnableEditing();
    void DisableEditing();
    void LockFields();
    // Only operators and observers may not force the current.
    bool mayDriveCurrent();
    void setFieldLocked(const std::shared_ptr<ui::TextBox>& box, bool locked);
    void setTextBoxesEnabled(bool enabled);
    // Both fields "-/-" and an empty gauge: no current is known.
    void showNoCurrent(const std::string& placeholder = "-/-");
    void showGauge(double current);
    void showGaugeFromCurrentField();
    void showModeLook(bool constant);
    void setStatus(const std::string& text);
    void holdOutcome(const std::string& text);
    void releaseOutcome();
    // Whether the device said in its last answer that its loop current is fixed (1).
    double fixedFlag();

    // --- SimulationControl_Commands.cpp ---
    // The frame of one command; when the device type lacks it nothing is sent and the
    // completion of its confirmation id runs at once as failed.
    void sendCommand(int16_t number, bool confirmation, int32_t confirmationId, const std::string& variables);
    void beginCommand();
    void SendCommand_2();
    void readCurrentBack();
    void SendCommand_38();
    void SendCommand_40(float value);
    void SendCommand_45(float value);
    void SendCommand_46(float value);
    void sendTrim(int16_t number, const char* variable, float value);
    std::string VariablesDocument();
    // Zero (45) or gain (46) trim asked for by its button.
    void trim(bool zero);
    // A pending trim whose field holds a number is sent; otherwise it is dropped. Whether one was sent.
    bool sendPendingTrim();
    // The commands under the loop-current id, in the order they were sent: each completion of
    // that id ends the first of them.
    // ReadBack is the read of the current the device drives once out of fixed mode.
    enum class LoopCommand { Fix, Leave, Read, ReadBack };
    void sendLoopCommand(LoopCommand command, int16_t number, bool confirmation, const std::string& variables);
    void finishLoopCurrent(bool result);
    // What a loop-current command that did not end well leaves the user to know.
    void tellLoopFailure(LoopCommand command);
    // The status line says the text too, after what it said of the action so far.
    void tell(const std::string& line);
    // In constant mode with no number in the current field: says so and answers True.
    bool constantWithoutCurrent();
    // Out of the fixed mode entered for a trim, and the current the device then drives read.
    void leaveFixedForTrim();
    // The close's way back to normal operation: the HART 40 with 0 sent and its end awaited
    // (bounded). False when the device refused it or did not answer: it drives the fixed current.
    bool returnToNormalOperation();
    void finishTrim(bool result);
    void lockTrimFields();

    void ButtonControl_Apply();
    void ButtonControl_OK();
    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void Command45_Click();
    void Command46_Click();
    void optConstant_Click();
    void optNormal_Click();
    void txtPVCurrent_Change();
    void txtPVPercent_Change();
    void txtCali45_Change();
    void txtCali46_Change();
    void txtPVCurrent_KeyPress(int16_t& key);
    void txtPVPercent_KeyPress(int16_t& key);
    // The PV fields take number and editing keys only, and only while they are editable.
    void filterCurrentKey(const ui::TextBox& box, int16_t& key);
    void txtCali45_KeyPress(int16_t& key);
    void txtCali46_KeyPress(int16_t& key);
    void txtPV_LostFocus();
    void txtCali45_LostFocus();
    void txtCali46_LostFocus();
    void gaugepv_Slider(float& value);
    void m_objPlinthDtm_ParameterChanged();
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_GoingOnline(bool& online);
    void m_objParameterManager_RestoreData();
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void UserControl_Resize();

    bool m_bConstant = false;
    bool m_bBusy = false;
    // The device left fixed mode and no read has told its current since.
    bool m_bCurrentUnknown = false;
    std::string m_sStatusText;
    bool m_bTrimZeroPending = false;
    bool m_bTrimGainPending = false;
    bool m_bFixedForTrim = false;
    // What Apply stores in the data set once the device took its HART 40; nothing while none waits.
    std::optional<std::string> m_sPendingValues;
    std::deque<LoopCommand> m_loopCommands;
    // OK waits for its HART 40: the page closes once the device took it.
    bool m_bCloseOnAnswer = false;
    // How the last way out of fixed mode ended; nothing while it is under way.
    std::optional<bool> m_leftFixedMode;
    // The close awaits its way back to normal operation: nothing follows it.
    bool m_bLeavingForClose = false;
    // The outcome of a trim stays on the status line until the user's next action; the commands
    // that follow the trim leave it there.
    bool m_bOutcomeHeld = false;
};

} // namespace PandevControls
