#include "plinth/UserMessageService.h"

#include "plinth/UserMessageSink.h"

namespace plinth {

void UserMessageService::ShowMessage(const std::string& text, const std::string& caption) {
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

long UserMessageService::DefaultAnswer(long buttons) {
    switch (buttons & 0xF) {
    case 2: return UserMessage::kAbort;
    case 3:
    case 4: return UserMessage::kYes;
    case 5: return UserMessage::kRetry;
    default: return UserMessage::kOk;
    }
}

long UserMessageService::deliver(UserMessage message) {
    if (responder_)
        message.answer = responder_(message);
    else if (auto sink = sink_.lock())
        message.answer = sink->OnUserMessage(message);
    messages_.push_back(message);
    return message.answer;
}

} // namespace plinth
