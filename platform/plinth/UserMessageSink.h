#pragma once

namespace plinth {

struct UserMessage;

// The frame side of the user-message service: where messages go in a running program.
class UserMessageSink {
public:
    virtual ~UserMessageSink() = default;

    // Shows the message and returns the button pressed.
    virtual long OnUserMessage(const UserMessage& message) = 0;
};

} // namespace plinth
