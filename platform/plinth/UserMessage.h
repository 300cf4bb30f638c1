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
    // The button set of a question (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
    // 4 Yes/No, 5 Retry/Cancel); 0 for plain messages.
    long buttons = 0;
    // The button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
    long answer = 1;
};

} // namespace plinth
