#pragma once
// The modal message box of the platform (MsgBox): a prompt, a button set with an icon, a title,
// and the button the user pressed. No window is drawn here: every box goes to the one sink of
// the process, which shows it (the frame prints it, tests answer it). Without a sink the box
// answers with its first button, as pressing Enter would.

#include <memory>
#include <string_view>

namespace ui {

// Where the message boxes of the process go. The platform's user-message service is the one
// sink of a program; it lives in a higher layer and registers itself here.
class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;

    // Shows the box and returns the button pressed (MessageBox::kOk ... kNo).
    virtual long OnMessageBox(std::string_view prompt, long buttons, std::string_view title) = 0;
};

class MessageBox {
public:
    // Button sets (the low four bits of the buttons argument).
    static constexpr long kOkOnly = 0;
    static constexpr long kOkCancel = 1;
    static constexpr long kAbortRetryIgnore = 2;
    static constexpr long kYesNoCancel = 3;
    static constexpr long kYesNo = 4;
    static constexpr long kRetryCancel = 5;
    // Icons, added to the button set.
    static constexpr long kCritical = 16;
    static constexpr long kQuestion = 32;
    static constexpr long kExclamation = 48;
    static constexpr long kInformation = 64;
    static constexpr long kIconMask = 0x70;
    // The answers: the button pressed.
    static constexpr long kOk = 1;
    static constexpr long kCancel = 2;
    static constexpr long kAbort = 3;
    static constexpr long kRetry = 4;
    static constexpr long kIgnore = 5;
    static constexpr long kYes = 6;
    static constexpr long kNo = 7;

    static long Show(std::string_view prompt, long buttons = kOkOnly, std::string_view title = {});

    // The sink of the process; held weakly, so a sink that goes away leaves no box unanswered.
    static void setSink(std::weak_ptr<MessageBoxSink> sink);

    // The answer of the first button of the set.
    static long firstButton(long buttons);
};

} // namespace ui
