#pragma once
// The diagnosis page (DTM function 104): the device's state as the device reports it. A status
// history of time-stamped lines, the primary variable in percent of range (read once at opening
// and cyclically on request), the 25 bytes of the additional device status with the texts the
// device type's status-text file gives them, and four device commands: read more status, self
// test, master reset and reset of the configuration-changed flag.
//
// The page edits nothing. Its commands go out as generic commands of the parameter manager and
// come back through its completion events; the flags below tie each completion to what the page
// started, and the check box's Click (raised inside its setter) stops and restarts the cyclic
// read around every action.

#include "PandevControls/common/ActionReport.h"
#include "PandevControls/common/PageBase.h"

#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

#include "core/device/ValueOrigin.h"

#include "com/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AlertLexicon {
class CXML_FDT;
}
namespace fdt {
class DtmVariable;
}

namespace PandevControls {

class DiagControl : public PageBase, public ActionReport {
public:
    static constexpr const char* kProgId = "PandevControls.DiagControl";
    static constexpr int32_t kHelpContextId = 1500;
    static constexpr int kByteCount = 25;
    static constexpr const char* kNoStatusTexts = "No status text available";

    // The confirmation ids of the page's commands.
    static constexpr int32_t kSelfTestId = 1903;
    static constexpr int32_t kInitialReadId = 1904;
    static constexpr int32_t kStatusReadId = 1908;
    static constexpr int32_t kMasterResetId = 1911;
    static constexpr int32_t kCyclicReadId = 1912;
    static constexpr int32_t kFlagResetId = 1913;

    static std::shared_ptr<DiagControl> create();
    std::string typeName() const override { return "DiagControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;
    // The cyclic read keeps the bar busy while it runs; it is no action waiting for its end.
    bool actionRunning() const override;

    // The device type's status texts, or the history line that there are none.
    void LoadStatusTexts();
    // A history line for each status-text entry that the bytes of command 48 meet.
    // Tells the user once for each change of the status-text file since its texts were loaded: another
    // DTM's status text editor may have saved it, and this page still evaluates the texts it loaded.
    void noticeChangedStatusTexts();
    void EvaluateStatusBytes(const std::vector<uint8_t>& bytes);
    void ShowVariable(const std::shared_ptr<fdt::DtmVariable>& variable);
    // Every byte box without a value, and the percent of range as the data set holds it.
    void ShowPrimaryVariable();
    // The percent of range of a read that brought none.
    void showNoPrimaryValue();
    // The percent of range after the opening read: as read, or none when the read brought none.
    void showOpeningRead(bool result);
    // Appends a time-stamped line; the same text as the newest line only renews its stamp.
    void AddHistoryLine(const std::string& text);
    void ReadMoreStatus();
    void SetActionButtons(bool enabled);
    // SetActionButtons(True) at an action's end; after a failed one the cyclic read it paused
    // resumes only once the core has done with the failure.
    void giveActionsBack(bool succeeded);
    void ReleaseBusyWhenIdle();

    const std::shared_ptr<AlertLexicon::CXML_FDT>& statusTexts() const { return m_objStatusTexts; }
    bool statusRequested() const { return m_bStatusRequested; }
    bool statusReadPending() const { return m_bStatusReadPending; }
    bool initialReadPending() const { return m_bInitialReadPending; }
    bool selfTestPending() const { return m_bSelfTestPending; }
    const std::string& cyclicInvokeId() const { return m_sCyclicInvokeId; }

    std::shared_ptr<ui::Frame> fraContainer;
    std::shared_ptr<ui::Frame> fraGeneralStatus;
    std::shared_ptr<ui::CheckBox> checkCyclic;
    std::shared_ptr<ui::Label> lblVariable;
    std::shared_ptr<ui::TextBox> PrimaryPV;
    std::shared_ptr<ui::TextBox> txtState;
    std::shared_ptr<ui::Frame> fraAdditionalStatus;
    std::array<std::shared_ptr<ui::TextBox>, kByteCount> txtByte;
    std::array<std::shared_ptr<ui::Label>, kByteCount> Label1;
    std::shared_ptr<ui::CommandButton> cmdReadStatus;
    std::shared_ptr<ui::CommandButton> cmdSelfTest;
    std::shared_ptr<ui::CommandButton> cmdMasterreset;
    std::shared_ptr<ui::CommandButton> cmdResetConfig;

private:
    void build();
    void addByteBoxes();
    void connectHandlers();
    void setUpBar();
    void disableDeviceActions();
    bool mayRunDeviceActions();
    int hartVersion();
    std::shared_ptr<fdt::DtmVariable> listVariable(const std::string& name);
    PandevDtm::ValueOrigin shownOrigin(const std::string& name);
    // The percent of range with its tool tip, which says when no value is known.
    void showPercentOfRange(const com::Variant& value, const PandevDtm::ValueOrigin& origin);
    void clearStatusLine();
    void clearHistory();
    // StatusText with the text, its history line, the status read, busy.
    void goOnReadingStatus(int16_t textId);
    // Sends one command of the device type's definitions. A command the definitions lack is
    // sent nowhere and would never complete: it is noted, and finishUnsentCommand completes it
    // as failed once the calling step is done.
    void sendCommand(int16_t number, int32_t confirmationId);
    // The command that resets the configuration-changed flag of this device type.
    int16_t flagResetCommand();
    void finishUnsentCommand();
    void recoverFromHandlerError();

    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result);
    void m_objParameterManager_GoingOnline(bool& online);
    void sequenceFinished(int32_t action, bool result);
    void userDefinedCommandFinished(int32_t commandId, bool result);
    void ButtonControl_Help();
    void ButtonControl_Close();
    void checkCyclic_Click();
    void cmdReadStatus_Click();
    void cmdSelfTest_Click();
    void cmdMasterreset_Click();
    void cmdResetConfig_Click();
    void UserControl_Resize();

    std::shared_ptr<AlertLexicon::CXML_FDT> m_objStatusTexts;
    // The status-text file the texts were loaded from, its state then (path, size and modification
    // time), and the state the user was last told it changed to.
    std::string m_statusTextFile;
    std::string m_statusTextState;
    std::string m_statusTextStateTold;
    std::string m_sCyclicInvokeId;
    std::string m_sLastStatusText;
    std::string m_sLastHistoryLine;
    bool m_bStatusRequested = false;
    bool m_bSelfTestPending = false;
    bool m_bStatusReadPending = false;
    bool m_bInitialReadPending = false;
    // The opening read brought a percent of range.
    bool m_bOpeningReadBrought = false;
    int16_t m_iSavedCyclicState = 0;
    // The command the last flag reset sent.
    int16_t m_iFlagResetCommand = 0;
    // The confirmation id of a command that could not be sent, until its failure is reported.
    std::optional<int32_t> m_unsentCommand;
};

} // namespace PandevControls
