/*
 * Funnels messages, questions and platform message boxes into one delivery step that finds an
 * answer and then records the message with it. Callers preset the answer that stands if nobody
 * replies. A responder takes precedence over the sink, and the unattended answers apply only to
 * questions after a sink that was once live has expired. Message boxes take the same path, with
 * their flags and answer codes translated on the way in and out.
 */
#include "plinth/UserMessageService.h"

#include "plinth/UserMessageSink.h"

namespace plinth {

void UserMessageService::ShowMessage(const std::string& text, const std::string& caption) {
    // The values follow the field order of UserMessage: 0 is the button set, and kOk stays the
    // answer unless a responder or sink replaces it.
    deliver({UserMessage::Kind::Message, text, caption, 0, UserMessage::kOk});
}

void UserMessageService::ShowInformation(const std::string& text, const std::string& caption) {
    deliver({UserMessage::Kind::Information, text, caption, 0, UserMessage::kOk});
}

void UserMessageService::ShowWarning(const std::string& text, const std::string& caption) {
    deliver({UserMessage::Kind::Warning, text, caption, 0, UserMessage::kOk});
}

void UserMessageService::ShowError(const std::string& text, const std::string& caption) {
    deliver({UserMessage::Kind::Error, text, caption, 0, UserMessage::kOk});
}

long UserMessageService::Question(const std::string& text, const std::string& caption, long buttons) {
    return deliver({UserMessage::Kind::Question, text, caption, buttons, DefaultAnswer(buttons)});
}

long UserMessageService::Question(const std::string& text, const std::string& caption, long buttons,
                                  long unattendedAnswer) {
    // The caller's answer counts only once a given sink has expired; if none was ever given, the
    // default answer still applies.
    return deliver({UserMessage::Kind::Question, text, caption, buttons, DefaultAnswer(buttons)}, unattendedAnswer);
}

long UserMessageService::DefaultAnswer(long buttons) {
    // The low four bits hold the button set; masking lets a value with icon flags be passed too.
    // Set 1 falls to the default, as its first button is OK.
    switch (buttons & 0xF) {
    case 2: return UserMessage::kAbort;
    case 3:
    case 4: return UserMessage::kYes;
    case 5: return UserMessage::kRetry;
    default: return UserMessage::kOk;
    }
}

long UserMessageService::UnattendedAnswer(long buttons) {
    // Differs from DefaultAnswer where the first button would act: set 4 gives No here but Yes
    // there, and set 3 gives Cancel instead of Yes.
    switch (buttons & 0xF) {
    case 1:
    case 3:
    case 5: return UserMessage::kCancel;
    case 2: return UserMessage::kAbort;
    case 4: return UserMessage::kNo;
    default: return UserMessage::kOk;
    }
}

const std::shared_ptr<UserMessageService>& UserMessageService::processWide() {
    static const std::shared_ptr<UserMessageService> service = std::make_shared<UserMessageService>();
    // Claimed again on every call, so the boxes come back here after anyone else took them.
    ui::MessageBox::setSink(service);
    return service;
}

namespace {

UserMessage::Kind kindOfBox(long buttons) {
    using Box = ui::MessageBox;
    // The button set is tested before the icon, so a Yes/No box with a warning icon is still a
    // question and can get an unattended answer.
    if ((buttons & 0xF) != Box::kOkOnly)
        return UserMessage::Kind::Question;
    switch (buttons & Box::kIconMask) {
    case Box::kCritical: return UserMessage::Kind::Error;
    case Box::kQuestion: return UserMessage::Kind::Question;
    case Box::kExclamation: return UserMessage::Kind::Warning;
    case Box::kInformation: return UserMessage::Kind::Information;
    default: return UserMessage::Kind::Message;
    }
}

// The service's answer codes differ from a message box's only in Cancel and Ignore.
long boxAnswer(long answer) {
    switch (answer) {
    case UserMessage::kCancel: return ui::MessageBox::kCancel;
    case UserMessage::kIgnore: return ui::MessageBox::kIgnore;
    default: return answer;
    }
}

} // namespace

long UserMessageService::OnMessageBox(std::string_view prompt, long buttons, std::string_view title) {
    // Icon bits are stripped so that the responder and sink see a plain button set, as they do
    // from Question.
    const long set = buttons & 0xF;
    return boxAnswer(deliver({kindOfBox(buttons), std::string(prompt), std::string(title), set, DefaultAnswer(set)}));
}

// Locking the weak pointer keeps the sink alive during its call. sinkGiven_ separates a sink that
// has ended from one never set, where the preset answer stands. A plain message keeps its preset
// OK in both cases.
long UserMessageService::deliver(UserMessage message, std::optional<long> unattendedAnswer) {
    if (responder_)
        message.answer = responder_(message);
    else if (auto sink = sink_.lock())
        message.answer = sink->OnUserMessage(message);
    else if (sinkGiven_ && message.kind == UserMessage::Kind::Question)
        message.answer = unattendedAnswer.value_or(UnattendedAnswer(message.buttons));
    // Recorded last so the entry holds the final answer; a responder reading Messages() does not
    // yet find the current one.
    messages_.push_back(message);
    return message.answer;
}

} // namespace plinth
