#pragma once
// What the gauge, its band and its knob share: the system colours they draw in, and the guard
// around the handlers that no caller answers for (paint, resize, mouse).

#include "ui/Colors.h"

#include "com/Error.h"
#include "os/Debugger.h"

#include <memory>
#include <string>
#include <utility>

namespace DialMeter::detail {

constexpr int32_t kColorButtonShadow = ui::systemColor(16);
constexpr int32_t kColor3DHighlight = ui::systemColor(20);
constexpr int32_t kColor3DDarkShadow = ui::systemColor(21);
constexpr int32_t kColor3DLight = ui::systemColor(22);

// A handler on the control, held weakly: a failure ends this handler alone and goes to the
// debugger output, since no caller takes it and it must not end the host.
template <class C, class Body>
auto guarded(std::weak_ptr<C> weak, const char* className, const char* handler, Body body) {
    return [weak = std::move(weak), className, handler, body = std::move(body)](auto... args) {
        auto control = weak.lock();
        if (!control)
            return;
        if (auto e = com::trap([&] { body(*control, args...); }))
            os::Debugger::output(std::string(className) + " --> " + handler + " --> FAILED " + e->description());
    };
}

} // namespace DialMeter::detail
