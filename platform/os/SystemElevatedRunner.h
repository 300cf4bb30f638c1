#pragma once
// The elevated runner of this platform. Linux has no consent prompt that raises one run's
// rights: a process that may not raise its rights (it does not run as root) has every request
// refused, as a declined consent is; otherwise the program runs as a child process, is waited
// for at most kWaitMs and is ended after that.

#include "os/ElevatedRunner.h"

#include <functional>

namespace os {

class SystemElevatedRunner : public ElevatedRunner {
public:
    using RightsCheck = std::function<bool()>;

    // The check says whether this process may raise its rights.
    explicit SystemElevatedRunner(RightsCheck mayRaiseRights = runsAsRoot);

    ElevatedResult runElevated(const std::string& program, const std::vector<std::string>& arguments) override;

    static bool runsAsRoot();

private:
    RightsCheck m_mayRaiseRights;
};

} // namespace os
