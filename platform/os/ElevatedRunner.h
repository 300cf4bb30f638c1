#pragma once
// Runs a program with raised rights, asking for them for this one run: the platform's elevated
// execute. The program gets an argument vector, never a command line, so no text in an argument
// can start another command. A run is waited for at most kWaitMs and ended after that.

#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct ElevatedResult {
    enum class Outcome {
        Refused,    // the rights were not given (a declined consent); nothing ran
        NotStarted, // the program could not be started
        Ended,      // the program ended by itself with exitCode
        Stopped,    // it did not end in time and was ended with exit code 1
    };
    Outcome outcome = Outcome::Refused;
    int exitCode = 0;
    // What went wrong, for anything but a program that ended with exit code 0.
    std::string failure;

    bool succeeded() const { return outcome == Outcome::Ended && exitCode == 0; }
};

class ElevatedRunner {
public:
    static constexpr int64_t kWaitMs = 10000;

    virtual ~ElevatedRunner() = default;
    virtual ElevatedResult runElevated(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

} // namespace os
