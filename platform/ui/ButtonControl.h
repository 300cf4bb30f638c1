#pragma once
// The button bar at the foot of every page (the maker's CommandStrip.ButtonControl): OK, Cancel,
// Apply and Close as SetButtonsVisible shows them (OK, Cancel and Apply until then), Help always,
// the extra buttons Read, Write and Upload once added, a status line, a busy mark, and the user's
// and project's names. A click on a button raises its event: Apply 1, Cancel 2, OK 3, Help 4,
// Close 5, Upload 6, Read 7, Write 8; a hidden or disabled button, or a bar
// released by ReleaseButtons, raises nothing. The bar owns its buttons and labels, holds the
// resource server it is given until it is released, and records the latest calls to it as lines
// of text ("SetButtonsVisible(True, True, False, False)"), in order, for the tests; a page that
// stays open for a long session calls the bar on every access, so older lines give way.

#include "ui/CommandButton.h"
#include "ui/Label.h"
#include "ui/UserControl.h"

#include "com/Variant.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class ButtonControl : public UserControl {
    struct Passkey {};

public:
    static constexpr const char* kProgId = "CommandStrip.ButtonControl";
    // Until a page sets another height.
    static constexpr float kDefaultHeight = 600;
    // The operations a page calls by number alone; Setting takes them.
    static constexpr int32_t kCommunicationSetting = 0x6003007C;
    static constexpr int32_t kLayoutSettings[] = {0x6003008B, 0x6003008C, 0x6003008D};
    static constexpr int32_t kInfoShownSetting = 0x600300A7;
    static constexpr int32_t kReleaseSetting = 0x60030075;

    enum class Button { OK, Cancel, Apply, Close, Help, Read, Write, Upload };

    // A bar with its standard buttons and labels, which it can build only once a shared_ptr holds
    // it; UserControl::add and the class registry create it so.
    static std::shared_ptr<ButtonControl> create();
    explicit ButtonControl(Passkey);
    std::string typeName() const override;

    void SetResourceServer(std::shared_ptr<com::Object> server);
    void SetButtonsVisible(bool ok, bool cancel, bool apply, bool close);
    // Lays the bar out at the foot of a page of that size: full width, its own height, the
    // visible buttons right-aligned, the status line and the names left of them.
    void SetSize(float height, float width);
    void ShowUserInfo(std::string userName, std::string userLevelText);
    void ShowProjectInfo(std::string userName, std::string projectName);
    // The empty text clears the status line.
    void StatusText(std::string text);
    // Changes no button.
    void Busy(bool busy);
    // Disabling Apply leaves OK as it is; Read and Write are harmless before they are added.
    void DisableApply();
    void EnableApply();
    void DisableOK();
    void EnableOK();
    void DisableCancel();
    void EnableCancel();
    void DisableRead();
    void EnableRead();
    void DisableWrite();
    void EnableWrite();
    // Index 0 adds the Read button, 1 the Write button, 2 the Upload button (shown and enabled,
    // with the caption and tool tip); adding one again gives it the new texts. Other indexes
    // raise 5.
    void AddButton(std::string caption, std::string toolTipText, int32_t index);
    // The height in twips the bar takes (also read as RequiredHeight).
    float StripHeight() const { return height(); }
    float RequiredHeight() const { return height(); }
    // Recorded only.
    void SetButtonOption(int32_t option);
    void SetIndicator(bool on);
    // The operations without a name (the constants above), recorded only: value is empty for
    // kReleaseSetting. Another number raises 438.
    void Setting(int32_t dispid, const com::Variant& value = {});
    // Drops the resource server; from then on no click raises an event.
    void ReleaseButtons();

    // Nothing for an extra button not added yet.
    std::shared_ptr<CommandButton> button(Button which) const { return m_buttons[index(which)]; }
    const std::string& statusText() const { return m_status->caption(); }
    bool busy() const { return m_busy; }
    bool released() const { return m_released; }
    const std::shared_ptr<com::Object>& resourceServer() const { return m_resourceServer; }
    // The calls, oldest first: every one until 2 x kCallsKept were made, then at least the
    // latest kCallsKept.
    const std::vector<std::string>& calls() const { return m_calls; }
    static constexpr size_t kCallsKept = 512;

    com::Event<> Apply;
    com::Event<> Cancel;
    com::Event<> OK;
    com::Event<> Help;
    com::Event<> Close;
    com::Event<> Upload;
    com::Event<> Read;
    com::Event<> Write;

protected:
    void sizeChanged() override;
    // " busy" while busy.
    void writeTreeStates(std::string& out) const override;

private:
    static constexpr size_t kButtonCount = 8;
    static constexpr size_t index(Button which) { return static_cast<size_t>(which); }

    void build();
    std::shared_ptr<CommandButton> addButton(Button which, std::string name, std::string caption);
    void pressed(Button which);
    com::Event<>& eventOf(Button which);
    void enableButton(Button which, bool enabled, std::string_view call);
    void showNames();
    void layout();
    // A line "Call(argument, ...)"; argument() writes a text in quotes, an object as Object or
    // Nothing, anything else as CStr does.
    void record(std::string_view call, std::initializer_list<std::string> arguments = {});
    static std::string argument(const com::Variant& value);

    std::array<std::shared_ptr<CommandButton>, kButtonCount> m_buttons;
    std::shared_ptr<Label> m_status;
    std::shared_ptr<Label> m_user;
    std::shared_ptr<Label> m_project;
    std::vector<com::Connection> m_clicks;
    std::shared_ptr<com::Object> m_resourceServer;
    std::string m_userName;
    std::string m_userLevelText;
    bool m_busy = false;
    bool m_released = false;
    std::vector<std::string> m_calls;
};

} // namespace ui
