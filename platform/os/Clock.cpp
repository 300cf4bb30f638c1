#include "os/Clock.h"

namespace os {

Clock::~Clock() = default;

} // namespace os
