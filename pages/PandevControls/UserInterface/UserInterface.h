#pragma once
// The designed-screen page: the page of every DTM function without a page of its own. It finds
// the device type's screen description file in the project folder, builds the application of
// its function id on the screen runtime in run mode, shows the stored values of the data set in
// the bound fields and reports what happens in a time-stamped message pane below the screen.
//
// The page owns the screen runtime (through its form) and the loaded documents; the runtime's
// events reach the page through connections that hold it weakly. Split by concern: life cycle,
// buttons, locking, callbacks and layout here; UserInterface_Builder.cpp the screen from the
// description; UserInterface_Fields.cpp the fields' preparation, stored values, enabling and
// busy marks; UserInterface_Messages.cpp the message pane; UserInterface_Exchange.cpp typed
// values, Read, Write, device functions, Get and Put; UserInterface_Cyclic.cpp cyclic reading,
// the data set's changes and Apply.

#include "PandevControls/common/PageBase.h"

#include "ScreenPlayer/ControlType.h"
#include "dataaccess/IZEBDataAccessCallback.h"

#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dataaccess {
class IZEBDataAccess;
}
namespace ScreenPlan {
class CXML_Application;
class CXML_Device;
class CXML_Button;
class CXML_CheckBox;
class CXML_Control;
class CXML_Frame;
class CXML_Parameter;
class CXML_PictureBox;
class CXML_SingleLabel;
class CXML_Slider;
} // namespace ScreenPlan
namespace ScreenPlayer {
class ControlWrapper;
class Visualization;
} // namespace ScreenPlayer
namespace ZEBPDAccessInformation {
class CXML_Information;
class CXML_Parameter;
}
namespace ZEBPDParameterAccess {
class CXML_Parameter;
}
namespace ui {
class CheckBox;
class Frame;
class RichTextBox;
class TextBox;
class Timer;
} // namespace ui

namespace PandevControls {

class UserInterface : public PageBase, public dataaccess::IZEBDataAccessCallback {
public:
    static constexpr const char* kProgId = "PandevControls.UserInterface";

    // Error numbers of a failed Init.
    static constexpr long kNoAccessInformation = static_cast<int32_t>(0x80040605);
    static constexpr long kNoScreenFile = static_cast<int32_t>(0x80040606);
    static constexpr long kNoFunctionCall = static_cast<int32_t>(0x80040607);

    static constexpr int16_t kFunctionErrorText = 1904;
    static constexpr int16_t kReadCaptionText = 1905;
    static constexpr int16_t kReadStatusText = 1906;
    static constexpr int16_t kWriteCaptionText = 1907;
    static constexpr int16_t kWriteStatusText = 1908;
    static constexpr int16_t kNoApplicationText = 1909;
    static constexpr int16_t kMessagesCaptionText = 1910;
    static constexpr int16_t kNothingToWriteText = 1913;
    static constexpr int16_t kNothingToReadText = 1914;
    static constexpr int16_t kReadFailedText = 1911;
    static constexpr int16_t kWriteFailedText = 1912;
    static constexpr int16_t kAccessEndedText = 1915;
    static constexpr int16_t kAccessFailedText = 1916;
    static constexpr int16_t kDeviceFunctionText = 1917;
    static constexpr int16_t kValueText = 1918;
    static constexpr int16_t kFunctionFailedText = 1919;
    static constexpr int16_t kNotReceivedText = 1920;
    static constexpr int16_t kButtonText = 1921;
    static constexpr int16_t kNotInTableText = 1923;
    static constexpr int16_t kPutFailedText = 1924;
    static constexpr int16_t kCheckFailedText = 1926;
    static constexpr int16_t kGetFailedText = 1927;
    static constexpr int16_t kConvertFailedText = 1928;
    static constexpr int16_t kApplyingText = 1939;
    static constexpr int16_t kNotAppliedText = 1940;
    static constexpr int16_t kNothingChangedText = 1941;
    static constexpr int16_t kAppliedText = 1943;
    static constexpr int16_t kNoDeviceFunctionText = 2326;
    static constexpr int16_t kAbortText = 1922;
    static constexpr int16_t kPrepareFailedText = 1925;
    static constexpr int16_t kUnlockedText = 1942;
    static constexpr int16_t kMissingHelpFileText = 1944;
    static constexpr int16_t kNoHelpFileText = 1945;
    static constexpr int16_t kStandingMarkText = 1946;
    static constexpr int16_t kEndedMarkText = 1947;

    // Message colours (RGB).
    static constexpr int32_t kInfoColor = 0;
    static constexpr int32_t kErrorColor = 255;
    // The pane starts again beyond this many characters.
    static constexpr int32_t kMostPaneCharacters = 10000;
    static constexpr float kMessagesHeight = 1200;
    static constexpr float kMinimumSize = 6000;
    // The height of a horizontal scroll bar's arrow in pixels.
    static constexpr int kScrollBarPixels = 20;
    static constexpr int32_t kCyclicInterval = 1000;

    static std::shared_ptr<UserInterface> create();
    std::string typeName() const override { return "UserInterface"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    bool Put(const std::string& parameterAccess, const std::string& invokeId) override;
    std::string Get(const std::string& accessInformation) override;
    void OnAccessFinished(const std::string& invokeId, bool result) override;
    void OnAbort(const std::string& reference) override;
    void OnError(long errorType, const std::string& description) override;
    void DTMStatus(long status) override;
    void OnGUIParameterChanged(const std::string& parameterAccess) override;

    // --- message pane (UserInterface_Messages.cpp) ---
    std::string PageText(int16_t id) const;
    void ShowInfoMessage(const std::string& text, bool toStatusLine);
    void ShowErrorMessage(const std::string& text, bool toStatusLine);

    // A designed button's command as built: number, extension and its parameter name-value pairs.
    struct ButtonCommand {
        int16_t number = 0;
        std::string extension;
        std::vector<std::pair<std::string, std::string>> parameters;
    };

    bool busy() const { return m_bBusy; }
    bool onlineAvailable() const { return m_bOnlineAvailable; }

    std::shared_ptr<ui::Timer> TimerCyclical;
    std::shared_ptr<ui::CheckBox> checkCyclical;
    std::shared_ptr<ui::Frame> frmVisualization;
    std::shared_ptr<ScreenPlayer::Visualization> Visualization;
    std::shared_ptr<ui::Frame> frmMessages;
    std::shared_ptr<ui::RichTextBox> txtMessages;
    std::shared_ptr<ui::Frame> Frame;

protected:
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    void build();
    void connectHandlers();
    bool released() const;
    // What a failed Init took: the connection and the lock go back at once.
    void undoFailedInit();
    // Raises the failure of Init and keeps its message as the user sees it: the loaders' texts
    // may be empty, and an error without a description would read as a generic one.
    [[noreturn]] void failInit(long number, const std::string& source, const std::string& description);
    void loadAccessInformation();
    std::shared_ptr<ScreenPlan::CXML_Application> loadApplication(const std::string& functionCall);
    // The screen file of the device type; empty, with the first name looked for in missing, when
    // the project holds none.
    std::string findScreenFile(std::string& missing);
    void ArrangePage();
    bool viewingScreen() const;

    void ButtonControl_Apply();
    void ButtonControl_OK();
    void ButtonControl_Cancel();
    void ButtonControl_Close();
    void ButtonControl_Help();
    void UserControl_Click();
    void UserControl_Resize();
    void txtMessages_GotFocus();
    void Visualization_Error(const std::string& error);

    // --- builder (UserInterface_Builder.cpp) ---
    void ShowApplication(ScreenPlan::CXML_Application& application);
    void BuildControlElements(ScreenPlan::CXML_Control& control, const com::Variant& container);
    void BuildFrame(ScreenPlan::CXML_Frame& element, const com::Variant& container);
    void BuildButton(ScreenPlan::CXML_Button& element, const com::Variant& container);
    void BuildParameter(ScreenPlan::CXML_Parameter& element, const com::Variant& container);
    void BuildCheckBox(ScreenPlan::CXML_CheckBox& element, const com::Variant& container);
    void BuildSlider(ScreenPlan::CXML_Slider& element, const com::Variant& container);
    void BuildPictureBox(ScreenPlan::CXML_PictureBox& element, const com::Variant& container);
    void BuildSingleLabel(ScreenPlan::CXML_SingleLabel& element, const com::Variant& container);
    void BuildTabStrips(ScreenPlan::CXML_Application& application);
    std::shared_ptr<ScreenPlayer::ControlWrapper> newWrapper(const std::string& name, const com::Variant& container,
                                                             ScreenPlayer::ControlType kind);

    // --- data exchange (UserInterface_Exchange.cpp) ---
    void Visualization_ValidateSingleData(const std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper,
                                          const std::string& name, com::Variant& value);
    void Visualization_ControlClick(const std::string& sourceName);
    void ButtonControl_Read();
    void ButtonControl_Write();
    // Whether the read was sent.
    bool ReadScreenParameters();
    void WriteScreenParameters();
    void RunDeviceFunctions(const std::string& sourceName);
    // Shows the values of a parameter-access document; with onlyUnedited, not in a field the user
    // edited since it last showed a value.
    bool ShowParameterAccess(const std::string& text, bool onlyUnedited);
    // The message for a value the core asked for and no field gave; onScreen: a field shows it.
    std::string notReceivedText(const std::string& name, bool onScreen) const;
    // The entry of a value for the core; a value asHeld is the data set's own, taken as it is held.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> BuildParameterAccess(
        ZEBPDAccessInformation::CXML_Parameter& parameter, com::Variant& value, std::string& errorText,
        bool asHeld = false);
    // The entry of a typed text that the field's type cannot take, as it was typed, for the DTM's
    // judge to refuse by name.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> typedAsGiven(ZEBPDAccessInformation::CXML_Parameter& parameter,
                                                                       const std::string& text);
    // A field that shows the data set's value gives that value as held, byte for byte: its text may
    // round it (a single's seven digits) or lose its sign (minus zero). True when it does.
    bool takeHeldValue(ZEBPDAccessInformation::CXML_Parameter& parameter, com::Variant& value);
    void FinishAccess(bool result);
    // After a failed read: the fields of the values it asked for and did not bring show "-/-".
    void showNotBrought();
    // The value fields (text boxes and sliders) of each parameter name, in the screen's order.
    std::unordered_map<std::string, std::vector<std::shared_ptr<ScreenPlayer::ControlWrapper>>> valueFields() const;
    // The field's value: a text box's text, a slider's position; empty (no value) for a slider at
    // a position of its own.
    static com::Variant fieldValue(const ScreenPlayer::ControlWrapper& wrapper);
    // Whether the field shows the mark of a value never read and the user did not type there: it
    // has no value to send.
    bool showsNoValue(const ScreenPlayer::ControlWrapper& wrapper) const;

    // --- cyclic reading and Apply (UserInterface_Cyclic.cpp) ---
    void checkCyclical_Click();
    void TimerCyclical_Timer();

    // --- fields (UserInterface_Fields.cpp) ---
    void Visualization_PrepareSingleData(std::shared_ptr<ScreenPlayer::ControlWrapper>& wrapper,
                                         const std::string& name);
    void ShowStoredValues();
    std::string storedText(const ZEBPDAccessInformation::CXML_Parameter& parameter);
    void EnableScreenControls(bool enabled);
    void EnterBusy();
    void LeaveBusy();
    float ScrollBarHeightTwips() const;

    // --- message pane (UserInterface_Messages.cpp) ---
    void showMessage(const std::string& text, bool toStatusLine, int32_t colour, bool always);
    void AppendMessageLine(const std::string& text, int32_t colour);
    void ReloadStatusMessages();
    std::string timeStamp() const;

    std::shared_ptr<dataaccess::IZEBDataAccess> m_objDataAccess;
    std::string m_sConnectionId;
    std::shared_ptr<ZEBPDAccessInformation::CXML_Information> m_objAccessInformation;
    // The description file's model, kept for the chosen application's elements.
    std::shared_ptr<ScreenPlan::CXML_Device> m_objScreenDescription;
    bool m_bOnlineAvailable = false;
    bool m_bBusy = false;
    bool m_bCyclicReadPending = false;
    std::string m_sInitFailure;
    // The commands of each designed button by its name, as built from the description.
    std::unordered_map<std::string, std::vector<ButtonCommand>> m_buttonCommands;
    // The fields (by wrapper name) the user edited since they last showed a value.
    std::unordered_set<std::string> m_editedFields;
    // The parameters the running read asked for that no answer has brought yet; empty while no
    // read runs.
    std::unordered_set<std::string> m_notBrought;
    // The caption of the designed button whose device functions run; empty when none does.
    std::string m_sRunningButton;
    // The running write left out a value the user gave (one that could not be converted): it
    // cannot end as a success.
    bool m_bWriteLeftValueOut = false;

    std::string m_sStandingMessages;
    std::string m_sPreviousText;
    std::string m_sPreviousLine;
};

} // namespace PandevControls
