#pragma once
// The process-wide user-message service as every test finds it: no responder, no sink, nothing
// recorded. A test program whose tests answer message boxes includes this header.

#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

namespace plinth::testing {

inline const bool kProcessWideMessagesReset = testenv::resetAfterEachTest([] {
    const auto& service = UserMessageService::processWide();
    service->SetResponder(nullptr);
    service->SetSink({});
    service->SetMayShowDialogs(true);
    service->ClearMessages();
});

} // namespace plinth::testing
