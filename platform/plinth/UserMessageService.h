#pragma once

#include "com/Object.h"
#include "plinth/UserMessage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plinth {

class UserMessageSink;

// Messages to the user and questions with an answer. Every message is recorded. A scripted
// responder (tests) answers first; otherwise the frame's sink shows it; without either a
// question gets the answer of its first button, as pressing Enter would give.
class UserMessageService : public com::Object {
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

    // Whether the DTM may open dialogs of its own (the frame allows or forbids private dialogs).
    bool MayShowDialogs() const { return mayShowDialogs_; }
    void SetMayShowDialogs(bool allowed) { mayShowDialogs_ = allowed; }

    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    void SetSink(std::weak_ptr<UserMessageSink> sink) { sink_ = std::move(sink); }

    const std::vector<UserMessage>& Messages() const { return messages_; }
    void ClearMessages() { messages_.clear(); }

    // The answer of the first button of a button set.
    static long DefaultAnswer(long buttons);

private:
    long deliver(UserMessage message);

    bool mayShowDialogs_ = true;
    Responder responder_;
    std::weak_ptr<UserMessageSink> sink_;
    std::vector<UserMessage> messages_;
};

} // namespace plinth
