#pragma once
// The online parameterization page (DTM function 105): the device commands tab with the Squawk
// frame on tab 0, the configuration form on tab 1, the document link tab on tab 2, the button
// bar below. With a communication channel set, Apply and OK write the changed values to the
// device; without one they write every field into the data set like the offline page. The page
// owns its lock, who may edit, the device commands and the reactions to the kernel's and the
// parameter manager's events; the form and the tabs do the rest.

#include "PandevControls/common/PageBase.h"

#include <memory>
#include <optional>
#include <string>

namespace plinth {
class InvokeIdGenerator;
}
namespace ui {
class CommandButton;
class Frame;
class TabDialog;
} // namespace ui

namespace PandevControls {

class CmdControl;
class ConControl;
class MiscControl;

class ParaControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.ParaControl";
    static constexpr int32_t kHelpContextId = 1300;
    // The confirmation ids of the page's device requests.
    static constexpr int32_t kSquawkId = 1903;
    static constexpr int32_t kLoadConfigId = 1905;
    static constexpr int32_t kRangeCommandId = 1910;
    static constexpr int32_t kLastCommandId = 1911;

    static std::shared_ptr<ParaControl> create();
    std::string typeName() const override { return "ParaControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    std::shared_ptr<ui::TabDialog> SSTab1;
    std::shared_ptr<CmdControl> cmdControl;
    std::shared_ptr<ui::Frame> FrHART7Features;
    std::shared_ptr<ui::CommandButton> CmdSquawk;
    std::shared_ptr<ConControl> conControl;
    std::shared_ptr<MiscControl> miscControl;

protected:
    bool admitsEditing(long level) const override;
    void setFieldsEditable(bool editable) override;
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    void EnableEditing();
    void DisableEditing();
    // Editing comes back after a write or command only for an admitted user holding the lock.
    void enableEditingWhenAllowed();
    void showLockedBy(const std::string& userName);
    // Validates and checks the form; the changed values for the device, or nothing when the
    // values went into the data set, nothing changed, or the form was refused. Whether to close.
    bool writeForm(bool applyToDataSet, bool& accepted);
    // The frame of one HART command; empty, and the failure named on the status line, when the
    // device type lacks it.
    std::string commandFrame(int16_t number, int32_t confirmationId);
    // Sends one HART command; false (and nothing sent) when the device type lacks it.
    bool sendCommand(int16_t number, int32_t confirmationId, const std::string& variables);
    // Asks the question, and on Yes turns editing off and sends the commands in order; a
    // command the device type lacks ends the action as failed.
    void runDeviceCommand(int16_t question, int16_t title, std::initializer_list<int16_t> commands);
    void endCommand(bool succeeded);

    void ButtonControl_Apply();
    void ButtonControl_Cancel();
    void ButtonControl_OK();
    void ButtonControl_Help();
    void ButtonControl_Upload();
    void CmdSquawk_Click();
    void CmdControl_ApplyLowerLimit();
    void CmdControl_ApplyUpperLimit();
    void CmdControl_Reset();
    void CmdControl_BurnEEPROM(bool& burn);
    void m_objPlinthDtm_ParameterChanged();
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_GoingOnline(bool& online);
    void m_objParameterManager_RestoreData();
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result);
    void SSTab1_Click(int16_t previousTab);
    void UserControl_Resize();

    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::optional<std::string> m_sLockHolder;
    bool m_bInitialised = false;
    bool m_bWriteFinished = true;
    // A protected device (HART read-only mode under a QX512 parent) takes no write and no command.
    bool m_bWriteProtected = false;
    // The changed values a running device write stores into the data set once the device took them.
    std::optional<std::string> m_sPendingValues;
    // The page's configuration write runs: the data set never took what the form shows, so a
    // restore of the data set leaves the typed fields as they are.
    bool m_bConfigWriteRunning = false;
    // Whether the range command of a running pair failed.
    bool m_bRangeCommandFailed = false;
    // The range command of the running pair (37 or 36), and whether the device took it: its
    // read-back alone tells what the range became.
    int16_t m_iRangeCommand = 0;
    bool m_bRangeCommandTaken = false;
    // The device took the range command and its read-back failed: the values it changed are no
    // longer known, shown "-/-" and never written back in their old state.
    void rangeNotReadBack();
};

} // namespace PandevControls
