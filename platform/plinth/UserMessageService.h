#pragma once

#include "com/Object.h"
#include "plinth/UserMessage.h"
#include "ui/MessageBox.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {

class UserMessageSink;

// Messages to the user and questions with an answer. Every message is recorded. A scripted
// responder (tests) answers first; otherwise the frame's sink shows it; without either a
// question gets the answer of its first button, as pressing Enter would give. Once the frame
// given as the sink has ended, nobody can answer: a question gets the answer that changes nothing
// (No, Cancel, Abort), so a DTM released as its frame ends neither saves nor overwrites unasked.
// The process-wide service is also where the platform's message boxes go (ui::MessageBox).
class UserMessageService : public com::Object, public ui::MessageBoxSink {
public:
    static constexpr const char* kProgId = "PlinthDtm.UserMessageService";
    static constexpr const char* kClassId = "{2F0C8E51-6B3D-4C7A-9E24-7D1B5A0F3C86}";

    using Responder = std::function<long(const UserMessage&)>;

    void ShowMessage(const std::string& text, const std::string& caption);
    void ShowInformation(const std::string& text, const std::string& caption);
    void ShowWarning(const std::string& text, const std::string& caption);
    void ShowError(const std::string& text, const std::string& caption);
    // Returns the button pressed (see UserMessage).
    long Question(const std::string& text, const std::string& caption, long buttons);
    // The same, where the answer that changes nothing would leave the device other than the user
    // found it: once nobody can answer, the question gets the answer given here.
    long Question(const std::string& text, const std::string& caption, long buttons, long unattendedAnswer);

    // Whether the DTM may open dialogs of its own (the frame allows or forbids private dialogs).
    bool MayShowDialogs() const { return mayShowDialogs_; }
    void SetMayShowDialogs(bool allowed) { mayShowDialogs_ = allowed; }

    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    void SetSink(std::weak_ptr<UserMessageSink> sink) {
        sinkGiven_ = !sink.expired();
        sink_ = std::move(sink);
    }

    const std::vector<UserMessage>& Messages() const { return messages_; }
    void ClearMessages() { messages_.clear(); }

    // The answer of the first button of a button set.
    static long DefaultAnswer(long buttons);
    // The answer of a button set that changes nothing: No, Cancel, Abort, or OK alone.
    static long UnattendedAnswer(long buttons);

    // The one service of the process, made on first use; each call makes it the sink of every
    // ui::MessageBox again. Tests answer boxes with its responder, the frame shows them.
    static const std::shared_ptr<UserMessageService>& processWide();

    // A message box as a user message: its icon gives the kind (a button set other than OK
    // makes it a question), and the answer is given back as the box's button code.
    long OnMessageBox(std::string_view prompt, long buttons, std::string_view title) override;

private:
    long deliver(UserMessage message, std::optional<long> unattendedAnswer = std::nullopt);

    bool mayShowDialogs_ = true;
    Responder responder_;
    std::weak_ptr<UserMessageSink> sink_;
    bool sinkGiven_ = false;
    std::vector<UserMessage> messages_;
};

} // namespace plinth
