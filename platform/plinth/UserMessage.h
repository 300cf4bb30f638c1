#pragma once

#include <string>

namespace plinth {

// One message shown to the user, or one question asked, with the answer it got.
struct UserMessage {
    enum class Kind { Message, Information, Warning, Error, Question };

    Kind kind = Kind::Message;
    std::string text;
    // The caption, or the system tag of the DTM the message is about.
    std::string caption;
    // The answer codes: the button pressed. Pages read 5 as the refusal of an OK/Cancel
    // question and 6 as Yes.
    static constexpr long kOk = 1;
    static constexpr long kIgnore = 2;
    static constexpr long kAbort = 3;
    static constexpr long kRetry = 4;
    static constexpr long kCancel = 5;
    static constexpr long kYes = 6;
    static constexpr long kNo = 7;

    // The button set of a question (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
    // 4 Yes/No, 5 Retry/Cancel); 0 for plain messages.
    long buttons = 0;
    long answer = kOk;
};

} // namespace plinth
