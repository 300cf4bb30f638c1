#pragma once
// The WirelessHART configuration page (DTM function 1001): the join configuration of a wireless
// field device (network id, join key, join mode, join shed time), which the user may change and
// write, and what the device reports of its join state and its health. The page reads the device
// with commands 769, 772, 774, 778 and 779 when it opens and 769 again on "Read Join Status";
// every value travels through the data set, and the page fills its fields from it once the
// parameter manager reports the end of the requests (confirmation id 1950).
//
// The join key is the network's secret: the page never shows it, keeps it in no member, and
// hands it only to the write, registered as a secret before any document holds it.
//
// WirelessCnfgControl.cpp: members, life cycle, reads and display; WirelessCnfgControl_Entry.cpp:
// entry, validation and the write.

#include "PandevCommand/Fdt_entryPoint.h"
#include "PandevControls/common/PageBase.h"

#include "ui/CommandButton.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/OptionButton.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"

#include "com/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PandevControls {

class WirelessCnfgControl : public PageBase {
public:
    static constexpr const char* kProgId = "PandevControls.WirelessCnfgControl";
    static constexpr int32_t kHelpContextId = 2200;
    // The confirmation id of the page's reads and of its write.
    static constexpr int32_t kWirelessId = 1950;
    static constexpr int kJoinStages = 11;
    static constexpr int kKeyBoxes = 4;
    static constexpr const char* kNoValue = "-/-";

    static std::shared_ptr<WirelessCnfgControl> create();
    std::string typeName() const override { return "WirelessCnfgControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // Stores the document's variables that differ from the data set into it; the join key never.
    void UpdateParameterList(const std::string& vars);

    void ShowWirelessData();
    void ShowJoinFlow(const com::Variant& value);
    void DisableEntry();
    void EnableEntry();

    bool networkIdChanged() const { return m_bNetworkIdChanged; }
    bool joinKeyChanged() const { return m_bJoinKeyChanged; }
    bool joinSettingsChanged() const { return m_bJoinSettingsChanged; }
    // The stage images of the join flow, top to bottom.
    const std::array<std::shared_ptr<ui::Image>, kJoinStages>& joinStageImages() const { return m_stageImages; }

    std::shared_ptr<ui::Frame> frmWirelessCnfg;
    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::TextBox> txtNetworkId;
    std::shared_ptr<ui::TextBox> txtJoinKey1;
    std::shared_ptr<ui::TextBox> txtJoinKey2;
    std::shared_ptr<ui::TextBox> txtJoinKey3;
    std::shared_ptr<ui::TextBox> txtJoinKey4;
    std::shared_ptr<ui::Frame> frmJoinStatus;
    std::shared_ptr<ui::Label> lblWirelessMode;
    std::shared_ptr<ui::Label> lblJoinStatus;
    std::shared_ptr<ui::Label> lblNoofNeighbors;
    std::shared_ptr<ui::Label> lblNoofAdvPackets;
    std::shared_ptr<ui::Label> lblNoofJoinAttempts;
    std::shared_ptr<ui::Label> lblJoinRetryTimer;
    std::shared_ptr<ui::Label> lblNetworkSearchtimer;
    std::shared_ptr<ui::Frame> Frame3;
    std::shared_ptr<ui::OptionButton> optDontAttemptJoin;
    std::shared_ptr<ui::OptionButton> optJoinnow;
    std::shared_ptr<ui::OptionButton> optAttempttoJoin;
    std::shared_ptr<ui::TextBox> txtHours;
    std::shared_ptr<ui::TextBox> txtMinutes;
    std::shared_ptr<ui::TextBox> txtSeconds;
    std::shared_ptr<ui::Frame> Frame4;
    std::shared_ptr<ui::Label> lblNoofPacketsGen;
    std::shared_ptr<ui::Label> lblNoofPacketsTer;
    std::shared_ptr<ui::Label> lblNoofMACMIC;
    std::shared_ptr<ui::Label> lblNoofNetworkMIC;
    std::shared_ptr<ui::Label> lblPowerStatus;
    std::shared_ptr<ui::Label> lblBatterylife;
    std::shared_ptr<ui::Frame> frmFlowofJoin;
    std::shared_ptr<ui::Image> ImgNwkPackHeard;
    std::shared_ptr<ui::Image> imgASNReq;
    std::shared_ptr<ui::Image> imgSSlotTime;
    std::shared_ptr<ui::Image> imgAdvHeard;
    std::shared_ptr<ui::Image> imgJoinRequested;
    std::shared_ptr<ui::Image> imgJoinRetrying;
    std::shared_ptr<ui::Image> imgJoinFailed;
    std::shared_ptr<ui::Image> imgAuthenticated;
    std::shared_ptr<ui::Image> imgNwkJoined;
    std::shared_ptr<ui::Image> imgNwkProperties;
    std::shared_ptr<ui::Image> imgNormalOperation;
    std::shared_ptr<ui::CommandButton> CmdReadJoinStatus;
    std::shared_ptr<ui::PictureBox> PicHARTWirelessLogo;

private:
    void build();
    void connectHandlers();
    void setUpBar();
    bool mayEdit() const;
    void enableEntryWhenAdmitted();
    // The wait for a completion is over, whichever way it ended.
    void endWait();
    std::string readFrame(int16_t command, PandevCommand::Fdt_entryPoint entryPoint);
    void sendReads(const std::vector<int16_t>& commands);
    void ReadWirelessData();
    std::string codeTableText(const std::string& name, const com::Variant& value);
    void showTimer(ui::Label& label, const std::string& name);
    // Whether the data set's value was read from the device or entered.
    // A read or write that ended False: the status line says so, never the busy text.
    void tellFailure();
    void showShedTime();
    void showJoinMode();
    std::array<std::shared_ptr<ui::TextBox>, kKeyBoxes> keyBoxes() const;
    // Underlined in the highlight colour, or plain.
    static void markChanged(ui::TextBox& box, bool changed);

    // WirelessCnfgControl_Entry.cpp
    bool ValidateInput();
    // Whether the digits are a number the definition of the network id's field holds.
    bool networkIdFits(const std::string& digits);
    std::string BuildWirelessVariables();
    void CheckJoinKeyChanged(ui::TextBox& box);
    static bool IsHexText(const std::string& text);
    static bool IsHexDigit(char c);
    static void SelectAllText(ui::TextBox& box);
    bool failRule(int16_t messageId, const std::shared_ptr<ui::TextBox>& focus);
    std::string joinedKey() const;
    void checkNetworkId();

    void txtNetworkId_Validate(bool& cancel);
    void txtJoinKey_GotFocus(int index);
    void txtJoinKey_Change(int index);
    void txtJoinKey1_GotFocus() { txtJoinKey_GotFocus(0); }
    void txtJoinKey2_GotFocus() { txtJoinKey_GotFocus(1); }
    void txtJoinKey3_GotFocus() { txtJoinKey_GotFocus(2); }
    void txtJoinKey4_GotFocus() { txtJoinKey_GotFocus(3); }
    void txtJoinKey1_Change() { txtJoinKey_Change(0); }
    void txtJoinKey2_Change() { txtJoinKey_Change(1); }
    void txtJoinKey3_Change() { txtJoinKey_Change(2); }
    void txtJoinKey4_Change() { txtJoinKey_Change(3); }
    void txtTime_KeyPress(int16_t& keyAscii);
    void ButtonControl_Apply();
    void ButtonControl_OK();

    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void CmdReadJoinStatus_Click();
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;
    void m_objParameterManager_GoingOnline(bool& online);
    void m_objParameterManager_SequenceFinished(int32_t& action, bool& result);
    void m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result);
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void UserControl_Resize();

    std::array<std::shared_ptr<ui::Image>, kJoinStages> m_stageImages;
    bool m_bNetworkIdChanged = false;
    bool m_bJoinKeyChanged = false;
    bool m_bJoinSettingsChanged = false;
    // A write of the page's own is under way: its end says what it wrote.
    bool m_bWriting = false;
    // What the device said of each command of the page's running read or write (the command, or
    // empty for a word of no command, and its line), in the order first told: each refusal stays
    // on the status line beside the others.
    std::vector<std::pair<std::string, std::string>> m_toldStatus;
};

} // namespace PandevControls
